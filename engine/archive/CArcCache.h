// A cache of unpacked archive files, bounded by a byte limit. Files read
// often stay; among files read equally often the newest stays. A limit of
// 0 switches the cache off: nothing is added and nothing is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArcCache {
public:
    static constexpr std::uint32_t kDefaultLimit = 20000000;

    struct Entry {
        std::string name; // lower-cased, as looked up
        std::uint32_t size = 0;
        std::uint32_t hits = 0;
        std::vector<std::uint8_t> bytes;
        std::uint32_t stamp = 0; // timeGetTime when added
    };

    CArcCache() = default;
    ~CArcCache() { Clear(); }

    void SetLimit(std::uint32_t bytes) { m_limit = bytes; }
    std::uint32_t GetLimit() const { return m_limit; }
    std::uint64_t GetTotal() const { return m_total; }
    std::size_t GetCount() const { return m_entries.size(); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    int Contains(std::string_view name) const { return Find(name) != nullptr; }
    const Entry* Find(std::string_view name) const;
    // Keeps a private copy of the bytes unless the name is cached already.
    void Add(std::string_view name, const std::uint8_t* bytes, std::uint32_t size);
    // Copies min(size, entry's size) bytes out and counts a hit.
    void CopyOut(const Entry* entry, std::uint8_t* out, std::uint32_t size);
    void Sort();
    void Trim();
    void Clear();

private:
    std::uint32_t m_limit = kDefaultLimit;
    std::uint64_t m_total = 0;
    std::vector<Entry> m_entries;
};

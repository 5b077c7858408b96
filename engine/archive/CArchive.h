// One archive file (.arc): a count, a packed flag and an index of 44-byte
// entries (name, size, stored size, offset) scrambled with a short key,
// then the files' bytes, LZSS-packed when the flag is set. Files are found
// by name without regard to ASCII case.
//
// The archive keeps no file open between calls: every read opens the file
// again, so a missing archive shows its box at every read.
#pragma once

#include "engine/archive/CArcCache.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CArchive {
public:
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kEntrySize = 44;
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::size_t kMaxKey = 255;
    static constexpr std::size_t kMaxPath = 259;
    // No file of the game comes near this; a larger size in an index is
    // damage, and honouring it would mean allocating it.
    static constexpr std::uint32_t kMaxFileSize = 256u << 20;

    struct Entry {
        std::string name; // as stored in the index (any case)
        std::uint32_t size = 0;
        std::uint32_t stored = 0;
        std::uint32_t offset = 0;
        std::uint32_t index = 0;
    };
    // Lower-cased name -> entry.
    using Directory = std::map<std::string, Entry>;

    CArchive() = default;
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // The index key; keys longer than kMaxKey bytes are cut there.
    void SetKey(std::string_view key);
    const std::string& GetKey() const { return m_key; }

    // Reads the index of the archive at path. 1 on success; 0 with the
    // missing-file box when the file cannot be opened or the path is longer
    // than kMaxPath, 0 with a log line when its index does not fit in it.
    int Open(std::string_view path);

    // 1 with the file's unpacked size; 0 with size 0 when the name is
    // absent or its entry is not plausible.
    int GetFileSize(std::string_view name, std::uint32_t& size) const;

    // Fills buffer (capacity bytes, at least GetFileSize) with the file.
    int Read(std::string_view name, void* buffer, std::size_t capacity);

    CArcCache& GetCache() { return m_cache; }
    const std::string& GetPath() const { return m_path; }
    int IsPacked() const { return m_bPacked; }
    std::uint32_t GetCount() const { return m_count; }
    const Directory& GetDirectory() const { return m_directory; }

    // The lookup form of a name: ASCII letters lower-cased, two-byte
    // characters untouched, cut at a NUL.
    static std::string FoldName(std::string_view name);

private:
    const Entry* Lookup(std::string_view name) const;
    void ShowMissingBox(std::string_view path) const;

    std::string m_path;
    std::string m_key;
    int m_bPacked = 0;
    std::uint32_t m_count = 0;
    Directory m_directory;
    CArcCache m_cache;
};

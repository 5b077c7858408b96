// The event-CG list: the event pictures in the order of
// "イベントＣＧリスト.csv", whose line number (after three header lines)
// is the picture's bit in the CG-seen set of the settings file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CFileAccess;

class CEventCgList {
public:
    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr std::size_t kNameSize = 32; // 31 bytes and a NUL
    static constexpr int kHeaderLines = 3;

    CEventCgList() { Clear(); }

    void Clear();
    // Reads the list from the data archive; 0 (and an empty list that is
    // not loaded) when the file is missing.
    int Load(CFileAccess& files);
    // The same from bytes already read.
    int LoadFromBuffer(const char* buffer, std::size_t size);

    // The CG number of name (first match without regard to ASCII case), or
    // -1 when it is not listed, the name is empty or the list not loaded.
    int Find(std::string_view name) const;

    int IsLoaded() const { return m_bLoaded; }
    int GetCount() const { return m_count; }
    const std::string& GetName(int index) const { return m_names[static_cast<std::size_t>(index)]; }

    static const char* FileName();

private:
    int m_bLoaded = 0;
    int m_count = 0;
    std::array<std::string, kMaxEntries> m_names;
};

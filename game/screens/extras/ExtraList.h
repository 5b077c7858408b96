// The reader of the CG and scene lists ("CGリスト.csv", "回想リスト.csv"
// of the data archive): after three header lines, one entry per line,
// twenty rows a page; a line beginning with "【" opens the next page.
// Fields are cut at 259 bytes, so every one fits its char[260] home.
#pragma once

#include "game/screens/extras/ExtraListEntry.h"

#include <cstddef>
#include <string_view>
#include <vector>

class CFileAccess;

class ExtraList {
public:
    static constexpr int kHeaderLines = 3;
    static constexpr int kRows = 20;

    struct Format {
        int pageStride;       // entries a page advances the base by
        int pages;            // the separator that would open one more stops reading
        bool readsUnlockMode; // field 2 chooses flags or seen CGs
    };
    static constexpr Format kCgFormat{20, 5, true};
    static constexpr Format kSceneFormat{25, 3, false};

    explicit ExtraList(Format format);

    // Reads the list from the data archive; 0 with every entry empty when
    // it cannot be read.
    int Load(CFileAccess& files, std::string_view name);
    // Reads the list from bytes already read; entries no line fills stay
    // empty.
    void Parse(const char* text, std::size_t size);
    void Clear();

    // The entry of row on page; an empty entry outside the list.
    const ExtraListEntry& Entry(int page, int row) const;
    int GetPageCount() const { return m_format.pages; }

    static const char* CgFileName();
    static const char* SceneFileName();

private:
    Format m_format;
    std::vector<ExtraListEntry> m_entries;
};

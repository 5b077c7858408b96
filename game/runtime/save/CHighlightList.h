// highlight.csv: which pictures a save thumbnail covers with a white
// silhouette. Every line is an entry (no header): picture name, then the
// picture whose shape covers it; at most 300 entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CHighlightList {
public:
    static constexpr std::size_t kMaxEntries = 300;
    static constexpr std::size_t kMaxName = 31;

    void Clear() { m_entries.clear(); }
    // Replaces the list with the entries of text (Shift-JIS CSV); answers
    // how many were read.
    int LoadText(std::string_view text);
    // The cover of picture (first entry, ASCII case ignored), or null.
    const char* Find(std::string_view picture) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

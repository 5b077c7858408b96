/*
 * Reads CSV lines into pairs of picture and cover name, and looks covers up by picture. Find scans
 * in file order, so the first of two equal names wins.
 */
#include "game/runtime/save/CHighlightList.h"

#include "game/runtime/data/CTextParser.h"
#include "platform/text/ShiftJis.h"

int CHighlightList::LoadText(std::string_view text)
{
    m_entries.clear();
    std::size_t pos = 0;
    std::string line;
    while (pos < text.size() && m_entries.size() < kMaxEntries) {
        const std::size_t used = CTextParser::GetLine(text.data() + pos, text.size() - pos, line);
        // A line length of 0 jumps to the end of the text, so the loop cannot stall.
        pos += used > 0 ? used : text.size() - pos;
        std::string picture;
        std::string cover;
        if (!CTextParser::GetField(line, picture, ",", 0) || !CTextParser::GetField(line, cover, ",", 1))
            continue;
        m_entries.emplace_back(std::string(sjis::CutAtBoundary(picture, kMaxName)),
                               std::string(sjis::CutAtBoundary(cover, kMaxName)));
    }
    return static_cast<int>(m_entries.size());
}

// The returned pointer belongs to the entry and is no longer valid after LoadText or Clear.
const char* CHighlightList::Find(std::string_view picture) const
{
    if (picture.empty())
        return nullptr;
    for (const auto& [name, cover] : m_entries)
        if (sjis::EqualsNoCase(name, picture))
            return cover.c_str();
    return nullptr;
}

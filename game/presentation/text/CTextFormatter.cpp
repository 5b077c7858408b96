/*
 * Keeps the icon table and the text style, and takes stored message records back. The icon list is
 * read, descrambled if need be, and parsed into fixed-size entries that are then found by name and
 * addressed by index. Most style setters only store values, while SetVertical also turns the
 * renderer and the font selectors read its lists. RestoreMessage works on a copy and replaces the
 * caller's text only after the checks and a new layout.
 */
#include "game/presentation/text/CTextFormatter.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/presentation/text/Kinsoku.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <string>

namespace {

// Zero-fills the field and copies as much of s as fits before its NUL,
// never splitting a two-byte character.
void CopyName(char* field, std::size_t size, const char* s)
{
    // The field is cleared before s is read, so s must not point into it. A null s leaves the
    // field empty.
    std::memset(field, 0, size);
    if (!s)
        return;
    // strnlen bounds the read for a source with no NUL within size. In a 260-byte field, a
    // two-byte character starting at the 259th byte is dropped whole and 258 bytes are copied.
    const std::string_view name(s, strnlen(s, size));
    const std::string_view cut = sjis::CutAtBoundary(name, size - 1);
    std::memcpy(field, cut.data(), cut.size());
}

} // namespace

CTextFormatter::CTextFormatter(CTextRenderer* renderer) : m_renderer(renderer)
{
    std::memset(m_icons, 0, sizeof m_icons);
}

int CTextFormatter::LoadIconList(CFileAccess& files)
{
    m_iconCount = 0;
    std::memset(m_icons, 0, sizeof m_icons);
    BufferHolder buffer;
    std::uint32_t size = 0;
    // A missing file, an empty one and a failed read all leave the table empty and still answer 1.
    if (files.GetFileSize(IconListName(), kArchiveData) == 0 ||
        !files.ReadFile(IconListName(), kArchiveData, buffer, size))
        return 1;
    DescrambleIfLib(IconListName(), buffer.get(), size);
    return LoadIconListFromBuffer(reinterpret_cast<const char*>(buffer.get()), size);
}

int CTextFormatter::LoadIconListFromBuffer(const char* buffer, std::size_t size)
{
    m_iconCount = 0;
    std::memset(m_icons, 0, sizeof m_icons);
    if (!buffer)
        return 1;
    // The first line of the list never becomes an icon.
    std::size_t pos = CTextParser::SkipLine(buffer, size);
    std::string line;
    std::string name;
    std::string file;
    while (pos < size && m_iconCount < kMaxIcons) {
        pos += CTextParser::GetLine(buffer + pos, size - pos, line);
        // A line without a name takes no slot, so an icon's index counts accepted lines, not lines
        // of the file. Lines after the hundredth icon are ignored.
        if (!CTextParser::GetField(line, name, ",", 1))
            continue;
        // Keeps a line with no second field from taking over the file of the line before.
        file.clear();
        CTextParser::GetField(line, file, ",", 2);
        IconEntry& entry = m_icons[m_iconCount++];
        CopyName(entry.name, sizeof entry.name, name.c_str());
        CopyName(entry.file, sizeof entry.file, file.c_str());
    }
    return 1;
}

// The match is exact, including case, and the first of two equal names wins. Names were cut to 259
// bytes on loading, so a longer one is not found.
int CTextFormatter::FindIcon(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < m_iconCount; ++i)
        if (std::strcmp(m_icons[i].name, name) == 0)
            return i;
    return -1;
}

void CTextFormatter::GetIconFile(int index, char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return;
    // An index outside the table, such as the -1 of FindIcon, yields an empty string.
    std::memset(buffer, 0, size);
    if (index < 0 || index >= m_iconCount)
        return;
    CopyName(buffer, size, m_icons[index].file);
}

int CTextFormatter::SetCharSize(int size)
{
    m_style.charSize = size;
    return 1;
}

int CTextFormatter::SetPos(int x, int y)
{
    m_style.originX = x;
    m_style.originY = y;
    return 1;
}

int CTextFormatter::SetColor(int r, int g, int b)
{
    // Only the low eight bits are kept: 300 becomes 44.
    m_style.r = static_cast<std::uint8_t>(r);
    m_style.g = static_cast<std::uint8_t>(g);
    m_style.b = static_cast<std::uint8_t>(b);
    return 1;
}

int CTextFormatter::SetBox(int alignment, int width, int height)
{
    m_style.alignment = alignment;
    m_style.boxWidth = width;
    m_style.boxHeight = height;
    return 1;
}

int CTextFormatter::SetFontFace(const char* name)
{
    CopyName(m_style.face, sizeof m_style.face, name);
    return 1;
}

int CTextFormatter::SetVertical(int flag)
{
    m_style.vertical = flag;
    // Only a flag of exactly 1 turns the text; any other value sets the escapement to 0.
    if (m_renderer)
        m_renderer->SetEscapement(flag == 1 ? 270 : 0);
    return 1;
}

// An unknown name answers 0, the same as a match on the first font, so callers cannot tell them
// apart. The comparison stops at the width of faceName, which may be filled without a NUL.
int CTextFormatter::FindFontIndex(const char* name) const
{
    if (!m_renderer || !name)
        return 0;
    const int count = m_renderer->GetFontCount(false);
    for (int i = 0; i < count; ++i)
        if (std::strncmp(m_renderer->GetFont(i, false)->faceName, name, sizeof FontEntry::faceName) == 0)
            return i;
    return 0;
}

int CTextFormatter::SelectFont(int index, int vertical)
{
    if (!m_renderer)
        return 1;
    const FontEntry* entry = m_renderer->GetFont(index, vertical != 0);
    if (entry) {
        // One byte more than the field, so that a face name filling it still ends in a NUL. When
        // the renderer has no such font, the style keeps its face.
        char face[sizeof entry->faceName + 1] = {};
        std::memcpy(face, entry->faceName, sizeof entry->faceName);
        SetFontFace(face);
    }
    return 1;
}

int CTextFormatter::SelectFontByName(const char* name) { return SelectFont(FindFontIndex(name), m_style.vertical); }

int CTextFormatter::ClearMessage(MessageText& text) const
{
    std::memset(&text, 0, sizeof text);
    return 1;
}

int CTextFormatter::IsNoLineStartChar(const char* bytes) { return IsNoLineStart(bytes); }
int CTextFormatter::IsNoLineEndChar(const char* bytes) { return IsNoLineEnd(bytes); }

int CTextFormatter::RestoreMessage(MessageText& text, const std::uint8_t* bytes, std::size_t size) const
{
    if (!bytes || size != MessageText::kStoredSize) {
        EngineLog().Printf("CTextFormatter::RestoreMessage: %zu bytes, not a message record", size);
        return 0;
    }
    auto copy = std::make_unique<MessageText>();
    RestoreMessageText(bytes, *copy);
    std::string why;
    // Must come before the loops below, which start at the record's own counts. The icon limit is
    // the table's capacity, not the number loaded, so an accepted index can still lie past
    // m_iconCount; GetIconFile then gives an empty name.
    if (!CheckMessageText(*copy, kMaxIcons, &why)) {
        EngineLog().Printf("CTextFormatter::RestoreMessage: damaged message record (%s)", why.c_str());
        return 0;
    }
    // Everything past the count and past the ruby count is left over from
    // nothing the formatter wrote; the line fields are recomputed.
    std::memset(copy->lineHeights, 0, sizeof copy->lineHeights);
    std::memset(copy->lineEnds, 0, sizeof copy->lineEnds);
    for (int i = copy->count; i < MessageText::kMaxChars; ++i)
        copy->chars[i] = MessageChar{};
    for (int r = copy->rubyCount; r < MessageText::kMaxRubies; ++r)
        copy->rubies[r] = MessageRuby{};
    // Computes the line fields cleared above afresh from the characters, so stored line data is
    // never used.
    Layout(*copy);
    text = *copy;
    return 1;
}

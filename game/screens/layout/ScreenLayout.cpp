/*
 * Turns comma-separated text into numbered button records, then answers from them which button is
 * under a point and where to copy its picture from. Load fetches and descrambles the file and
 * passes it to Parse, which makes one record of each line after the first two. Record numbers
 * start at 1, so 0 can mean "no button" both as a hit result and as a drawing request.
 */
#include "game/screens/layout/ScreenLayout.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kFields = 14;

// A missing field counts as 0, so a line without width and height gives an empty record that
// cannot be hit.
int Number(const std::string& line, int n)
{
    std::string field;
    if (!CTextParser::GetField(line, field, ",", n))
        return 0;
    return CTextParser::ParseInt(field);
}

} // namespace

// A negative capacity becomes 0, and one slot is added for record 0: capacity 15 makes 16 slots.
// The vector is sized from m_capacity, so that member has to stay declared before m_records.
ScreenLayout::ScreenLayout(int capacity)
    : m_capacity(std::max(capacity, 0)), m_records(static_cast<std::size_t>(m_capacity) + 1)
{
}

const LayoutRecord& ScreenLayout::operator[](int i) const
{
    static const LayoutRecord empty;
    return i >= 0 && i <= m_capacity ? m_records[static_cast<std::size_t>(i)] : empty;
}

// Unlike the const operator, an index out of range is clamped to an existing record: with capacity
// 10, At(12) gives record 10.
LayoutRecord& ScreenLayout::At(int i) { return m_records[static_cast<std::size_t>(std::clamp(i, 0, m_capacity))]; }

int ScreenLayout::Load(CFileAccess& files, std::string_view name)
{
    // Cleared before the read, so a failed read does not leave the previous file's buttons in
    // place.
    std::fill(m_records.begin(), m_records.end(), LayoutRecord{});
    BufferHolder holder;
    std::uint32_t size = 0;
    if (!files.ReadFile(name, kArchiveSystem, holder, size))
        return 1;
    DescrambleIfLib(name, holder.get(), size);
    Parse(reinterpret_cast<const char*>(holder.get()), size);
    return 1;
}

void ScreenLayout::Parse(const char* text, std::size_t size)
{
    std::fill(m_records.begin(), m_records.end(), LayoutRecord{});
    if (!text)
        return;
    std::size_t pos = 0;
    std::string line;
    // Line 1 carries a number nothing uses; line 2 is a heading.
    for (int skip = 0; skip < 2 && pos < size; ++skip)
        pos += CTextParser::GetLine(text + pos, size - pos, line);
    // k is the record number: the file's third line becomes record 1.
    for (int k = 1; pos < size; ++k) {
        pos += CTextParser::GetLine(text + pos, size - pos, line);
        if (k > m_capacity) {
            EngineLog().Printf("ScreenLayout::Parse lines past the %d buttons are passed over", m_capacity);
            break;
        }
        std::string last;
        // Fields count from 0, so index 13 is the last of the 14. A short line is logged but still
        // used, with zeros for what is missing.
        if (!CTextParser::GetField(line, last, ",", kFields - 1))
            EngineLog().Printf("ScreenLayout::Parse button %d has fewer than %d fields", k, kFields);
        LayoutRecord& r = m_records[static_cast<std::size_t>(k)];
        for (int look = 0; look < LayoutRecord::kLooks; ++look) {
            LayoutRecord::LookRect& l = r.looks[static_cast<std::size_t>(look)];
            // The four looks share one destination rectangle; only their source positions differ.
            l.x = Number(line, 2);
            l.y = Number(line, 3);
            l.w = Number(line, 4);
            l.h = Number(line, 5);
            // Source positions are pairs from field 6 on: look 0 reads fields 6 and 7, look 2
            // reads 10 and 11, look 3 reads 12 and 13.
            l.sourceX = Number(line, 6 + 2 * look);
            l.sourceY = Number(line, 7 + 2 * look);
        }
    }
}

int ScreenLayout::HitTest(int x, int y, bool dialogOpen) const
{
    int hovered = 0;
    if (dialogOpen)
        return hovered;
    for (int k = 1; k <= m_capacity; ++k) {
        const LayoutRecord& r = m_records[static_cast<std::size_t>(k)];
        // A record the file did not fill has no rectangle to point at.
        if (r.IsEmpty())
            continue;
        const LayoutRecord::LookRect& n = r.looks[LayoutRecord::kNormal];
        // The search goes on after a hit, so where records 3 and 7 overlap the answer is 7.
        if (IsPointInRect(x, y, n.x, n.y, n.w, n.h))
            hovered = k;
    }
    return hovered;
}

void ScreenLayout::DrawButton(CDirectDrawSurface* target, CDirectDrawSurface* buttons, int record, int look) const
{
    // Record 0 and numbers out of range draw nothing, so a caller may loop from 0 without a test
    // of its own.
    if (!target || !buttons || record < 1 || record > m_capacity || look < 0 || look >= LayoutRecord::kLooks)
        return;
    const LayoutRecord::LookRect& l = m_records[static_cast<std::size_t>(record)].looks[static_cast<std::size_t>(look)];
    target->Blt(l.x, l.y, l.w, l.h, buttons, l.sourceX, l.sourceY, 1);
}

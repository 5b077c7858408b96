// Laying message text out into lines, and the positions of its characters
// and ruby characters in the text box.
#include "game/presentation/text/CTextFormatter.h"

#include "game/presentation/text/Kinsoku.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

int Count(const MessageText& text) { return std::clamp(text.count, 0, MessageText::kMaxChars); }

// The advance along the line, not the height. Breaks and dropped line ends take no room although a
// break carries a character size; icons are as wide as they are high.
int Width(const MessageChar& c)
{
    switch (c.kind) {
    case kCharHalf: return c.size / 2;
    case kCharBreak:
    case kCharDroppedEnd: return 0;
    default: return c.size;
    }
}

} // namespace

// Walks the records once, keeping the pen position and the tallest size of the current line. The
// results are relative to the text, before alignment and origin, which CharPos adds. The kinsoku
// swaps change the stored order itself, not just the positions.
int CTextFormatter::Layout(MessageText& text) const
{
    const int count = Count(text);
    int x = 0;
    int y = 0;
    int line = 0;
    int h = 0;
    for (int i = 0; i < count; ++i) {
        MessageChar& c = text.chars[i];
        c.x = x;
        c.y = y;
        c.line = line;
        // Breaks count here too, so an empty line gets its height from the size of its break.
        h = std::max(h, c.size);
        // Not Width(), which gives 0 for a break: a closing mark may be swapped into the place of
        // this break below, and then needs a full advance.
        const int w = c.kind == kCharHalf ? c.size / 2 : c.size;
        if (c.kind == kCharDroppedEnd)
            continue;
        bool swapped = false;
        // An opening bracket before a break goes to the start of the next line.
        if (c.kind == kCharFull && IsNoLineEnd(c.bytes) && i + 1 < count && text.chars[i + 1].kind == kCharBreak) {
            std::swap(text.chars[i], text.chars[i + 1]);
            swapped = true;
        }
        // Closing punctuation after a break hangs at the end of this line.
        if (text.chars[i].kind == kCharBreak && i + 1 < count && text.chars[i + 1].kind == kCharFull &&
            IsNoLineStart(text.chars[i + 1].bytes)) {
            // The break is now at i + 1 and is visited next, so a second closing mark behind it is
            // pulled up in the same way.
            std::swap(text.chars[i], text.chars[i + 1]);
            swapped = true;
        }
        MessageChar& now = text.chars[i];
        // The record swapped in still holds an old position. The one swapped out is placed on the
        // next pass.
        if (swapped) {
            now.x = x;
            now.y = y;
            now.line = line;
        }
        if (now.kind == kCharBreak) {
            y += h;
            // A record holds the metrics of 20 lines; nothing past them is written.
            if (line < MessageText::kMaxLines) {
                text.lineHeights[line] = h;
                text.lineEnds[line] = i + 1;
            }
            x = 0;
            h = 0;
            ++line;
        } else {
            x += w;
        }
    }
    // The last line has no break to close it, so its height is stored here. It gets no entry in
    // lineEnds; LineOffset takes an end of 0 to mean the text's count.
    if (line < MessageText::kMaxLines)
        text.lineHeights[line] = h;
    const int rubies = std::clamp(text.rubyCount, 0, MessageText::kMaxRubies);
    for (int r = 0; r < rubies; ++r) {
        MessageRuby& ruby = text.rubies[r];
        if (ruby.first >= 0 && ruby.first < MessageText::kMaxChars) {
            ruby.x = text.chars[ruby.first].x;
            ruby.y = text.chars[ruby.first].y;
        }
    }
    return 1;
}

// Gives every sized record the same size, smaller ones included. Records of size 0, such as
// dropped line ends, must stay at 0 or they would add to the line height.
int CTextFormatter::LayoutClamped(MessageText& text, int size) const
{
    for (MessageChar& c : text.chars)
        if (c.size > 0)
            c.size = size;
    return Layout(text);
}

// Covers a up to but not including b; an empty or reversed range gives 0.
int CTextFormatter::GetRangeWidth(const MessageText& text, int a, int b) const
{
    a = std::max(a, 0);
    b = std::min(b, MessageText::kMaxChars);
    int w = 0;
    for (int i = a; i < b; ++i)
        w += Width(text.chars[i]);
    return w;
}

int CTextFormatter::LineOffset(const MessageText& text, int line) const
{
    int w = 0;
    if (line >= 0 && line < MessageText::kMaxLines) {
        const int from = line == 0 ? 0 : text.lineEnds[line - 1];
        const int to = text.lineEnds[line] == 0 ? Count(text) : text.lineEnds[line];
        w = GetRangeWidth(text, from, to);
    }
    // A vertical line runs down the box, so its free room is measured against the height. With a
    // box side of 400 and a line of 200, centring shifts by 100 and alignment 2 by 200; a line
    // longer than the box gives a negative shift.
    const int room = (text.vertical == 1 ? m_style.boxHeight : m_style.boxWidth) - w;
    switch (m_style.alignment) {
    case 1: return room / 2;
    case 2: return room;
    default: return 0;
    }
}

TextPoint CTextFormatter::CharPos(const MessageText& text, int i) const
{
    if (i < 0 || i >= MessageText::kMaxChars)
        return {m_style.originX, m_style.originY};
    const MessageChar& c = text.chars[i];
    const int extra = (m_style.extraSpacingFlag == 1 ? m_style.extraSpacing : 0) +
                      (m_style.rubyFlag == 1 ? m_style.rubySize : 0);
    // Past the 20th line there are no metrics: the character is its own line.
    const int h = c.line >= 0 && c.line < MessageText::kMaxLines ? text.lineHeights[c.line] : c.size;
    const int x = m_style.originX + LineOffset(text, c.line) + c.x;
    const int y = m_style.originY + (c.line + 1) * extra + c.y;
    // In vertical text the line axis becomes the screen's y, and lines step leftwards from the
    // right edge of the box. With a box width of 640, y 0 and height 24, the first line starts at
    // 616.
    if (text.vertical == 1)
        return {m_style.boxWidth - y - h, x};
    // Characters of mixed size share a bottom edge: in a line of height 24, one of size 16 is
    // lowered by 8.
    return {x, y + h - c.size};
}

TextPoint CTextFormatter::RubyCharPos(const MessageText& text, int r, int k) const
{
    if (r < 0 || r >= MessageText::kMaxRubies)
        return {m_style.originX, m_style.originY};
    const MessageRuby& ruby = text.rubies[r];
    const int f = std::clamp(ruby.first, 0, MessageText::kMaxChars - 1);
    const MessageChar& c = text.chars[f];
    const int extra = (m_style.extraSpacingFlag == 1 ? m_style.extraSpacing : 0) +
                      (m_style.rubyFlag == 1 ? m_style.rubySize : 0);
    const int x = m_style.originX + LineOffset(text, c.line) + c.x;
    const int y = m_style.originY + (c.line + 1) * extra + c.y;
    const int n = static_cast<int>(strnlen(ruby.text, sizeof ruby.text));
    const int w = GetRangeWidth(text, f, ruby.last + 1);
    // Centres the ruby over its base at 5 pixels per byte, k being a byte index. Two base
    // characters of 20 give w = 40; with 6 ruby bytes the first starts at 20 - 15 = 5 and the last
    // ends at 35.
    const int offset = w / 2 + 5 * k - (5 * n) / 2;
    if (text.vertical == 1)
        return {m_style.boxWidth - y, x + offset};
    return {x + offset, y - m_style.rubySize};
}

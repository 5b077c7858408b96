// Appending to message text: characters with automatic line breaks and
// kinsoku, ruby, icons and markers.
#include "game/presentation/text/CTextFormatter.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/text/Kinsoku.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Only the CR identifies a line end. The LF of a CR LF pair goes with it as the byte after, so the
// pair makes one record.
constexpr char kCr = '\r';

// Fields not set here keep their defaults. The colour casts keep only the low eight bits, so
// callers must pass 0 to 255: 256 would be stored as 0.
MessageChar MakeRecord(int kind, int size, int r, int g, int b)
{
    MessageChar c{};
    c.kind = kind;
    c.size = size;
    c.r = static_cast<std::uint8_t>(r);
    c.g = static_cast<std::uint8_t>(g);
    c.b = static_cast<std::uint8_t>(b);
    return c;
}

// Automatic breaks and those made from a CR share one kind and both count; dropped line ends do
// not. Append recounts on every call, so the line limit holds for the whole message and not for
// one call.
int CountBreaks(const MessageText& text)
{
    int breaks = 0;
    for (int i = 0; i < text.count && i < MessageText::kMaxChars; ++i)
        breaks += text.chars[i].kind == kCharBreak;
    return breaks;
}

// The record holds the metrics of lines 0-19 only: the break that would
// open a 21st line is not stored, and the text stops there.
bool LineRoomLeft(int breaks)
{
    if (breaks < MessageText::kMaxLines - 1)
        return true;
    EngineLog().Printf("CTextFormatter::AppendTextColor: more than %d lines, the rest is not stored",
                       MessageText::kMaxLines);
    return false;
}

// The append itself; firstChar receives the index of the first record the
// call wrote that is not an automatic break or a dropped line end (-1 when
// there is none).
int Append(const CTextFormatter& formatter, MessageText& text, const char* string, int limit, int size, int r, int g,
           int b, int* firstChar)
{
    *firstChar = -1;
    // Stays 1 when the string ends or the limit is reached, and becomes 0 when records or lines
    // run out with characters left over. What was stored up to then stays in the text either way.
    int answer = 1;
    int i = std::clamp(text.count, 0, MessageText::kMaxChars);
    if (string && string[0] != 0 && limit != 0) {
        const float width = static_cast<float>(formatter.GetStyle().charsPerLine);
        // The limit counts records, not bytes. The sum is made in 64 bits so that a very large
        // limit cannot overflow; a negative one ends the loop before its first pass.
        long long end = static_cast<long long>(i) + limit;
        int breaks = CountBreaks(text);
        bool dropNextLineEnd = false;
        std::size_t pos = 0;
        while (string[pos] != 0 && i < end) {
            if (i >= MessageText::kMaxChars) {
                answer = 0;
                break;
            }
            const char* at = string + pos;
            // The column counts full-width characters, with 0.5 for a half-width one, and lives in
            // the text, so a later append continues the same line. With 20 characters per line, a
            // full-width character at column 19.5 still goes on the line and leaves 20.5; the
            // break comes before the next one. A character that may not start a line is stored
            // without a break and hangs past the margin.
            if (text.column >= width && !IsNoLineStart(at)) {
                if (!LineRoomLeft(breaks)) {
                    answer = 0;
                    break;
                }
                text.chars[i++] = MakeRecord(kCharBreak, size, r, g, b);
                ++breaks;
                // An automatic break must not use up the caller's limit: with a limit of 10 and
                // one such break, ten records of the string itself are still stored.
                ++end;
                text.column = 0.0f;
                dropNextLineEnd = true;
                // The break may have taken the last record. The character that caused it then has
                // no place, and writing it would run past the array.
                if (i >= MessageText::kMaxChars) {
                    answer = 0;
                    break;
                }
            }
            MessageChar record = MakeRecord(kCharHalf, size, r, g, b);
            const unsigned char c = static_cast<unsigned char>(at[0]);
            // A lead byte needs a second byte to form a character. Testing for the terminator here
            // keeps pos from stepping over the end of the string.
            if (sjis::IsLead(c) && at[1] != 0) {
                record.kind = kCharFull;
                record.bytes[0] = at[0];
                record.bytes[1] = at[1];
                text.column += 1.0f;
                pos += 2;
            } else if (c == kCr) {
                // A line end takes the CR and the byte after it, but never
                // the terminator.
                const std::size_t length = at[1] != 0 ? 2 : 1;
                // When a line is exactly full and a CR comes next, the automatic break has already
                // ended the line. The CR is then kept as a record of size 0 that breaks nothing,
                // since a second break would leave an empty line.
                if (dropNextLineEnd) {
                    record.kind = kCharDroppedEnd;
                    record.size = 0;
                    text.column -= 2.0f;
                    dropNextLineEnd = false;
                } else {
                    if (!LineRoomLeft(breaks)) {
                        answer = 0;
                        break;
                    }
                    record.kind = kCharBreak;
                    record.bytes[0] = at[0];
                    record.bytes[1] = length == 2 ? at[1] : 0;
                    ++breaks;
                    text.column = 0.0f;
                }
                pos += length;
            } else {
                // One byte, a lead byte just before the terminator included.
                record.bytes[0] = at[0];
                text.column += 0.5f;
                pos += 1;
            }
            // Tested only now, because the kind is settled in the branches above. The index is
            // that of the character itself, after any automatic break written in the same pass.
            if (*firstChar < 0 && record.kind != kCharDroppedEnd)
                *firstChar = i;
            text.chars[i++] = record;
        }
    }
    // The count must be stored before Layout, which reads it to know how many records to place.
    // Both happen after an early stop too, so the positions match what was stored.
    text.count = i;
    formatter.Layout(text);
    return answer;
}

} // namespace

int CTextFormatter::AppendTextColor(MessageText& text, const char* string, int limit, int size, int r, int g,
                                    int b) const
{
    int first = -1;
    return Append(*this, text, string, limit, size, r, g, b, &first);
}

int CTextFormatter::AppendText(MessageText& text, const char* string, int limit) const
{
    return AppendTextColor(text, string, limit, m_style.charSize, m_style.r, m_style.g, m_style.b);
}

// Appends the base text first and then ties the ruby to the records from the first character to
// the last one written. A result of 0 does not undo the append: the base text stays, without its
// ruby.
int CTextFormatter::AppendRubyText(MessageText& text, const char* string, int limit, const char* ruby,
                                   int /*rubyLength*/) const
{
    int first = -1;
    if (Append(*this, text, string, limit, m_style.charSize, m_style.r, m_style.g, m_style.b, &first) != 1)
        return 0;
    // Without a base character the ruby would attach to whatever comes next.
    if (first < 0)
        return 0;
    return AddRuby(text, ruby, first, text.count - 1);
}

// Both indices are inclusive and must name existing records, so the base text has to be appended
// first. A null ruby still takes a slot, with empty text. The x and y of the record are filled in
// by Layout.
int CTextFormatter::AddRuby(MessageText& text, const char* ruby, int first, int last) const
{
    if (text.rubyCount < 0 || text.rubyCount >= MessageText::kMaxRubies)
        return 0;
    if (first < 0 || first > last || last >= text.count)
        return 0;
    MessageRuby& record = text.rubies[text.rubyCount];
    record = MessageRuby{};
    record.used = 1;
    record.first = first;
    record.last = last;
    if (ruby) {
        // At most 31 bytes, cut before a character that would not fit whole.
        const std::string_view whole(ruby, strnlen(ruby, 4096));
        const std::string_view cut = sjis::CutAtBoundary(whole, sizeof record.text - 1);
        std::memcpy(record.text, cut.data(), cut.size());
    }
    ++text.rubyCount;
    return 1;
}

// A full text takes no icon, and the answer is 1 all the same.
int CTextFormatter::AddIcon(MessageText& text, const char* name) const
{
    if (text.count < 0 || text.count >= MessageText::kMaxChars)
        return 1;
    MessageChar record = MakeRecord(kCharIcon, m_style.charSize, m_style.r, m_style.g, m_style.b);
    record.icon = FindIcon(name);
    text.chars[text.count++] = record;
    Layout(text);
    return 1;
}

// An index of -1 stands for the current count, which is the record the next append will write.
// Setting the start before an append and the end after it gives a half-open range: with 5 records
// before and 3 appended, start is 5 and end is 8.
int CTextFormatter::SetMarkerStart(MessageText& text, int m, int index) const
{
    if (m < 0 || m >= MessageText::kMaxMarkers)
        return 0;
    text.markers[m].used = 1;
    text.markers[m].start = index == -1 ? text.count : index;
    return 1;
}

int CTextFormatter::SetMarkerEnd(MessageText& text, int m, int index) const
{
    if (m < 0 || m >= MessageText::kMaxMarkers)
        return 0;
    text.markers[m].used = 1;
    text.markers[m].end = index == -1 ? text.count : index;
    return 1;
}

// A null name clears the field. The marker's used flag is left alone; only setting a start or an
// end raises it.
int CTextFormatter::SetMarkerName(MessageText& text, int m, const char* name) const
{
    if (m < 0 || m >= MessageText::kMaxMarkers)
        return 0;
    char* field = text.markers[m].name;
    const std::size_t size = sizeof text.markers[m].name;
    std::memset(field, 0, size);
    if (name) {
        // The scan stops at the field size, so a long name is not read to its end. Keeping one
        // byte less than the field leaves a zero from the memset as terminator.
        const std::string_view cut = sjis::CutAtBoundary(std::string_view(name, strnlen(name, size)), size - 1);
        std::memcpy(field, cut.data(), cut.size());
    }
    return 1;
}

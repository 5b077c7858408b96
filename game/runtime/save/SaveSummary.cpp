/*
 * Turns displayed text and a stored time into strings for a save slot. Both functions depend only
 * on their arguments and tolerate odd values: the character count is clamped before the loop, and
 * a weekday is looked up only when it indexes the table.
 */
#include "game/runtime/save/SaveSummary.h"

#include <cstdio>
#include <cstring>

void MakeSaveSummary(const MessageText& text, char (&out)[SaveSnapshot::kSummarySize])
{
    std::memset(out, 0, sizeof out);
    constexpr std::size_t kLimit = SaveSnapshot::kSummarySize - 1;
    std::size_t used = 0;
    const std::size_t speaker = strnlen(text.speaker, sizeof text.speaker);
    if (speaker > 0) {
        std::memcpy(out, text.speaker, speaker);
        out[speaker] = '\r';
        out[speaker + 1] = '\n';
        used = speaker + 2;
    }
    const int count = text.count < 0 ? 0 : (text.count > MessageText::kMaxChars ? MessageText::kMaxChars : text.count);
    for (int i = 0; i < count; ++i) {
        const MessageChar& c = text.chars[i];
        if (c.kind == kCharBreak || c.kind == kCharDroppedEnd || c.kind == kCharIcon)
            continue;
        const std::size_t n = strnlen(c.bytes, sizeof c.bytes);
        // The limit of 399 leaves the last byte zero, so out stays terminated. With used at 398, a
        // two-byte character would reach 400 and ends the loop whole rather than split.
        if (used + n > kLimit)
            break;
        std::memcpy(out + used, c.bytes, n);
        used += n;
    }
}

// Year 124, month 0, day 5, 09:03, weekday 5 gives "2024/01/05 09:03 Fri".
std::string FormatSaveDate(const SaveTime& t)
{
    static const char* const kWeekdays[7] = {" Sun", " Mon", " Tue", " Wed", " Thu", " Fri", " Sat"};
    char line[96];
    // Wide sums: the fields come from a file.
    std::snprintf(line, sizeof line, "%lld/%02lld/%02d %02d:%02d", static_cast<long long>(t.year) + 1900,
                  static_cast<long long>(t.month) + 1, t.day, t.hour, t.minute);
    std::string out = line;
    if (t.weekday >= 0 && t.weekday < 7)
        out += kWeekdays[t.weekday];
    return out;
}

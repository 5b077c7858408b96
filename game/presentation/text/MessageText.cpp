/*
 * Copies the message record to and from its stored bytes and checks a restored record before use.
 * Restoring accepts any bytes, so CheckMessageText has to run before the counts and indexes are
 * relied on. It stops at the first bad field, and checks each count before the loop that count
 * bounds.
 */
#include "game/presentation/text/MessageText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void StoreMessageText(const MessageText& text, std::uint8_t* out) noexcept
{
    std::memcpy(out, &text, MessageText::kStoredSize);
}

void RestoreMessageText(const std::uint8_t* in, MessageText& text) noexcept
{
    std::memcpy(&text, in, MessageText::kStoredSize);
}

namespace {

// Searches only the field's own size, so a string that fills its array without a zero is refused
// rather than read past its end.
bool Terminated(const char* s, std::size_t size) { return std::memchr(s, 0, size) != nullptr; }

// Returns false in every case, so a check can report and leave in one statement. A negative index
// means the field is not an array element and is named alone.
bool Fail(std::string* why, const char* field, int index)
{
    if (why) {
        char line[96];
        if (index >= 0)
            std::snprintf(line, sizeof line, "%s %d", field, index);
        else
            std::snprintf(line, sizeof line, "%s", field);
        *why = line;
    }
    return false;
}

} // namespace

bool CheckMessageText(const MessageText& text, int iconCapacity, std::string* why)
{
    if (text.count < 0 || text.count > MessageText::kMaxChars)
        return Fail(why, "count", -1);
    // The finite test is needed because a NaN makes both range comparisons false and would pass
    // them.
    if (!std::isfinite(text.column) || text.column < -2.0f || text.column > float(MessageText::kMaxChars))
        return Fail(why, "column", -1);
    int breaks = 0;
    for (int i = 0; i < text.count; ++i) {
        const MessageChar& c = text.chars[i];
        if (c.kind < kCharFull || c.kind > kCharIcon)
            return Fail(why, "kind of character", i);
        if (c.size < 0 || c.size > MessageText::kMaxCharSize)
            return Fail(why, "size of character", i);
        // At most two bytes, so the bytes are always a terminated string.
        if (c.bytes[2] != 0 || c.bytes[3] != 0)
            return Fail(why, "bytes of character", i);
        // Only icon records have their index checked; -1 is allowed as the mark of an icon that
        // was not found.
        if (c.kind == kCharIcon && (c.icon < -1 || c.icon >= iconCapacity))
            return Fail(why, "icon of character", i);
        if (c.fade < 0 || c.fade > 10)
            return Fail(why, "fade of character", i);
        // Adds 1 for a kCharBreak record: 19 of them pass the limit below, 20 fail.
        breaks += c.kind == kCharBreak;
    }
    // Lines 0-19 have their metrics in the record; a further line has none.
    if (breaks >= MessageText::kMaxLines)
        return Fail(why, "line count", -1);
    if (text.rubyCount < 0 || text.rubyCount > MessageText::kMaxRubies)
        return Fail(why, "ruby count", -1);
    for (int r = 0; r < text.rubyCount; ++r) {
        const MessageRuby& ruby = text.rubies[r];
        // Together these keep both ends within 0 to count - 1, so with no characters no ruby can
        // pass.
        if (ruby.first < 0 || ruby.first > ruby.last || ruby.last >= text.count)
            return Fail(why, "base of ruby", r);
        if (!Terminated(ruby.text, sizeof ruby.text))
            return Fail(why, "text of ruby", r);
        if (ruby.fade < 0 || ruby.fade > 10)
            return Fail(why, "fade of ruby", r);
    }
    for (int m = 0; m < MessageText::kMaxMarkers; ++m) {
        const MessageMarker& marker = text.markers[m];
        if (!Terminated(marker.name, sizeof marker.name))
            return Fail(why, "name of marker", m);
        // The name is checked in unused markers too, but the range only in used ones. Both ends
        // may equal kMaxChars, one past the last record.
        if (marker.used && (marker.start < 0 || marker.start > MessageText::kMaxChars || marker.end < 0 ||
                            marker.end > MessageText::kMaxChars))
            return Fail(why, "range of marker", m);
    }
    if (text.vertical != 0 && text.vertical != 1)
        return Fail(why, "vertical flag", -1);
    if (!Terminated(text.speaker, sizeof text.speaker))
        return Fail(why, "speaker", -1);
    // Equal to count is valid: the position is then one past the last character.
    if (text.nextReveal < 0 || text.nextReveal > text.count)
        return Fail(why, "next to reveal", -1);
    return true;
}

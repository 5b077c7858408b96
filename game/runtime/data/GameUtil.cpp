/*
 * Independent helpers without stored state. The file-name functions build on each other: NameStart
 * finds where the name begins, GetFileName and GetFileExt cut from there, and IsFileExt compares
 * what GetFileExt gives.
 */
#include "game/runtime/data/GameUtil.h"

#include "platform/text/ShiftJis.h"

#include <cstdio>
#include <ctime>

namespace {

// Position just past the last separator, scanning forward so that trail
// bytes are never taken for one.
std::size_t NameStart(std::string_view path)
{
    // Ends at the last separator met: "a\b/c.txt" gives 4. A path that ends in a separator gives
    // its own size, hence an empty name.
    std::size_t start = 0;
    for (std::size_t p = 0; p < path.size(); p = sjis::Next(path, p))
        if (sjis::CharLen(path, p) == 1 && (path[p] == '\\' || path[p] == '/'))
            start = p + 1;
    return start;
}

} // namespace

std::string GetFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string GetFileExt(std::string_view path)
{
    const std::string_view name = path.substr(NameStart(path));
    // The search covers the name alone, so dots in folders do not count. The last dot decides:
    // "a.tar.gz" gives "gz". "name" and "name." both give "", so IsFileExt with an empty ext
    // accepts either.
    const std::size_t dot = sjis::FindLastChar(name, '.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

int IsFileExt(std::string_view path, std::string_view ext)
{
    return sjis::EqualsNoCase(GetFileExt(path), ext) ? 1 : 0;
}

int IsPointInRect(int x, int y, int left, int top, int width, int height)
{
    // Widened to 64 bits so that left + width cannot overflow. With left 10 and width 5, x from 10
    // to 15 is inside, six columns, so areas laid edge to edge share one.
    const long long l = left, t = top;
    return (x >= l && x <= l + width && y >= t && y <= t + height) ? 1 : 0;
}

int IsLeadByte(std::string_view character) { return !character.empty() && sjis::IsLead(character[0]) ? 1 : 0; }

std::string NumberToString(std::int32_t value, bool fullWidth, bool grouping)
{
    // In 64 bits the magnitude of INT32_MIN fits.
    std::int64_t magnitude = value;
    const bool negative = magnitude < 0;
    if (negative)
        magnitude = -magnitude;
    const std::string digits = std::to_string(magnitude);

    // A full-width digit takes more than one byte, so each is a string and not a char.
    static const char* const kFullDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string out;
    if (negative)
        out += fullWidth ? "－" : "-";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (fullWidth)
            out += kFullDigits[digits[i] - '0'];
        else
            out += digits[i];
        // Digits still to come after this one. For 1234567 it is 6 at the "1" and 3 at the "4",
        // which gives "1,234,567"; at the last digit it is 0, and the after > 0 test prevents a
        // trailing mark. The sign is not in digits, so it does not shift the groups.
        const std::size_t after = digits.size() - 1 - i;
        if (grouping && after > 0 && after % 3 == 0)
            out += fullWidth ? "，" : ",";
    }
    return out;
}

std::string GetNowDateString()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[96];
    // tm_year counts from 1900 and tm_mon from 0: 100 and 0 print as 2000/01.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    return buf;
}

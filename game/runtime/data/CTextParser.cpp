/*
 * Cuts CP932 table text into lines and fields. GetToken does the scanning, a whole character at a
 * time: GetLine calls it with CR and LF, GetRest and GetField with the field delimiter. GetField
 * strips the leading fields off a copy of the line through GetRest, then takes the first token of
 * what remains, and GetFieldInt passes that to ParseInt.
 */
#include "game/runtime/data/CTextParser.h"

#include "platform/text/ShiftJis.h"

#include <climits>
#include <cstdint>

namespace {

std::size_t CharLenAt(const char* buffer, std::size_t size, std::size_t p)
{
    // The p + 1 < size test keeps a character from reaching past the data.
    return (sjis::IsLead(buffer[p]) && p + 1 < size) ? 2 : 1;
}

bool Matches(const char* c, std::size_t len, std::string_view delimiter)
{
    return !delimiter.empty() && delimiter.size() == len && std::string_view(c, len) == delimiter;
}

} // namespace

std::size_t CTextParser::GetToken(const char* buffer, std::size_t size, std::size_t start, std::string& out,
                                  std::string_view d1, std::string_view d2)
{
    out.clear();
    std::size_t p = start;
    // Once one character does not fit, nothing more is added. With 258 bytes held, a two-byte
    // character is refused, and without the flag a one-byte character after it would still slip in
    // and leave a gap. The scan goes on to the delimiter, so the answered position is right even
    // for a cut token.
    bool full = false;
    // The end is tested first: no byte at or past size is ever looked at.
    while (p < size) {
        const std::size_t len = CharLenAt(buffer, size, p);
        const char* c = buffer + p;
        if (Matches(c, len, d1) || Matches(c, len, d2))
            return p + len;
        if (!(len == 1 && *c == '\0') && !full) {
            if (out.size() + len <= kMaxToken)
                out.append(c, len);
            else
                full = true; // the rest of the token is dropped, not just this character
        }
        p += len;
    }
    // One past size, to tell this from a delimiter in the last place: "ab," answers 3, its size,
    // and "ab" answers 3, its size plus one.
    return p + 1;
}

std::size_t CTextParser::SkipLine(const char* buffer, std::size_t size)
{
    // A plain byte scan is enough, since LF is never a trail byte. Unlike in GetLine, a CR alone
    // does not end the line.
    for (std::size_t p = 0; p < size; ++p)
        if (buffer[p] == '\n')
            return p + 1;
    return size;
}

std::size_t CTextParser::GetLine(const char* buffer, std::size_t size, std::string& out)
{
    std::size_t p = GetToken(buffer, size, 0, out, "\r", "\n");
    // This test must come before buffer[p - 1] is read: when the data ended first, p - 1 is size.
    if (p > size)
        return size;
    // p is past a CR or an LF; a CR followed by its LF ends the line too.
    if (buffer[p - 1] == '\r' && p < size && buffer[p] == '\n')
        ++p;
    return p;
}

std::size_t CTextParser::GetTokenEx(const char* buffer, std::size_t size, std::string& out, std::string_view d1,
                                    std::string_view d2)
{
    return GetToken(buffer, size, 0, out, d1, d2);
}

void CTextParser::GetRest(const char* line, std::size_t size, std::string& out, std::string_view delimiter)
{
    std::string first;
    const std::size_t p = GetToken(line, size, 0, first, delimiter, delimiter);
    // out is cleared before line is read again, so out must not be the string that line points
    // into. It stays empty when the delimiter is missing or ends the line.
    out.clear();
    if (p < size)
        out.assign(line + p, sjis::BoundaryAtOrBefore(std::string_view(line + p, size - p), kMaxToken));
}

int CTextParser::GetField(const char* line, std::size_t size, std::string& out, std::string_view delimiter, int n)
{
    // The line is cut to kMaxToken first, so a field that starts beyond that counts as missing.
    // For "a,b,c" and n = 2, work goes from "a,b,c" to "b,c" to "c".
    std::string work(line, sjis::BoundaryAtOrBefore(std::string_view(line, size), kMaxToken));
    for (int i = 0; i < n && !work.empty(); ++i) {
        std::string rest;
        GetRest(work.data(), work.size(), rest, delimiter);
        work.swap(rest);
    }
    // A token of its own, so that out keeps its old value when the field is empty.
    std::string token;
    GetToken(work.data(), work.size(), 0, token, delimiter, delimiter);
    if (token.empty())
        return 0;
    out = std::move(token);
    return 1;
}

int CTextParser::ParseInt(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r')))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+'))
        negative = text[p++] == '-';
    std::int64_t value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        value = value * 10 + (text[p] - '0');
        // Held at 2147483648, one above INT_MAX, so that INT_MIN can still be reached with a minus
        // sign; the next step's times ten stays far inside 64 bits. "99999999999" ends as
        // 2147483647, and text without digits as 0.
        if (value > std::int64_t{INT_MAX} + 1)
            value = std::int64_t{INT_MAX} + 1;
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

int CTextParser::GetFieldInt(const char* line, std::size_t size, int& out, std::string_view delimiter, int n)
{
    std::string field;
    if (!GetField(line, size, field, delimiter, n))
        return 0;
    // A field that is present but not a number, such as "abc", still answers 1 and sets out to 0.
    out = ParseInt(field);
    return 1;
}

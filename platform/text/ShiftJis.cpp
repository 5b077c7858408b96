/*
 * Walks, searches, folds and converts CP932 text without mistaking the second byte of a pair for a
 * character of its own. Since a byte's role depends on what precedes it, the walks start at the
 * beginning of the string and step with Next or CharLen, which makes them linear even for a late
 * position. The conversions share one iconv loop that either fails on bad input or substitutes
 * '?'.
 */
#include "platform/text/ShiftJis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace sjis {

std::size_t CountChars(std::string_view s) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = Next(s, i))
        ++n;
    return n;
}

std::size_t BoundaryAtOrBefore(std::string_view s, std::size_t maxBytes) noexcept
{
    if (maxBytes >= s.size())
        return s.size();
    std::size_t i = 0;
    // Ends because maxBytes is below s.size() here, so some character must reach past it. With 'a'
    // followed by a pair and maxBytes 2, the ends are 1 and then 3; 3 is too far, so the answer is
    // 1.
    for (;;) {
        const std::size_t n = Next(s, i);
        if (n > maxBytes)
            return i;
        i = n;
    }
}

std::string_view CutAtBoundary(std::string_view s, std::size_t maxBytes) noexcept
{
    return s.substr(0, BoundaryAtOrBefore(s, maxBytes));
}

bool IsCharStart(std::string_view s, std::size_t pos) noexcept
{
    // The walk lands on pos or jumps over it. The end of the string counts as a start; positions
    // beyond it do not.
    std::size_t i = 0;
    while (i < pos && i < s.size())
        i = Next(s, i);
    return i == pos;
}

namespace {

constexpr char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

template <char (*Fold)(char) noexcept>
void FoldInPlace(std::string& s) noexcept
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = CharLen(s, i);
        if (n == 1)
            s[i] = Fold(s[i]);
        i += n;
    }
}

} // namespace

void ToLowerAsciiInPlace(std::string& s) noexcept { FoldInPlace<LowerAscii>(s); }

std::string ToLowerAscii(std::string_view s)
{
    std::string r(s);
    FoldInPlace<LowerAscii>(r);
    return r;
}

std::string ToUpperAscii(std::string_view s)
{
    std::string r(s);
    FoldInPlace<UpperAscii>(r);
    return r;
}

int CompareNoCase(std::string_view a, std::string_view b) noexcept
{
    // Both strings are walked together; a lead byte is compared as is and
    // its trail byte unfolded, so only single-byte characters fold.
    std::size_t i = 0;
    bool trail = false;
    for (; i < a.size() && i < b.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (!trail) {
            ca = LowerAscii(ca);
            cb = LowerAscii(cb);
        }
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        // Looking at a alone is enough: the bytes just compared equal, and lead bytes are never
        // changed by the fold, so both strings are in the same state. A byte already taken as a
        // trail cannot open a new pair.
        trail = !trail && IsLead(a[i]);
    }
    // One string is a prefix of the other here; the shorter sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::size_t FindChar(std::string_view s, char c, std::size_t from) noexcept
{
    // Starts at 0 even when from is larger, because from may itself point at a trail byte; the
    // match is then sought from the next character on.
    for (std::size_t i = 0; i < s.size(); i = Next(s, i)) {
        if (i >= from && s[i] == c && CharLen(s, i) == 1)
            return i;
    }
    return std::string_view::npos;
}

std::size_t FindLastChar(std::string_view s, char c) noexcept
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i = Next(s, i)) {
        if (s[i] == c && CharLen(s, i) == 1)
            found = i;
    }
    return found;
}

std::size_t Find(std::string_view s, std::string_view what, std::size_t from) noexcept
{
    // An empty pattern matches at from itself, without a check that from is a character boundary.
    if (what.empty())
        return from <= s.size() ? from : std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); i = Next(s, i)) {
        // Near the end substr returns fewer bytes than what holds, so the comparison fails without
        // reading past s.
        if (i >= from && s.substr(i, what.size()) == what)
            return i;
    }
    return std::string_view::npos;
}

std::string ReplaceChar(std::string_view s, char from, char to)
{
    std::string r(s);
    for (std::size_t i = 0; i < r.size(); i = Next(r, i)) {
        if (r[i] == from && CharLen(r, i) == 1)
            r[i] = to;
    }
    return r;
}

namespace {

// One iconv conversion of a whole buffer. With lossy set, input that does
// not convert is replaced by '?' one byte at a time.
std::optional<std::string> Convert(const char* to, const char* fromCode, std::string_view in, bool lossy)
{
    iconv_t cd = iconv_open(to, fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    std::string out;
    // The extra 16 bytes keep the buffer usable for very short input. Its size is no limit on the
    // result, as the loop drains and reuses it.
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buf.data();
        std::size_t dstLeft = buf.size();
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Appended before the result is checked: iconv may have converted a good stretch before it
        // stopped, and has already moved src past it.
        out.append(buf.data(), buf.size() - dstLeft);
        if (r != static_cast<std::size_t>(-1))
            continue;
        // The output buffer was full; the next round continues from src with an empty one.
        if (errno == E2BIG)
            continue;
        if (!lossy) {
            ok = false;
            break;
        }
        // EILSEQ or EINVAL (truncated character at the end): skip one byte.
        out.push_back('?');
        ++src;
        --srcLeft;
        // Puts the converter back in its initial state before it resumes after the skipped byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, false); }

std::optional<std::string> FromUtf8(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, false); }

std::string ToUtf8Lossy(std::string_view cp932)
{
    auto r = Convert("UTF-8", "CP932", cp932, true);
    // Empty also when iconv cannot open the conversion.
    return r ? *r : std::string();
}

} // namespace sjis

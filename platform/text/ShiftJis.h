// Shift-JIS (CP932) helpers shared by the whole tree.
//
// Game text is held as CP932 bytes. A lead byte (0x81-0x9F, 0xE0-0xFC)
// starts a two-byte character whose trail byte may be any value, including
// ASCII ones such as '\\' (0x5C) or '[' (0x5B); so no byte-wise search or
// case fold may touch a trail byte. A lead byte in the last position of a
// buffer counts as a one-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sjis {

constexpr bool IsLead(unsigned char c) noexcept
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

constexpr bool IsLead(char c) noexcept { return IsLead(static_cast<unsigned char>(c)); }

// Length in bytes of the character starting at s[pos] (1 or 2); 0 at the end.
constexpr std::size_t CharLen(std::string_view s, std::size_t pos) noexcept
{
    if (pos >= s.size())
        return 0;
    return (IsLead(s[pos]) && pos + 1 < s.size()) ? 2 : 1;
}

// Position of the character after the one at pos (never past s.size()).
constexpr std::size_t Next(std::string_view s, std::size_t pos) noexcept
{
    return pos >= s.size() ? s.size() : pos + CharLen(s, pos);
}

// Number of characters in s.
std::size_t CountChars(std::string_view s) noexcept;

// Largest length <= maxBytes that does not split a two-byte character.
std::size_t BoundaryAtOrBefore(std::string_view s, std::size_t maxBytes) noexcept;

// s cut to at most maxBytes bytes at a character boundary.
std::string_view CutAtBoundary(std::string_view s, std::size_t maxBytes) noexcept;

// True when pos is the start of a character (walking from the beginning).
bool IsCharStart(std::string_view s, std::size_t pos) noexcept;

// ASCII-only case folding; trail bytes and other bytes stay as they are.
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
void ToLowerAsciiInPlace(std::string& s) noexcept;

// Compares without regard to ASCII case (pairs compare byte for byte).
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;
int CompareNoCase(std::string_view a, std::string_view b) noexcept;

// DBCS-aware search for a single-byte character c: a trail byte equal to c is
// not a match. Answers std::string_view::npos when c does not occur.
std::size_t FindChar(std::string_view s, char c, std::size_t from = 0) noexcept;
std::size_t FindLastChar(std::string_view s, char c) noexcept;

// DBCS-aware search for a substring that starts at a character boundary.
std::size_t Find(std::string_view s, std::string_view what, std::size_t from = 0) noexcept;

// Replaces every single-byte `from` (not trail bytes) by `to`.
std::string ReplaceChar(std::string_view s, char from, char to);

// CP932 <-> UTF-8 through iconv ("CP932"). std::nullopt when the input holds
// bytes that do not convert.
std::optional<std::string> ToUtf8(std::string_view cp932);
std::optional<std::string> FromUtf8(std::string_view utf8);

// As above, but bytes that do not convert become '?' instead of failing.
std::string ToUtf8Lossy(std::string_view cp932);

} // namespace sjis

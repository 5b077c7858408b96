// The reader every table loader shares: lines and comma-separated fields
// of CP932 text, without quoting, escaping or trimming. Stateless: every
// operation works from the start of the buffer it is given.
//
// A two-byte character is never split and never matches a one-byte
// delimiter; a lead byte in the last position is a one-byte character.
// Tokens and lines hold at most kMaxToken bytes (cut at a character
// boundary); NUL bytes in the data are stepped over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CTextParser {
public:
    static constexpr std::size_t kMaxToken = 259;

    // The characters from start up to the first delimiter (d1 or d2, each
    // one character of one or two bytes; an empty one never matches) or
    // the end of the data, into out. Answers the position just past the
    // delimiter, or size + 1 when the data ended first.
    static std::size_t GetToken(const char* buffer, std::size_t size, std::size_t start, std::string& out,
                                std::string_view d1, std::string_view d2);
    // The position just past the next line feed; size when there is none.
    static std::size_t SkipLine(const char* buffer, std::size_t size);
    // One line, ended by CR LF, LF or CR, into out. Answers the position of
    // the next line (size when the data ended).
    static std::size_t GetLine(const char* buffer, std::size_t size, std::string& out);
    // GetToken from the start.
    static std::size_t GetTokenEx(const char* buffer, std::size_t size, std::string& out, std::string_view d1,
                                  std::string_view d2);
    // What follows the first field and its delimiter.
    static void GetRest(const char* line, std::size_t size, std::string& out, std::string_view delimiter);
    // Field n (from 0) into out and 1; 0 with out untouched when the field
    // is empty or missing (so a reused buffer keeps the previous line's
    // value).
    static int GetField(const char* line, std::size_t size, std::string& out, std::string_view delimiter, int n);
    // Field n as a decimal integer (leading blanks, a sign, digits; the
    // value saturates at the int range) and 1; 0 with out untouched when
    // the field is empty or missing.
    static int GetFieldInt(const char* line, std::size_t size, int& out, std::string_view delimiter, int n);

    // The same over string views.
    static int GetField(std::string_view line, std::string& out, std::string_view delimiter, int n)
    {
        return GetField(line.data(), line.size(), out, delimiter, n);
    }
    static int GetFieldInt(std::string_view line, int& out, std::string_view delimiter, int n)
    {
        return GetFieldInt(line.data(), line.size(), out, delimiter, n);
    }

    // Decimal text to int as the tables mean it (atoi, saturating).
    static int ParseInt(std::string_view text);
};

/*
 * Checks the CP932 text helpers: splitting into tokens, lines and fields, descrambling .lib data,
 * file name pieces, the point test and number formatting. Most tests are tables of input and
 * expected result, run through one loop with a label or the input shown on failure. Output
 * variables start with a marker value such as "junk", "keep" or 77, which shows whether a call
 * wrote them. Token and line input sits in blocks of its exact size, without a closing NUL, so the
 * functions have to respect the length they are given.
 */
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/GameUtil.h"
#include "game/runtime/data/LibFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Copies the bytes into a block of exactly their size, so that a read past
// the end is caught by ASan.
class Exact {
public:
    explicit Exact(std::string_view s) : m_size(s.size()), m_bytes(std::make_unique<char[]>(s.size()))
    {
        // An empty view may hold a null pointer, and memcpy must not be given one even for zero
        // bytes.
        if (!s.empty())
            std::memcpy(m_bytes.get(), s.data(), s.size());
    }
    const char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size;
    // The block belongs to this object, so a pointer from data() is good only while the Exact
    // lives. Tests therefore keep it in a named variable.
    std::unique_ptr<char[]> m_bytes;
};

TEST(TextParser, GetTokenStopsAtDelimitersAndNeverSplitsAPair)
{
    struct Row {
        const char* what;
        std::string data;
        std::size_t start;
        std::string d1, d2;
        std::string token;
        // Position just after the delimiter. When the data ends first, it is one past the size:
        // "abc" gives 4 and empty data gives 1, so a caller can tell the end from a delimiter at
        // the last byte.
        std::size_t next;
    };
    // For the bytes 83 5C 5C 'x', the first 5C belongs to the pair and the second is the delimiter
    // at index 2, so the next position is 3. In the NUL row the scan goes on past the NUL to the
    // comma at index 3, but the token stays "ab".
    const Row rows[] = {
        {"first field", "ab,cd", 0, ",", "\r", "ab", 3},
        {"from a start", "ab,cd", 3, ",", "\r", "cd", 6},
        {"second delimiter", "ab\r\n", 0, ",", "\r", "ab", 3},
        // ソ (83 5C) and ー (81 5B) keep their trail bytes; a trail byte
        // equal to a delimiter is not one.
        {"trail byte is the delimiter", "\x83\x5C\\x", 0, "\\", "", "\x83\x5C", 3},
        {"trail byte 0x2C is not a comma", "\x81\x2C,b", 0, ",", "", "\x81\x2C", 3},
        {"two-byte delimiter steps by its length", "a\x81\x40" "b", 0, "\x81\x40", "", "a", 3},
        {"one-byte delimiter never matches a pair", "\x81\x40", 0, "\x81", "", "\x81\x40", 3},
        {"a lone lead byte at the end is one byte", "ab\x83", 0, ",", "", "ab\x83", 4},
        {"NUL adds nothing", std::string("a\0b,c", 5), 0, ",", "", "ab", 4},
        {"end of data", "abc", 0, ",", "", "abc", 4},
        {"empty data", "", 0, ",", "", "", 1},
    };
    for (const Row& r : rows) {
        const Exact data(r.data);
        // Junk shows that the old contents are replaced, also when the token is empty.
        std::string out = "junk";
        EXPECT_EQ(CTextParser::GetToken(data.data(), data.size(), r.start, out, r.d1, r.d2), r.next) << r.what;
        EXPECT_EQ(out, r.token) << r.what;
    }
}

TEST(TextParser, LongTokensAreCutAtACharacterBoundary)
{
    // 258 letters, a pair and 40 more letters put the comma at index 300 of 302 bytes. The token
    // is cut, but the scan still runs to the comma and answers 301, the position of 'z'.
    std::string data(258, 'a');
    data += "\x83\x5C";
    data += std::string(40, 'b');
    data += ",z";
    const Exact exact(data);
    std::string out;
    EXPECT_EQ(CTextParser::GetToken(exact.data(), exact.size(), 0, out, ",", ""), data.size() - 1);
    EXPECT_EQ(out, std::string(258, 'a')) << "the pair straddling byte 259 is dropped whole";
}

TEST(TextParser, Lines)
{
    std::string line;
    const Exact crlf("abc\r\ndef");
    // The answer is a count of bytes used, including the line end, so adding it to the pointer
    // reaches the next line. A last line gives just its length, without the extra one that
    // GetToken adds.
    EXPECT_EQ(CTextParser::GetLine(crlf.data(), crlf.size(), line), 5u);
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(CTextParser::GetLine(crlf.data() + 5, crlf.size() - 5, line), 3u);
    EXPECT_EQ(line, "def") << "a last line without CR LF is read whole";

    // LF-only lines and lone CRs lose no byte of the next line.
    const Exact lf("ab\ncd\ref");
    // Each of the first two lines uses three bytes, "ab" with LF and "cd" with a lone CR. Skipping
    // a fixed two bytes for the line end would lose 'c' or 'e'.
    EXPECT_EQ(CTextParser::GetLine(lf.data(), lf.size(), line), 3u);
    EXPECT_EQ(CTextParser::GetLine(lf.data() + 3, lf.size() - 3, line), 3u);
    EXPECT_EQ(line, "cd");
    EXPECT_EQ(CTextParser::GetLine(lf.data() + 6, lf.size() - 6, line), 2u);
    EXPECT_EQ(line, "ef");

    // A cut line still answers the position after its real end.
    const std::string longLine = std::string(300, 'x') + "\r\nnext";
    const Exact cut(longLine);
    EXPECT_EQ(CTextParser::GetLine(cut.data(), cut.size(), line), 302u);
    EXPECT_EQ(line.size(), CTextParser::kMaxToken);

    const Exact skip("one\r\ntwo");
    EXPECT_EQ(CTextParser::SkipLine(skip.data(), skip.size()), 5u);
    EXPECT_EQ(CTextParser::SkipLine(skip.data() + 5, 3), 3u) << "no line feed: the end";
}

TEST(TextParser, FieldsAndTheEmptyFieldRule)
{
    struct Row {
        const char* line;
        int n;
        int result;
        std::string out; // "keep" when out must stay as it was
    };
    // An empty field is answered like one that does not exist: 0, with out left alone. Spaces
    // around a field are part of it, so " a , b" gives " b".
    const Row rows[] = {
        {"a,,c", 0, 1, "a"},   {"a,,c", 1, 0, "keep"}, {"a,,c", 2, 1, "c"},
        {"a,b", 5, 0, "keep"}, {" a , b", 1, 1, " b"}, {"\x83\x5C,\x81\x5B", 1, 1, "\x81\x5B"},
        {"", 0, 0, "keep"},
    };
    for (const Row& r : rows) {
        std::string out = "keep";
        EXPECT_EQ(CTextParser::GetField(r.line, out, ",", r.n), r.result) << r.line << " " << r.n;
        EXPECT_EQ(out, r.out) << r.line << " " << r.n;
    }
    std::string rest;
    // 7 is the length of the text. The rest starts after the first delimiter, and later delimiters
    // stay in it.
    CTextParser::GetRest("key,a,b", 7, rest, ",");
    EXPECT_EQ(rest, "a,b");
}

TEST(TextParser, IntegerFields)
{
    struct Row {
        const char* line;
        int result;
        int value;
    };
    // Values outside the int range stop at INT_MAX or INT_MIN instead of wrapping. Text without
    // digits counts as a field that holds 0, whereas an empty field answers 0 and leaves the 77.
    const Row rows[] = {
        {"x,  -12x", 1, -12},          {"x,99999999999", 1, INT_MAX}, {"x,-99999999999", 1, INT_MIN},
        {"x,2147483647", 1, INT_MAX},  {"x,-2147483648", 1, INT_MIN}, {"x,abc", 1, 0},
        {"x,", 0, 77},                 {"x,+5", 1, 5},
    };
    for (const Row& r : rows) {
        int value = 77;
        EXPECT_EQ(CTextParser::GetFieldInt(r.line, value, ",", 1), r.result) << r.line;
        EXPECT_EQ(value, r.value) << r.line;
    }
}

TEST(LibFile, DescrambleSubtractsTheKeysFirstByte)
{
    std::uint8_t bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    // The subtraction wraps at 256: with the first key byte 96, byte 00 becomes 6A and byte 96
    // becomes 00. Running all 256 values covers both sides of the wrap.
    DescrambleLib(bytes, 256, "\x96\xB6\x97\x74");
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(i - 0x96));

    // Only the first byte counts.
    std::uint8_t a[3] = {1, 2, 3};
    std::uint8_t b[3] = {1, 2, 3};
    DescrambleLib(a, 3, "\x96\xB6\x97\x74\x96\xE9");
    DescrambleLib(b, 3, "\x96\x40");
    EXPECT_EQ(0, std::memcmp(a, b, 3));

    // The same byte goes through twice: the .txt name must leave it as it is, and the .LIB name
    // must change it, which also shows that the extension's case is ignored.
    std::uint8_t c[1] = {0x40};
    DescrambleIfLib("system2.txt", c, 1);
    EXPECT_EQ(c[0], 0x40);
    DescrambleIfLib("SYSTEM2.LIB", c, 1);
    EXPECT_NE(c[0], 0x40);
}

TEST(GameUtil, FileNamePieces)
{
    EXPECT_EQ(GetFileName("\x95\x5C\\x.lib"), "x.lib") << "the 5C inside 表 is not a separator";
    EXPECT_EQ(GetFileName("\x95\x5C.lib"), "\x95\x5C.lib");
    EXPECT_EQ(GetFileName("a/b\\c.txt"), "c.txt");
    EXPECT_EQ(GetFileExt("a.b.LIB"), "LIB");
    EXPECT_EQ(GetFileExt("noext"), "");
    // The last dot belongs to the folder, so the search for an extension must not go past the
    // separator.
    EXPECT_EQ(GetFileExt("dir.d\\noext"), "");
    EXPECT_EQ(GetFileExt("\x95\x5C\\x.lib"), "lib");
    EXPECT_EQ(IsFileExt("a.LiB", "lib"), 1);
    EXPECT_EQ(IsFileExt("a.lib2", "lib"), 0);
}

TEST(GameUtil, PointInRectIncludesAllFourEdges)
{
    // On both axes 10 is inside and 11 is outside, so a range from 0 to 10 covers 11 positions.
    EXPECT_EQ(IsPointInRect(10, 10, 0, 0, 10, 10), 1);
    EXPECT_EQ(IsPointInRect(0, 0, 0, 0, 10, 10), 1);
    EXPECT_EQ(IsPointInRect(11, 10, 0, 0, 10, 10), 0);
    EXPECT_EQ(IsPointInRect(-1, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(IsPointInRect(5, 11, 0, 0, 10, 10), 0);
    EXPECT_EQ(IsLeadByte("\x83\x5C"), 1);
    EXPECT_EQ(IsLeadByte("a"), 0);
}

#ifndef MORIHA2_UTF8_LITERALS
// The expected full-width strings are plain literals, which match the CP932 result only when the
// literals are compiled to CP932; hence the guard around this test.
TEST(GameUtil, NumberToString)
{
    struct Row {
        std::int32_t value;
        bool full, group;
        std::string text;
    };
    // Grouping counts digits from the right and leaves out the sign, so -1234 gives "-1,234".
    // INT32_MIN has no positive counterpart in 32 bits, so simply negating it would overflow; its
    // rows cover that case.
    const Row rows[] = {
        {0, false, true, "0"},
        {7, true, true, "７"},
        {999, false, true, "999"},
        {1000, false, false, "1000"},
        {1000, false, true, "1,000"},
        {-1234, true, true, "－１，２３４"},
        {-1234, false, true, "-1,234"},
        {1234567, false, true, "1,234,567"},
        {1234567, true, false, "１２３４５６７"},
        {INT32_MIN, false, true, "-2,147,483,648"},
        {INT32_MIN, false, false, "-2147483648"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NumberToString(r.value, r.full, r.group), r.text) << r.value;
    // The full-width forms are the CP932 pairs.
    EXPECT_EQ(NumberToString(-10, true, false), "\x81\x7C\x82\x50\x82\x4F");
}
#endif

} // namespace

/*
 * Exercises the sjis helpers on byte strings in which a character takes one or two bytes. The
 * second byte of a pair may equal an ASCII character such as a backslash, a bracket or a letter,
 * so searching, cutting and case folding have to walk from character to character. Most inputs are
 * built from explicit byte values through Bytes, which keeps them independent of how the compiler
 * encodes literals. A lead byte with nothing after it is the recurring edge case.
 */
#include "platform/text/ShiftJis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

#ifndef MORIHA2_UTF8_LITERALS
// Depends on the encoding the compiler gives narrow literals, so it is built only when they are
// not UTF-8.
TEST(ShiftJisLiterals, NarrowLiteralsAreCp932)
{
    EXPECT_EQ(std::string("決定"), Bytes({0x8C, 0x88, 0x92, 0xE8}));
    EXPECT_EQ(std::string("ソ"), Bytes({0x83, 0x5C}));
    EXPECT_EQ(std::string("～"), Bytes({0x81, 0x60}));
    EXPECT_EQ(std::string("ー"), Bytes({0x81, 0x5B}));
}
#endif

TEST(ShiftJis, LeadByteRanges)
{
    for (int c = 0; c < 256; ++c) {
        // The gap from 0xA0 to 0xDF matters: half-width katakana live there as single bytes.
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(sjis::IsLead(static_cast<unsigned char>(c)), lead) << c;
    }
}

struct CutCase {
    std::string text;
    std::size_t max;
    std::size_t expected;
};

TEST(ShiftJis, CutNeverSplitsAPair)
{
    const std::string so = Bytes({0x83, 0x5C});      // ソ: trail byte is '\'
    const std::string bar = Bytes({0x81, 0x5B});     // ー: trail byte is '['
    const std::string zo = Bytes({0x83, 0x5D});      // ゾ: trail byte is ']'
    const std::string tilde = Bytes({0x81, 0x60});   // ～
    // The result is the largest character boundary not above max or the length. For "a" + bar + zo
    // the boundaries are 0, 1, 3 and 5, so max 4 falls inside zo and gives 3.
    const CutCase cases[] = {
        {"abc", 2, 2},
        {"abc", 10, 3},
        {so + "a", 1, 0},
        {so + "a", 2, 2},
        {"a" + so, 2, 1},
        {"a" + bar + zo, 4, 3},
        {"a" + bar + zo, 5, 5},
        {tilde + tilde, 3, 2},
        {"ab" + Bytes({0x83}), 3, 3},  // lone lead byte at the end is one character
        {"", 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sjis::BoundaryAtOrBefore(c.text, c.max), c.expected) << c.text << " " << c.max;
}

TEST(ShiftJis, StepsAndCounts)
{
    // Offsets: a at 0, pairs at 1 and 3, b at 5, lone lead byte at 6. That makes five characters
    // in seven bytes.
    const std::string s = "a" + Bytes({0x83, 0x5C, 0x81, 0x5B}) + "b" + Bytes({0x83});
    EXPECT_EQ(sjis::CountChars(s), 5u);
    EXPECT_EQ(sjis::Next(s, 0), 1u);
    EXPECT_EQ(sjis::Next(s, 1), 3u);
    EXPECT_EQ(sjis::Next(s, 3), 5u);
    EXPECT_EQ(sjis::Next(s, 6), 7u);  // trailing lead byte
    // At the end of the string Next stays put, so a loop must test for the end itself.
    EXPECT_EQ(sjis::Next(s, 7), 7u);
    EXPECT_TRUE(sjis::IsCharStart(s, 3));
    EXPECT_FALSE(sjis::IsCharStart(s, 2));
}

TEST(ShiftJis, FindSkipsTrailBytes)
{
    // The pair occupies offsets 3 and 4, and the real separator is at 6. A plain byte search would
    // stop at 4.
    const std::string path = "dir" + Bytes({0x83, 0x5C}) + "x\\name";
    EXPECT_EQ(sjis::FindChar(path, '\\'), 6u);
    EXPECT_EQ(sjis::FindLastChar(path, '\\'), 6u);
    EXPECT_EQ(sjis::FindChar(Bytes({0x83, 0x5C}), '\\'), std::string::npos);
    EXPECT_EQ(sjis::FindChar(Bytes({0x81, 0x5B}) + "[", '['), 2u);
    EXPECT_EQ(sjis::ReplaceChar(path, '\\', '/'), "dir" + Bytes({0x83, 0x5C}) + "x/name");
    // A substring that would start on a trail byte is not a match.
    EXPECT_EQ(sjis::Find(Bytes({0x83, 0x5C}) + "\\a", "\\a"), 2u);
}

TEST(ShiftJis, CaseFoldLeavesTrailBytes)
{
    // 0x83 0x41 (ア) and 0x82 0x60 (Ａ): trail bytes in the ASCII letter range.
    const std::string mixed = "AbC" + Bytes({0x83, 0x41, 0x82, 0x60}) + "Z";
    EXPECT_EQ(sjis::ToLowerAscii(mixed), "abc" + Bytes({0x83, 0x41, 0x82, 0x60}) + "z");
    EXPECT_EQ(sjis::ToUpperAscii("ab" + Bytes({0x82, 0x61})), "AB" + Bytes({0x82, 0x61}));
    EXPECT_TRUE(sjis::EqualsNoCase("Main.TXT", "main.txt"));
    // The two trail bytes differ only as 'A' and 'a' do, so folding bytes blindly would call these
    // different kana equal.
    EXPECT_FALSE(sjis::EqualsNoCase(Bytes({0x83, 0x41}), Bytes({0x83, 0x61})));
    EXPECT_LT(sjis::CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(sjis::CompareNoCase("abcd", "ABC"), 0);
}

TEST(ShiftJis, ConvertsThroughCp932)
{
    const std::string cp = Bytes({0x8C, 0x88, 0x92, 0xE8, 0x83, 0x5C, 0x81, 0x60, 0x5C, 0x7E});
    const auto utf8 = sjis::ToUtf8(cp);
    ASSERT_TRUE(utf8.has_value());
    // CP932 keeps 5C and 7E as ASCII and maps 81 60 to U+FF5E.
    EXPECT_EQ(*utf8, std::string(reinterpret_cast<const char*>(u8"決定ソ～\\~")));
    const auto back = sjis::FromUtf8(*utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, cp);

    // The strict conversion rejects the whole string, while the lossy one puts '?' for the broken
    // byte.
    EXPECT_FALSE(sjis::ToUtf8(Bytes({0x41, 0x83})).has_value());  // cut pair
    EXPECT_EQ(sjis::ToUtf8Lossy(Bytes({0x41, 0x83})), "A?");
}

} // namespace

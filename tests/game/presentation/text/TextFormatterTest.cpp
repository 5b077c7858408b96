#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FakeGlyphSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class TextFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_text = std::make_unique<MessageText>();
        m_formatter.ClearMessage(*m_text);
    }

    int Append(const std::string& s, int limit = 1000) { return m_formatter.AppendText(*m_text, s.c_str(), limit); }
    const MessageChar& At(int i) const { return m_text->chars[i]; }
    std::string Bytes(int i) const { return std::string(At(i).bytes, strnlen(At(i).bytes, 4)); }

    CTextFormatter m_formatter;
    std::unique_ptr<MessageText> m_text;
};

TEST_F(TextFormatterTest, KinsokuSetsHoldTheirTwentySixAndFourteenCharacters)
{
    const std::string noStart = "°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！％）";
    const std::string noEnd = "‘“〈《「『【〔＄（［｛￡￥";
    ASSERT_EQ(noStart.size(), 52u);
    ASSERT_EQ(noEnd.size(), 28u);
    for (std::size_t i = 0; i < noStart.size(); i += 2) {
        EXPECT_EQ(CTextFormatter::IsNoLineStartChar(noStart.c_str() + i), 1) << i;
        EXPECT_EQ(CTextFormatter::IsNoLineEndChar(noStart.c_str() + i), 0) << i;
    }
    for (std::size_t i = 0; i < noEnd.size(); i += 2) {
        EXPECT_EQ(CTextFormatter::IsNoLineEndChar(noEnd.c_str() + i), 1) << i;
        EXPECT_EQ(CTextFormatter::IsNoLineStartChar(noEnd.c_str() + i), 0) << i;
    }
    // Half-width punctuation and ordinary characters are in neither set.
    for (const char* other : {"あ", "漢", ")", "\xA1", "\xA4", "!", "\x81"}) {
        EXPECT_EQ(CTextFormatter::IsNoLineStartChar(other), 0) << other;
        EXPECT_EQ(CTextFormatter::IsNoLineEndChar(other), 0) << other;
    }
}

TEST_F(TextFormatterTest, DroppedLineEndAfterAnAutomaticBreakLeavesTheColumnAtMinusTwo)
{
    // 24 full-width characters, CR LF, then 27 more in one call.
    ASSERT_EQ(Append(Repeat("あ", 24) + "\r\n" + Repeat("い", 27)), 1);
    EXPECT_EQ(At(24).kind, kCharBreak);
    EXPECT_EQ(Bytes(24), "");
    EXPECT_EQ(At(25).kind, kCharDroppedEnd);
    EXPECT_EQ(At(25).size, 0);
    // The next line takes 26 characters before its automatic break.
    for (int i = 26; i < 52; ++i)
        EXPECT_EQ(At(i).line, 1) << i;
    EXPECT_EQ(At(52).kind, kCharBreak);
    EXPECT_EQ(At(53).line, 2);
    EXPECT_EQ(m_text->count, 54);
    EXPECT_FLOAT_EQ(m_text->column, 1.0f);
    EXPECT_EQ(m_text->lineEnds[0], 25);
    EXPECT_EQ(m_text->lineEnds[1], 53);
}

TEST_F(TextFormatterTest, AfterAnAutomaticBreakTheNextLineEndOfTheSameCallIsDropped)
{
    ASSERT_EQ(Append(Repeat("あ", 30) + "\r\n" + "いう"), 1);
    EXPECT_EQ(At(24).kind, kCharBreak);
    EXPECT_EQ(At(31).kind, kCharDroppedEnd);
    // The text after the dropped end continues line 1.
    EXPECT_EQ(At(32).line, 1);
    EXPECT_EQ(At(32).x, 6 * 24);
    EXPECT_EQ(At(33).x, 7 * 24);
    EXPECT_FLOAT_EQ(m_text->column, 6.0f);
}

TEST_F(TextFormatterTest, TheDropFlagDoesNotCarryOverToTheNextCall)
{
    ASSERT_EQ(Append(Repeat("あ", 25)), 1);
    EXPECT_EQ(At(24).kind, kCharBreak);
    ASSERT_EQ(Append("\r\nい"), 1);
    EXPECT_EQ(At(26).kind, kCharBreak);
    EXPECT_EQ(Bytes(26), "\r\n");
    EXPECT_EQ(At(27).line, 2);
    EXPECT_FLOAT_EQ(m_text->column, 1.0f);
}

TEST_F(TextFormatterTest, KinsokuTable)
{
    struct Row {
        const char* name;
        std::string text;
        int index;           // a record to look at
        std::string bytes;   // its bytes
        int kind, line, x;
        int count;
    };
    const Row rows[] = {
        // "。" at column 24 stays on the line; the break comes before "い".
        {"full stop hangs", Repeat("あ", 24) + "。い", 24, "。", kCharFull, 0, 24 * 24, 27},
        {"break after it", Repeat("あ", 24) + "。い", 25, "", kCharBreak, 0, 25 * 24, 27},
        {"next line", Repeat("あ", 24) + "。い", 26, "い", kCharFull, 1, 0, 27},
        // Two no-start characters in a row both stay.
        {"two hang", Repeat("あ", 24) + "」。い", 25, "。", kCharFull, 0, 25 * 24, 28},
        // "「" just before an automatic break moves behind it.
        {"bracket moves", Repeat("あ", 23) + "「い", 23, "", kCharBreak, 0, 23 * 24, 26},
        {"bracket at line start", Repeat("あ", 23) + "「い", 24, "「", kCharFull, 1, 0, 26},
        {"after bracket", Repeat("あ", 23) + "「い", 25, "い", kCharFull, 1, 24, 26},
        // "、" just after an explicit break moves before it, to the line's end.
        {"comma before break", "あ\r\n、い", 1, "、", kCharFull, 0, 24, 4},
        {"break after comma", "あ\r\n、い", 2, "\r\n", kCharBreak, 0, 48, 4},
        {"then next line", "あ\r\n、い", 3, "い", kCharFull, 1, 0, 4},
        // Half-width characters: 0.5 column, size / 2 pixels, never moved.
        {"half width", Repeat("a", 48) + "b", 47, "a", kCharHalf, 0, 47 * 12, 50},
        {"half break", Repeat("a", 48) + "b", 48, "", kCharBreak, 0, 48 * 12, 50},
        {"half punctuation", Repeat("a", 48) + "\xA1", 49, "\xA1", kCharHalf, 1, 0, 50},
        // A lone lead byte at the end is one half-width character; a lone CR
        // at the end is an explicit break of one byte.
        {"lone lead", "あ\x82", 1, "\x82", kCharHalf, 0, 24, 2},
        {"lone CR", "あ\r", 1, "\r", kCharBreak, 0, 24, 2},
        // A lone LF is a half-width character.
        {"lone LF", "\nあ", 0, "\n", kCharHalf, 0, 0, 2},
    };
    for (const Row& row : rows) {
        SetUp();
        ASSERT_EQ(Append(row.text), 1) << row.name;
        EXPECT_EQ(m_text->count, row.count) << row.name;
        EXPECT_EQ(Bytes(row.index), row.bytes) << row.name;
        EXPECT_EQ(At(row.index).kind, row.kind) << row.name;
        EXPECT_EQ(At(row.index).line, row.line) << row.name;
        EXPECT_EQ(At(row.index).x, row.x) << row.name;
    }
}

TEST_F(TextFormatterTest, LayingOutAgainGivesTheSameRecord)
{
    Append(Repeat("あ", 23) + "「い\r\n、う" + Repeat("え", 30));
    auto copy = std::make_unique<MessageText>(*m_text);
    m_formatter.Layout(*m_text);
    EXPECT_EQ(std::memcmp(copy.get(), m_text.get(), sizeof(MessageText)), 0);
}

TEST_F(TextFormatterTest, EmptyTextsAndLimits)
{
    EXPECT_EQ(Append(""), 1);
    EXPECT_EQ(m_formatter.AppendText(*m_text, nullptr, 10), 1);
    EXPECT_EQ(Append("あ", 0), 1);
    EXPECT_EQ(m_text->count, 0);
    // Text stops at its terminator.
    EXPECT_EQ(m_formatter.AppendText(*m_text, "a\0b", 10), 1);
    EXPECT_EQ(m_text->count, 1);
    // The limit counts records; an automatic break does not use it up.
    SetUp();
    EXPECT_EQ(Append(Repeat("あ", 30), 26), 1);
    EXPECT_EQ(m_text->count, 27);
    EXPECT_EQ(At(24).kind, kCharBreak);
}

TEST_F(TextFormatterTest, TheFourHundredthRecordIsTheLast)
{
    // 399 records with the column at the width: the automatic break takes
    // record 399 and the character is not written.
    for (int line = 0; line < 16; ++line)
        m_formatter.AppendTextColor(*m_text, Repeat("あ", 24).c_str(), 1000, 1, 255, 255, 255);
    // Sixteen lines of 24 with fifteen breaks: 399 records, column 24.
    ASSERT_EQ(m_text->count, 399);
    ASSERT_FLOAT_EQ(m_text->column, 24.0f);
    EXPECT_EQ(Append("い"), 0);
    EXPECT_EQ(m_text->count, 400);
    EXPECT_EQ(At(399).kind, kCharBreak);
    EXPECT_EQ(Append("い"), 0);
    EXPECT_EQ(m_text->count, 400);
    // No ruby for text that was not appended, and no icon past the limit.
    EXPECT_EQ(m_formatter.AppendRubyText(*m_text, "い", 10, "い", 2), 0);
    EXPECT_EQ(m_text->rubyCount, 0);
    EXPECT_EQ(m_formatter.AddIcon(*m_text, "x"), 1);
    EXPECT_EQ(m_text->count, 400);
}

TEST_F(TextFormatterTest, ATwentyFirstLineIsNotStored)
{
    struct Guarded {
        MessageText text;
        unsigned char canary[64];
    };
    auto guarded = std::make_unique<Guarded>();
    std::memset(guarded->canary, 0xA5, sizeof guarded->canary);
    m_formatter.ClearMessage(guarded->text);
    EXPECT_EQ(m_formatter.AppendText(guarded->text, Repeat("a\r\n", 25).c_str(), 1000), 0);
    // Twenty lines: twenty characters and the nineteen breaks between them.
    EXPECT_EQ(guarded->text.count, 39);
    EXPECT_EQ(guarded->text.lineEnds[18], 38);
    EXPECT_EQ(guarded->text.chars[38].line, 19);
    for (unsigned char c : guarded->canary)
        ASSERT_EQ(c, 0xA5);
    // An automatic break counts the same way.
    m_formatter.ClearMessage(guarded->text);
    EXPECT_EQ(m_formatter.AppendText(guarded->text, (Repeat("a\r\n", 19) + Repeat("あ", 30)).c_str(), 1000), 0);
    EXPECT_EQ(guarded->text.count, 38 + 24);
    EXPECT_EQ(guarded->text.chars[guarded->text.count - 1].line, 19);
    EXPECT_TRUE(CheckMessageText(guarded->text, 100));
}

TEST_F(TextFormatterTest, IconsWidenTheLineWithoutMovingTheColumn)
{
    Append("あ");
    m_formatter.AddIcon(*m_text, "missing");
    Append("い");
    EXPECT_EQ(At(1).kind, kCharIcon);
    EXPECT_EQ(At(1).icon, -1);
    EXPECT_EQ(At(1).size, 24);
    EXPECT_EQ(At(2).x, 48);
    EXPECT_FLOAT_EQ(m_text->column, 2.0f);
    EXPECT_EQ(m_formatter.GetRangeWidth(*m_text, 0, 3), 72);
}

TEST_F(TextFormatterTest, PositionsFollowAlignmentLineHeightsAndTheRubyPitch)
{
    // Ten 24-pixel characters centred in a box 800 wide.
    m_formatter.SetBox(1, 800, 400);
    Append(Repeat("あ", 10));
    EXPECT_EQ(m_formatter.CharPos(*m_text, 0), (TextPoint{68 + 280, 36 + 8}));
    m_formatter.SetBox(2, 800, 400);
    EXPECT_EQ(m_formatter.CharPos(*m_text, 0).x, 68 + 560);
    m_formatter.SetBox(7, 800, 400);
    EXPECT_EQ(m_formatter.CharPos(*m_text, 0).x, 68);

    // An 18-pixel character on a line whose tallest is 24 sits 6 lower.
    SetUp();
    m_formatter.SetBox(0, 800, 400);
    m_formatter.AppendTextColor(*m_text, "あ", 10, 24, 255, 255, 255);
    m_formatter.AppendTextColor(*m_text, "い\r\nう\r\nえ", 10, 18, 255, 255, 255);
    EXPECT_EQ(m_formatter.CharPos(*m_text, 1).y - m_formatter.CharPos(*m_text, 0).y, 6);
    EXPECT_EQ(m_formatter.CharPos(*m_text, 1).x, 68 + 24);
    // Each line lies 8 pixels lower than the one before: line 1 starts 24
    // below line 0, line 2 (at record y 24 + 18) at origin y + 24.
    EXPECT_EQ(m_formatter.CharPos(*m_text, 3), (TextPoint{68, 36 + 16 + 24}));
    EXPECT_EQ(m_formatter.CharPos(*m_text, 5), (TextPoint{68, 36 + 24 + 42}));

    // Vertical: lines become columns from the right edge of the box.
    m_text->vertical = 1;
    EXPECT_EQ(m_formatter.CharPos(*m_text, 0), (TextPoint{800 - (36 + 8) - 24, 68}));
    EXPECT_EQ(m_formatter.CharPos(*m_text, 1), (TextPoint{800 - (36 + 8) - 24, 68 + 24}));
    EXPECT_EQ(m_formatter.CharPos(*m_text, 3), (TextPoint{800 - (36 + 16 + 24) - 18, 68}));
}

TEST_F(TextFormatterTest, RubyIsCentredOverItsBase)
{
    Append("あ");
    ASSERT_EQ(m_formatter.AppendRubyText(*m_text, "漢字", 10, "かんじ", 6), 1);
    ASSERT_EQ(m_text->rubyCount, 1);
    EXPECT_EQ(m_text->rubies[0].first, 1);
    EXPECT_EQ(m_text->rubies[0].last, 2);
    // Ruby positions follow their base at the next layout.
    EXPECT_EQ(m_text->rubies[0].x, 0);
    m_formatter.Layout(*m_text);
    EXPECT_EQ(m_text->rubies[0].x, 24);
    const int x = 68 + 24;
    const int y = 36 + 8 - 8;
    EXPECT_EQ(m_formatter.RubyCharPos(*m_text, 0, 0), (TextPoint{x + 9, y}));
    EXPECT_EQ(m_formatter.RubyCharPos(*m_text, 0, 2), (TextPoint{x + 19, y}));
    EXPECT_EQ(m_formatter.RubyCharPos(*m_text, 0, 4), (TextPoint{x + 29, y}));
    m_text->vertical = 1;
    EXPECT_EQ(m_formatter.RubyCharPos(*m_text, 0, 2), (TextPoint{800 - (36 + 8), x + 19}));
}

TEST_F(TextFormatterTest, RubyRulesAtTheirLimits)
{
    // A base that starts with an automatic break: the break is not part of it.
    Append(Repeat("あ", 24));
    ASSERT_EQ(m_formatter.AppendRubyText(*m_text, "漢", 10, "かん", 4), 1);
    EXPECT_EQ(m_text->rubies[0].first, 25);
    // No base character appended: no ruby.
    EXPECT_EQ(m_formatter.AppendRubyText(*m_text, "", 10, "かん", 4), 0);
    EXPECT_EQ(m_text->rubyCount, 1);
    // A ruby text longer than 31 bytes is cut before the character that
    // would not fit whole.
    ASSERT_EQ(m_formatter.AddRuby(*m_text, ("a" + Repeat("か", 20)).c_str(), 0, 0), 1);
    EXPECT_EQ(std::string(m_text->rubies[1].text), "a" + Repeat("か", 15));
    // The 21st is refused; so is a base outside the text.
    EXPECT_EQ(m_formatter.AddRuby(*m_text, "x", 5, 3), 0);
    EXPECT_EQ(m_formatter.AddRuby(*m_text, "x", 0, m_text->count), 0);
    while (m_text->rubyCount < 20)
        ASSERT_EQ(m_formatter.AddRuby(*m_text, "x", 0, 0), 1);
    EXPECT_EQ(m_formatter.AddRuby(*m_text, "x", 0, 0), 0);
    EXPECT_EQ(m_text->rubyCount, 20);
}

TEST_F(TextFormatterTest, Markers)
{
    Append("あい");
    EXPECT_EQ(m_formatter.SetMarkerStart(*m_text, 3, -1), 1);
    Append("う");
    EXPECT_EQ(m_formatter.SetMarkerEnd(*m_text, 3, -1), 1);
    EXPECT_EQ(m_formatter.SetMarkerName(*m_text, 3, "はい"), 1);
    EXPECT_EQ(m_text->markers[3].used, 1);
    EXPECT_EQ(m_text->markers[3].start, 2);
    EXPECT_EQ(m_text->markers[3].end, 3);
    EXPECT_STREQ(m_text->markers[3].name, "はい");
    EXPECT_EQ(m_formatter.SetMarkerStart(*m_text, 20, 0), 0);
    EXPECT_EQ(m_formatter.SetMarkerEnd(*m_text, -1, 0), 0);
    EXPECT_EQ(m_formatter.SetMarkerName(*m_text, 20, "x"), 0);
}

TEST_F(TextFormatterTest, LayoutClampedResizesEveryCharacter)
{
    m_formatter.AppendTextColor(*m_text, "あ\r\nいa", 10, 24, 255, 255, 255);
    m_formatter.LayoutClamped(*m_text, 18);
    EXPECT_EQ(At(0).size, 18);
    EXPECT_EQ(At(1).size, 18);
    EXPECT_EQ(At(3).x, 18);
    EXPECT_EQ(At(4).size, 0);
    EXPECT_EQ(m_text->lineHeights[0], 18);
}

TEST(TextFormatterFonts, FacesComeFromTheRendererWithTheirVerticalTwins)
{
    platform::FakeGlyphSource source;
    CTextRenderer renderer;
    ASSERT_EQ(renderer.Init(&source), 1);
    CTextFormatter formatter(&renderer);
    ASSERT_EQ(renderer.GetFontCount(false), 2);
    ASSERT_EQ(renderer.GetFontCount(true), 2);
    EXPECT_EQ(renderer.GetFont(0, false)->charSet, 128);
    EXPECT_EQ(formatter.FindFontIndex("ＭＳ ゴシック"), 0);
    EXPECT_EQ(formatter.FindFontIndex("Fake Mincho"), 1);
    EXPECT_EQ(formatter.FindFontIndex("No Such Face"), 0);

    formatter.SelectFont(1, 1);
    EXPECT_STREQ(formatter.GetStyle().face, "@Fake Mincho");
    formatter.SelectFont(2, 0);
    EXPECT_STREQ(formatter.GetStyle().face, "@Fake Mincho");

    formatter.SetVertical(1);
    EXPECT_EQ(renderer.GetEscapement(), 2700);
    formatter.SelectFontByName("ＭＳ ゴシック");
    EXPECT_STREQ(formatter.GetStyle().face, "@ＭＳ ゴシック");
    formatter.SetVertical(0);
    EXPECT_EQ(renderer.GetEscapement(), 0);
    formatter.SelectFontByName("Unknown");
    EXPECT_STREQ(formatter.GetStyle().face, "ＭＳ ゴシック");
}

TEST(TextFormatterFonts, StyleDefaults)
{
    CTextFormatter formatter;
    const TextStyle& s = formatter.GetStyle();
    EXPECT_EQ(s.glyphMode, 2);
    EXPECT_EQ(s.originX, 68);
    EXPECT_EQ(s.originY, 36);
    EXPECT_EQ(s.charsPerLine, 24);
    EXPECT_EQ(s.charSize, 24);
    EXPECT_EQ(s.altR, 0);
    EXPECT_EQ(s.altG, 255);
    EXPECT_EQ(s.boxWidth, 800);
    EXPECT_EQ(s.boxHeight, 400);
    EXPECT_EQ(s.rubyFlag, 1);
    EXPECT_EQ(s.rubySize, 8);
    EXPECT_STREQ(s.face, "");
    // Without a renderer the first face is always chosen and nothing changes.
    EXPECT_EQ(formatter.FindFontIndex("x"), 0);
    formatter.SelectFont(0, 0);
    EXPECT_STREQ(s.face, "");
}

} // namespace

// Page rendering and the character reveal, with box glyphs.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/message/CNamePlateTable.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FakeGlyphSource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Text is first rendered as a whole page onto m_layer, and the reveal then copies it cell by cell
// onto m_screen. Tests look at the layer's alpha plane to see where glyphs were drawn.
class TextReveal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_renderer.Init(&m_source), 1);
        m_formatter.SelectFontByName("ＭＳ ゴシック");
        m_formatter.ClearMessage(m_text);
        m_layer.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        m_screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    }

    struct Rgb {
        int r, g, b;
    };
    Rgb At(CDirectDrawSurface& s, int x, int y)
    {
        // This reads four bytes per pixel in the order blue, green, red, so it fits only the 8888
        // surfaces made in SetUp.
        const std::uint8_t* p = s.Lock() + static_cast<std::size_t>(y) * s.GetPitch() + x * 4;
        Rgb c{p[2], p[1], p[0]};
        s.Unlock();
        return c;
    }
    int AlphaAt(CDirectDrawSurface& s, int x, int y) { return s.GetAlphaPlane().GetLine(y)[x]; }

    // Pixels of the layer the rendering covered, and how many of them are
    // not in the given colour.
    void Covered(int& covered, int& other, Rgb colour)
    {
        covered = other = 0;
        for (int y = 0; y < m_layer.GetHeight(); ++y)
            for (int x = 0; x < m_layer.GetWidth(); ++x) {
                if (AlphaAt(m_layer, x, y) == 0)
                    continue;
                ++covered;
                const Rgb c = At(m_layer, x, y);
                other += c.r != colour.r || c.g != colour.g || c.b != colour.b;
            }
    }

    // The source and the renderer must be declared before the formatter, which takes the
    // renderer's address when it is built.
    platform::FakeGlyphSource m_source;
    CTextRenderer m_renderer;
    CTextFormatter m_formatter{&m_renderer};
    MessageText m_text;
    CDirectDrawSurface m_layer;
    CDirectDrawSurface m_screen;
};

TEST_F(TextReveal, ReadPagesAreRenderedInTheAlternateColourRubyIncluded)
{
    m_formatter.SetColor(200, 100, 50);
    m_formatter.AppendText(m_text, "夜の", 400);
    m_formatter.AppendRubyText(m_text, "終電", 400, "しゅうでん", 10);
    ASSERT_EQ(m_text.rubyCount, 1);
    // Covered counts a pixel of any second colour as an error, so the glyphs are drawn in the
    // plain mode.
    m_formatter.GetStyle().glyphMode = CTextRenderer::kModePlain;
    for (const int read : {0, 1}) {
        ASSERT_EQ(m_formatter.Render(m_text, &m_layer, read, 1), 1);
        int covered = 0, other = 0;
        // A page marked as read ignores the colour set above and uses (0, 255, 255), for the ruby
        // as well.
        Covered(covered, other, read ? Rgb{0, 255, 255} : Rgb{200, 100, 50});
        // The page has four base characters, and this asks for more than 40 covered pixels per
        // character on average.
        EXPECT_GT(covered, 4 * 40) << read;
        EXPECT_EQ(other, 0) << read;
        // The ruby stands above the first base character's line.
        const TextPoint ruby = m_formatter.RubyCharPos(m_text, 0, 0);
        // The window is 40 x 8 pixels, room for the five ruby characters at 8 pixels each.
        int rubyCovered = 0;
        for (int y = ruby.y; y < ruby.y + 8; ++y)
            for (int x = ruby.x; x < ruby.x + 40; ++x)
                rubyCovered += AlphaAt(m_layer, x, y) != 0;
        EXPECT_GT(rubyCovered, 0) << read;
    }
    // The clear flag starts from black with a transparent plane.
    m_formatter.ClearMessage(m_text);
    // The layer still holds the page from the loop, so an empty message shows that the clear flag
    // alone wipes both colour and alpha.
    m_formatter.Render(m_text, &m_layer, 0, 1);
    int covered = 0, other = 0;
    Covered(covered, other, Rgb{0, 0, 0});
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(At(m_layer, 100, 100).r, 0);
}

TEST_F(TextReveal, AnIconThatCannotBeDrawnLeavesTheRestOfThePage)
{
    m_formatter.AppendText(m_text, "あ", 400);
    m_formatter.AddIcon(m_text, "none");
    m_formatter.AppendText(m_text, "い", 400);
    // An unknown icon name still takes a place in the text, with icon -1, so the character after
    // it keeps index 2.
    ASSERT_EQ(m_text.chars[1].icon, -1);
    ASSERT_EQ(m_formatter.Render(m_text, &m_layer, 0, 1), 1);
    // Counts covered pixels in the 24 x 24 cell of one character, which shows that the gap is left
    // open and not closed up.
    auto coveredIn = [&](int i) {
        const TextPoint p = m_formatter.CharPos(m_text, i);
        int n = 0;
        for (int y = p.y; y < p.y + 24; ++y)
            for (int x = p.x; x < p.x + 24; ++x)
                n += AlphaAt(m_layer, x, y) != 0;
        return n;
    };
    EXPECT_GT(coveredIn(0), 0);
    EXPECT_EQ(coveredIn(1), 0);
    EXPECT_GT(coveredIn(2), 0);
    EXPECT_EQ(m_formatter.Render(m_text, nullptr, 0, 1), 0);
}

TEST_F(TextReveal, IconsAreScaledToTheCharacterSize)
{
    const char list[] = "番号,名前,絵\r\n0,星,star.bmp\r\n";
    // The list has a header row and then number, name and picture file. The length passed leaves
    // out the string's terminator.
    m_formatter.LoadIconListFromBuffer(list, sizeof list - 1);
    int loads = 0;
    // The loader creates and fills the surface itself and answers 1, or 0 for a picture it does
    // not know.
    m_formatter.SetPictureLoader([&](const char* name, CDirectDrawSurface& surface) {
        ++loads;
        if (std::strcmp(name, "star.bmp") != 0)
            return 0;
        surface.Create(48, 48, CDirectDrawSurface::kCapsSystemMemory, 8888);
        surface.Fill(255, 0, 0);
        surface.GetAlphaPlane().Fill(255);
        return 1;
    });
    m_formatter.AddIcon(m_text, "星");
    ASSERT_EQ(m_text.chars[0].icon, 0);
    ASSERT_EQ(m_formatter.Render(m_text, &m_layer, 0, 1), 1);
    EXPECT_EQ(loads, 1);
    const TextPoint p = m_formatter.CharPos(m_text, 0);
    // A 48-pixel picture at scale 512 fills the 24-pixel cell and no more.
    int inside = 0, outside = 0;
    // The scan goes 4 pixels beyond the cell to the left and top and 6 to the right and bottom, so
    // an icon drawn too large or shifted is noticed.
    for (int y = p.y - 4; y < p.y + 30; ++y)
        for (int x = p.x - 4; x < p.x + 30; ++x) {
            const bool in = x >= p.x && x < p.x + 24 && y >= p.y && y < p.y + 24;
            const bool red = At(m_layer, x, y).r > 200 && AlphaAt(m_layer, x, y) > 200;
            (in ? inside : outside) += red;
        }
    // The cell has 576 pixels, and asking for more than 484 leaves room for a softened edge one
    // pixel wide.
    EXPECT_GT(inside, 22 * 22);
    EXPECT_EQ(outside, 0);
}

// One reveal step: the fade state before it, the alpha passed in, and the cell's alpha and state
// after it.
struct FadeCase {
    int state;
    int alpha;
    int expectedAlpha; // the global alpha of the cell; 0: not drawn
    int stateAfter;
};

class RevealFade : public TextReveal, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(RevealFade, CellAlphaFollowsTheFadeState)
{
    const FadeCase c = GetParam();
    m_formatter.AppendText(m_text, "あ", 400);
    m_formatter.Render(m_text, &m_layer, 0, 1);
    // The state is set after rendering, because rendering draws the whole page and only RevealBlit
    // looks at how far a character has faded in.
    m_text.chars[0].fade = c.state;
    m_screen.Fill(40, 40, 40);
    ASSERT_EQ(m_formatter.RevealBlit(m_text, &m_screen, 10, 20, &m_layer, c.alpha), 1);
    EXPECT_EQ(m_text.chars[0].fade, c.stateAfter);

    // The same cell blitted by hand at the expected alpha.
    CDirectDrawSurface expected;
    expected.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    expected.Fill(40, 40, 40);
    const TextPoint p = m_formatter.CharPos(m_text, 0);
    // The destination is shifted by the (10, 20) passed to RevealBlit, while the source cell stays
    // at its place in the layer.
    if (c.expectedAlpha > 0)
        expected.BitBltAlpha(p.x + 10, p.y + 20, 24, 24, &m_layer, p.x, p.y, c.expectedAlpha);
    int differ = 0, lit = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgb a = At(m_screen, x, y);
            const Rgb b = At(expected, x, y);
            differ += a.r != b.r || a.g != b.g || a.b != b.b;
            // Counts pixels that are no longer background, so a case that should draw cannot pass
            // with two empty screens.
            lit += a.r != 40;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(lit > 0, c.expectedAlpha > 0);
}

// States 1 to 9 are drawn one step ahead and then stored: state 1 at alpha 255 gives 2 * 255 / 10
// = 51 and becomes 2. State 0 is not drawn and 10 stays. Below 255 the step is scaled first, in
// whole numbers: state 10 at 128 gives 10 * 128 / 255 = 5, then 5 * 255 / 10 = 127. State 30 at
// 254 counts as 10, which scales to 9 and gives 229.
INSTANTIATE_TEST_SUITE_P(
    Table, RevealFade,
    ::testing::Values(FadeCase{0, 255, 0, 0}, FadeCase{1, 255, 51, 2}, FadeCase{2, 255, 76, 3},
                      FadeCase{5, 255, 153, 6}, FadeCase{8, 255, 229, 9}, FadeCase{9, 255, 255, 10},
                      FadeCase{10, 255, 255, 10}, FadeCase{10, 128, 127, 10}, FadeCase{1, 128, 25, 2},
                      FadeCase{9, 128, 127, 10}, FadeCase{10, 0, 0, 10},
                      // A state from a damaged save counts as shown.
                      FadeCase{30, 254, 229, 30}));

TEST_F(TextReveal, ShowAllAndCharacterFades)
{
    // A message without characters counts as fully shown.
    EXPECT_EQ(m_formatter.IsAllShown(m_text), 1);
    m_formatter.AppendText(m_text, "一二", 400);
    m_formatter.AppendRubyText(m_text, "三", 400, "さん", 4);
    EXPECT_EQ(m_formatter.IsAllShown(m_text), 0);
    // Index 2 is the character that carries the ruby, so the ruby's fade is set with it. The text
    // has three characters, which makes 3 the first index refused.
    EXPECT_EQ(m_formatter.SetCharFade(m_text, 2, 1), 1);
    EXPECT_EQ(m_text.rubies[0].fade, 1);
    EXPECT_EQ(m_formatter.SetCharFade(m_text, 3, 1), 0);
    EXPECT_EQ(m_formatter.SetCharFade(m_text, -1, 1), 0);
    EXPECT_EQ(m_formatter.ShowAllChars(m_text), 1);
    EXPECT_EQ(m_text.nextReveal, 3);
    EXPECT_EQ(m_text.rubies[0].fade, 10);
    EXPECT_EQ(m_formatter.IsAllShown(m_text), 1);
    // ShowAllChars answers 1 only when there was something left to show, so a second call gives 0.
    EXPECT_EQ(m_formatter.ShowAllChars(m_text), 0);
}

TEST_F(TextReveal, VerticalDirectDrawing)
{
    m_formatter.SetVertical(1);
    m_formatter.GetStyle().glyphMode = CTextRenderer::kModePlain;
    // In vertical writing the first coordinate runs down the page and the second runs in from the
    // right edge: 800 - 20 - 24 = 756 for the column, and y starts at 10.
    ASSERT_EQ(m_formatter.DrawTextColor("ab", &m_layer, 10, 20, 24, 255, 255, 255), 1);
    // Both half-width characters stand in the column at x 756, one at y 10
    // and the next 12 pixels lower.
    int inColumn = 0, outside = 0, below = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 700; x < 800; ++x) {
            if (AlphaAt(m_layer, x, y) == 0)
                continue;
            (x >= 756 && x < 780 && y >= 10 && y < 46 ? inColumn : outside)++;
            // Rows from 22 on belong to the second character's cell, so this shows that it did not
            // land on top of the first.
            below += y >= 22;
        }
    EXPECT_GT(inColumn, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(below, 0);
    EXPECT_EQ(m_formatter.DrawTextColor("ab", nullptr, 0, 0, 24, 0, 0, 0), 0);
}

TEST_F(TextReveal, BacklogPageCarriesTheSpeakerAboveItsText)
{
    m_formatter.AppendText(m_text, "あ", 400);
    std::strcpy(m_text.speaker, "灯");
    // The text is laid out at size 18, and the row heights checked below follow from that.
    m_formatter.LayoutClamped(m_text, 18);
    ASSERT_EQ(m_formatter.RenderWithName(m_text, &m_layer, 100, 200, 0, 1), 1);
    auto rowsCovered = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 100; x < 140; ++x)
                n += AlphaAt(m_layer, x, y) != 0;
        return n;
    };
    // The name in its own row, the text in the row under it.
    EXPECT_GT(rowsCovered(200, 218), 0);
    // The text row begins 8 pixels under the 18-pixel name row, at 226.
    EXPECT_GT(rowsCovered(218 + 8, 218 + 8 + 18), 0);
    EXPECT_EQ(rowsCovered(0, 200), 0);
}

TEST(NamePlateTable, EmptyTableFindsNothing)
{
    CNamePlateTable table;
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Find("灯"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
}

} // namespace

namespace {

struct FormatCase {
    int format;
    int mmx;
};

class RevealFormats : public ::testing::TestWithParam<FormatCase> {};

// The reveal draws neighbouring cells of one alpha as one rectangle; the
// picture must be the one that cell-by-cell drawing gives, in every pixel
// format and on both blend paths.
TEST_P(RevealFormats, RunsDrawWhatCellsDraw)
{
    // The override is a static setting that outlasts this test's objects, so it is set back to -1
    // at the end.
    CDIB::SetMmxOverride(GetParam().mmx);
    platform::FakeGlyphSource source;
    CTextRenderer renderer;
    ASSERT_EQ(renderer.Init(&source), 1);
    CTextFormatter formatter(&renderer);
    formatter.SelectFontByName("ＭＳ ゴシック");
    MessageText text;
    formatter.ClearMessage(text);
    // Full-width and half-width characters, a line break and a ruby word give runs with different
    // cell widths and ends.
    formatter.AppendText(text, "夜の街はしんと静まりかえっていた。ab、遠くで犬がcd吠えた。\r\n二行目です。", 400);
    formatter.AppendRubyText(text, "終電", 400, "しゅうでん", 10);
    const int code = GetParam().format;
    CDirectDrawSurface layer, screen, expected;
    layer.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, code);
    screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, code);
    expected.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, code);
    formatter.Render(text, &layer, 0, 1);
    // Of every seven characters, four are fully shown and three are at states 5, 6 and 7, so there
    // are neighbours of equal alpha to join and places where a run must stop.
    for (int i = 0; i < text.count; ++i)
        text.chars[i].fade = i % 7 < 4 ? 10 : i % 7 + 1;
    formatter.SetCharFade(text, text.rubies[0].first, 10);
    // The copy is taken before any reveal, because RevealBlit advances the states. The two
    // messages then move on separately, and both enter the second alpha with the states left by
    // the first.
    MessageText reference = text;
    for (const int alpha : {255, 128}) {
        screen.Fill(20, 40, 60);
        expected.Fill(20, 40, 60);
        formatter.RevealBlit(text, &screen, 5, 7, &layer, alpha);
        // Cell by cell, as the reveal is written down.
        for (int i = 0; i < reference.count; ++i) {
            // The character is taken by reference so that its advanced state is kept for the
            // second alpha.
            MessageChar& c = reference.chars[i];
            const int s = c.fade;
            if (s == 0)
                continue;
            TextPoint p = formatter.CharPos(reference, i);
            int a;
            if (s >= 10) {
                // The divisions must stay in this order, as each cuts off its remainder: at alpha
                // 128 this gives 5 and then 127, not 128.
                a = alpha == 255 ? 255 : (10 * alpha) / 255 * 255 / 10;
            } else {
                c.fade = s + 1;
                a = alpha == 255 ? (s + 1) * 255 / 10 : ((s + 1) * alpha) / 255 * 255 / 10;
            }
            if (a > 0)
                expected.BitBltAlpha(p.x + 5, p.y + 7, c.size, c.size, &layer, p.x, p.y, a);
        }
        const MessageRuby& ruby = reference.rubies[0];
        // The ruby takes its alpha from the state of its first base character, read after the loop
        // has advanced it.
        const int fs = reference.chars[ruby.first].fade;
        // The ruby is scaled the other way round, with the alpha last, so at 128 a shown ruby gets
        // 255 * 128 / 255 = 128 while the base characters get 127.
        const int ra = alpha == 255 ? fs * 255 / 10 : fs * 255 / 10 * alpha / 255;
        // The position k counts bytes of the ruby text, two for each of its five characters.
        for (int k = 0; k < 10; k += 2) {
            const TextPoint q = formatter.RubyCharPos(reference, 0, k);
            expected.BitBltAlpha(q.x + 5, q.y + 7, 8, 8, &layer, q.x, q.y, alpha == 255 && fs >= 10 ? 255 : ra);
        }
        const std::uint8_t* a = screen.Lock();
        const std::uint8_t* b = expected.Lock();
        // One pitch serves for both buffers because the two surfaces were created with the same
        // size and format.
        const std::size_t bytes = static_cast<std::size_t>(screen.GetPitch()) * 600;
        EXPECT_EQ(std::memcmp(a, b, bytes), 0) << "format " << code << " alpha " << alpha;
        screen.Unlock();
        expected.Unlock();
    }
    CDIB::SetMmxOverride(-1);
}

// Each of the four pixel formats runs with the MMX path on and off.
INSTANTIATE_TEST_SUITE_P(Formats, RevealFormats,
                         ::testing::Values(FormatCase{8888, 1}, FormatCase{8888, 0}, FormatCase{888, 1},
                                           FormatCase{888, 0}, FormatCase{565, 1}, FormatCase{565, 0},
                                           FormatCase{555, 1}, FormatCase{555, 0}));

} // namespace

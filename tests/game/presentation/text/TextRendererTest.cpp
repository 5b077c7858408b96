/*
 * Tests CTextRenderer by running it beside a reference implementation and by checking pixels
 * worked out by hand. Glyph masks go into a fake glyph source, the renderer fetches them from
 * there, and the reference reads the same source along with a copy of the renderer's settings.
 * Both draw onto equal pictures, which must then match in pixels, alpha and answer. The remaining
 * tests fix single numbers: kernel sums, edge greys, size and position limits, advances, cache
 * counts and clamped setters. Because the renderer keeps glyphs it has prepared, a test that
 * replaces a mask after drawing has to clear the cache first.
 */
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/game/presentation/text/GlyphReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

using blittest::Pic;

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_renderer.Init(&m_source), 1); }

    // Builds a system memory surface in pixel format code and fills it from m_rng. It takes
    // numbers from the shared generator, so adding or moving a call changes the random values of
    // the rest of that test.
    std::unique_ptr<CDirectDrawSurface> Surface(int code, int w, int h, blittest::AlphaKind alpha)
    {
        auto s = std::make_unique<CDirectDrawSurface>();
        EXPECT_EQ(s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, code), 0);
        // Gives the surface an alpha plane if Create left none, so that alpha can be compared in
        // each format.
        if (s->GetAlphaPlane().IsEmpty())
            s->GetAlphaPlane().Create(w, h);
        blittest::FillRandom(*s, m_rng, alpha);
        return s;
    }

    // The renderer's state as the reference takes it.
    glyphref::State State() const
    {
        glyphref::State s;
        s.w = m_renderer.GetWidth();
        s.h = m_renderer.GetHeight();
        s.mode = m_renderer.GetMode();
        s.weight = m_renderer.GetWeight();
        // The getter answers in tenths of a degree: SetEscapement(270) reads back as 2700. Any
        // other value counts as horizontal for the reference.
        s.vertical = m_renderer.GetEscapement() == 2700;
        s.x = m_renderer.GetX();
        s.y = m_renderer.GetY();
        s.r = m_renderer.GetRed();
        s.g = m_renderer.GetGreen();
        s.b = m_renderer.GetBlue();
        s.face = m_renderer.GetFace();
        return s;
    }

    // Draws with the renderer and with the reference on a copy; both must
    // answer alike and leave the same pixels and alpha.
    void Compare(CDirectDrawSurface& surface, const std::string& text, const std::string& what)
    {
        // Taken before the renderer draws, since the reference must start from the same pixels and
        // alpha.
        Pic want = blittest::Snap(surface);
        const bool refAnswer = glyphref::DrawString(want, State(), m_source, text);
        // DrawString advances from character to character but must leave the stored position as it
        // was.
        const int x = m_renderer.GetX(), y = m_renderer.GetY();
        EXPECT_EQ(m_renderer.DrawString(&surface, text.c_str()), refAnswer) << what;
        EXPECT_EQ(m_renderer.GetX(), x);
        EXPECT_EQ(m_renderer.GetY(), y);
        const Pic got = blittest::Snap(surface);
        // A failed ASSERT leaves only this function, so a caller that loops has to ask
        // HasFatalFailure() itself.
        ASSERT_TRUE(got == want) << what << ": " << blittest::FirstDifference(got, want);
    }

    // A fixed seed makes each run draw the same masks, sizes and positions, so a reported round
    // can be repeated.
    std::mt19937 m_rng{20261219};
    // Declared before the renderer, which was given its address: members are destroyed in reverse
    // order, so the source outlives the renderer.
    platform::FakeGlyphSource m_source;
    CTextRenderer m_renderer;
};

// Random masks of random sizes, some reaching outside their cell.
std::vector<std::string> RandomMask(std::mt19937& rng, int cell)
{
    // Sides run from 1 to cell + 6. For a height of 13 the cell is 26 and the mask up to 32 wide,
    // so it can stick out even without an offset.
    const int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(cell + 6));
    const int h = 1 + static_cast<int>(rng() % static_cast<unsigned>(cell + 6));
    // Between 20 and 89 percent of the pixels are set, which gives both loose dots and nearly
    // solid areas.
    const unsigned density = 20 + rng() % 70;
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (auto& row : rows)
        for (auto& c : row)
            c = rng() % 100 < density ? '#' : '.';
    return rows;
}

TEST_F(TextRendererTest, EveryStyleAndFormatMatchesTheReference)
{
    // The literals must reach the renderer as Shift-JIS, where the two kana are 0x82A0 and 0x82A2,
    // the codes given masks below. The last text ends in a lead byte with no second byte, to check
    // that both sides treat a cut character alike.
    const char* texts[] = {"あa", "aあい", "い", "ab\x82"};
    for (int round = 0; round < 60; ++round) {
        // Heights run from 13 to 32. At 12 and below mode 4 draws plain, which has its own test.
        const int height = 13 + static_cast<int>(m_rng() % 20);
        const int width = height - 3 + static_cast<int>(m_rng() % 7);
        // Masks are in double size, hence a cell of twice the height.
        const int cell = 2 * height;
        for (std::uint16_t code : {std::uint16_t(0x82A0), std::uint16_t(0x82A2), std::uint16_t('a'),
                                   std::uint16_t('b')})
            m_source.SetMask(code, RandomMask(m_rng, cell), static_cast<int>(m_rng() % 9) - 4,
                             static_cast<int>(m_rng() % 9) - 4);
        // The codes now have new masks, and a size may come up again in a later round; a glyph
        // kept from before would then be drawn with its old mask.
        m_renderer.ClearCache();
        for (int code : blittest::kCodes)
            for (int mode : {0, 2, 3, 4}) {
                const auto alpha = static_cast<blittest::AlphaKind>(m_rng() % 4);
                // The margins keep the first cell inside for each position chosen below. With a
                // width of 20 the surface is 80 wide and x is 0 to 59, so the cell ends at 79 at
                // most; y is at most 10 against a spare height of 12.
                auto surface = Surface(code, 3 * width + 20, height + 12, alpha);
                m_renderer.SetSize(width, height);
                m_renderer.SetMode(mode);
                m_renderer.SetColor(static_cast<int>(m_rng() % 256), static_cast<int>(m_rng() % 256),
                                    static_cast<int>(m_rng() % 256));
                // Positions near the right edge clip the later characters.
                m_renderer.SetPos(static_cast<int>(m_rng() % static_cast<unsigned>(surface->GetWidth() - width)),
                                  static_cast<int>(m_rng() % 11));
                Compare(*surface, texts[round % 4],
                        "round " + std::to_string(round) + " format " + std::to_string(code) + " mode " +
                            std::to_string(mode) + " size " + std::to_string(width) + "x" + std::to_string(height));
                // Stops at the first mismatch, instead of repeating it for the remaining formats
                // and modes.
                if (HasFatalFailure())
                    return;
            }
    }
}

TEST_F(TextRendererTest, KernelCases)
{
    // One mask, where it lies in the cell, and the expected result at one target pixel. The smooth
    // and edge modes read left and top in double-size pixels: offset 2, 2 is the sample of target
    // (1, 1).
    struct Row {
        const char* name;
        int mode;
        std::vector<std::string> mask;
        int left, top;
        int c, r;              // target pixel looked at
        int alpha;             // its alpha afterwards
        std::uint32_t pixel;   // 8888 pixel afterwards (white text on black, alpha 0)
    };
    const std::string filled(12, '#');
    // The smooth rows turn a sum S into alpha by S x 255 >> 4: S = 4 gives 63, 1 gives 15, 7 gives
    // 111 and 16 gives 255. The smooth edge shifts by 3 instead, so S = 6 gives 191. The edge
    // colours are block sums divided by 4: (255 + 2 x 170) >> 2 = 148 = 0x94, 170 >> 2 = 42 =
    // 0x2A, and (2 x 255 + 2 x 170) >> 2 = 212 = 0xD4.
    const Row rows[] = {
        // One double-size pixel on the sample of target (1, 1): S = 4.
        {"single pixel smooth", 2, {"#"}, 2, 2, 1, 1, (4 * 255) >> 4, 0xFFFFFF},
        {"single pixel smooth, neighbour sample", 2, {"#"}, 2, 2, 0, 1, 0, 0},
        // The same pixel one step right of the sample: a neighbour, S = 1.
        {"single pixel beside the sample", 2, {"#"}, 3, 2, 1, 1, 255 >> 4, 0xFFFFFF},
        // A 2 x 2 block on the sample: 4 + 1 + 1 + 1 = 7.
        {"2x2 block smooth", 2, {"##", "##"}, 2, 2, 1, 1, (7 * 255) >> 4, 0xFFFFFF},
        // Inside a thick stroke S = 16: the exact colour at full alpha.
        {"stroke interior", 2, std::vector<std::string>(12, filled), 0, 0, 2, 2, 255, 0xFFFFFF},
        // Plain: the single-size mask at (4 + c, 4 + r).
        {"plain pixel", 0, {"#"}, 3, 1, 3, 1, 255, 0xFFFFFF},
        // Edge: the pixel's block holds the colour and two greys: (255 + 2 x 170) >> 2.
        {"edge centre", 3, {"#"}, 2, 2, 1, 1, 255, 0x949494},
        // The ring at distance 2 is black but marked: one grey in the block.
        {"edge outer ring", 3, {"#"}, 2, 2, 0, 1, 255, 0x2A2A2A},
        // Beside a filled square starting on an odd column: grey, colour, grey, colour.
        {"edge inner ring", 3, std::vector<std::string>(12, filled), 3, 0, 1, 2, 255, 0xD4D4D4},
        // Smooth edge over the same single pixel: the centre and its four marked
        // neighbours, plus the line through it: S = 1 + 1 + 4 = 6.
        {"smooth edge centre", 4, {"#"}, 2, 2, 1, 1, (6 * 255) >> 3, 0x949494},
    };
    for (const Row& row : rows) {
        m_source.SetMask(0x82A0, row.mask, row.left, row.top);
        // Each row redefines the same code at the same size, so without this the first row's glyph
        // would be drawn again.
        m_renderer.ClearCache();
        auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Zero);
        surface->Fill(0, 0, 0);
        m_renderer.SetSize(20, 20);
        m_renderer.SetMode(row.mode);
        m_renderer.SetColor(255, 255, 255);
        m_renderer.SetPos(0, 0);
        ASSERT_TRUE(m_renderer.DrawString(surface.get(), "あ")) << row.name;
        const Pic got = blittest::Snap(*surface);
        EXPECT_EQ(got.A(row.c, row.r), row.alpha) << row.name;
        // The colour is full white even where alpha is only 63: over an alpha of 0 the background
        // has no share in the result. The mask drops the top byte of the 8888 pixel, which is not
        // colour.
        EXPECT_EQ(glyphref::Load(got, row.c, row.r) & 0xFFFFFF, row.pixel) << row.name;
    }
}

// Smooth text over a half opaque background mixes both colours by their share of the new alpha.
// Red becomes 255 x 63 / 159 = 101 and blue 200 x 96 / 159 = 120, while a pixel the glyph misses
// keeps its alpha of 128.
TEST_F(TextRendererTest, SmoothOverAnExistingAlpha)
{
    m_source.SetMask(0x82A0, {"#"}, 2, 2);
    auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Zero);
    surface->Fill(0, 0, 200);
    surface->GetAlphaPlane().Fill(128);
    m_renderer.SetSize(20, 20);
    m_renderer.SetMode(2);
    m_renderer.SetColor(255, 0, 0);
    ASSERT_TRUE(m_renderer.DrawString(surface.get(), "あ"));
    const Pic got = blittest::Snap(*surface);
    // a = 63, k = 192 x 128 / 255 = 96, A = 159.
    EXPECT_EQ(got.A(1, 1), 159);
    EXPECT_EQ(glyphref::Load(got, 1, 1), glyphref::Pack8(8888, 255 * 63 / 159, 0, 200 * 96 / 159));
    EXPECT_EQ(got.A(0, 0), 128);
}

TEST_F(TextRendererTest, EdgeGreyPerFormat)
{
    // Black text: the inner ring's block is two greys and two text pixels.
    const std::string filled(12, '#');
    m_source.SetMask(0x82A0, std::vector<std::string>(12, filled), 3, 0);
    // The expected pixel is packed as the surface stores it. In 8888 the two greys give 2 x 170 >>
    // 2 = 85 = 0x55 a channel; the other formats come out darker, 0x40 in 888 and 7 of 31 in the
    // 16-bit ones. In 565 green has six bits, hence 15 beside 7.
    const struct {
        int code;
        std::uint32_t pixel;
    } rows[] = {{8888, 0x555555}, {888, 0x404040}, {0, 0x404040}, {565, (7u << 11) | (15u << 5) | 7u},
                {555, (7u << 10) | (7u << 5) | 7u}};
    for (const auto& row : rows) {
        auto surface = Surface(row.code, 80, 40, blittest::AlphaKind::Zero);
        m_renderer.SetSize(20, 20);
        m_renderer.SetMode(3);
        m_renderer.SetColor(0, 0, 0);
        ASSERT_TRUE(m_renderer.DrawString(surface.get(), "あ"));
        EXPECT_EQ(glyphref::Load(blittest::Snap(*surface), 1, 2), row.pixel) << row.code;
    }
}

TEST_F(TextRendererTest, PlainBelowThirteenPixelsAndTheSilentModes)
{
    // The two heights lie on either side of the switch to plain drawing, with mode 4 set both
    // times.
    for (int height : {12, 13}) {
        auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Zero);
        m_renderer.SetSize(height, height);
        m_renderer.SetMode(4);
        Compare(*surface, "あa", "height " + std::to_string(height));
        // Plain touches alpha with 255 only; the smooth edge leaves partial values.
        const Pic got = blittest::Snap(*surface);
        // The alpha plane starts at zero, so a value strictly between 0 and 255 can only come from
        // the text.
        bool partial = false;
        for (std::uint8_t a : got.alpha)
            partial |= a != 0 && a != 255;
        EXPECT_EQ(partial, height == 13) << height;
    }
    // Modes 1 and 5 are accepted and DrawString answers true, but neither pixels nor alpha may
    // change. The random alpha would show a stray write.
    for (int mode : {1, 5}) {
        auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Random);
        const Pic before = blittest::Snap(*surface);
        m_renderer.SetSize(20, 20);
        ASSERT_TRUE(m_renderer.SetMode(mode));
        EXPECT_TRUE(m_renderer.DrawString(surface.get(), "あ"));
        EXPECT_TRUE(blittest::Snap(*surface) == before);
    }
    EXPECT_FALSE(m_renderer.SetMode(6));
    EXPECT_FALSE(m_renderer.SetMode(-1));
    // A refused mode leaves the current one, here the 5 from the last pass of the loop.
    EXPECT_EQ(m_renderer.GetMode(), 5);
}

TEST_F(TextRendererTest, TheFirstCellMustLieInside)
{
    m_renderer.SetSize(20, 20);
    m_renderer.SetMode(0);
    // The cell must end before the last column and row: 59 + 20 = 79 is drawn on a width of 80,
    // but 60 + 20 = 80 is refused although it would just fit. The rule is for the first character
    // only; at x = 59 the second one is clipped and the answer is still true.
    struct {
        int x, y;
        bool drawn;
    } rows[] = {{59, 0, true}, {60, 0, false}, {0, 19, true}, {0, 20, false}, {-1, 0, false}, {0, -1, false},
                {80, 0, false}};
    for (const auto& row : rows) {
        auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Zero);
        const Pic before = blittest::Snap(*surface);
        m_renderer.SetPos(row.x, row.y);
        EXPECT_EQ(m_renderer.DrawString(surface.get(), "ああ"), row.drawn) << row.x << "," << row.y;
        if (!row.drawn) {
            EXPECT_TRUE(blittest::Snap(*surface) == before);
        }
    }
    EXPECT_FALSE(m_renderer.DrawString(nullptr, "あ"));
}

TEST_F(TextRendererTest, CharactersTooLargeForTheWorkBuffersAreRefused)
{
    auto surface = Surface(8888, 800, 600, blittest::AlphaKind::Zero);
    const Pic before = blittest::Snap(*surface);
    // With modes 2 to 4 the largest cell is 156 x 232, with mode 0 it is 316 x 472. The limit is
    // on the size set, so even the half-width 'a' is refused at 157. All cells fit the 800 x 600
    // surface, so a refusal comes from the size and not from the position.
    struct {
        int mode, width, height;
        bool drawn;
    } rows[] = {{4, 200, 200, false}, {2, 157, 100, false}, {3, 156, 232, true}, {4, 100, 233, false},
                {0, 316, 472, true},  {0, 317, 100, false}, {0, 100, 473, false}};
    for (const auto& row : rows) {
        m_renderer.SetSize(row.width, row.height);
        m_renderer.SetMode(row.mode);
        m_renderer.SetPos(0, 0);
        EXPECT_EQ(m_renderer.DrawString(surface.get(), "a"), row.drawn) << row.mode << " " << row.width;
    }
    m_renderer.SetSize(200, 200);
    m_renderer.SetMode(4);
    EXPECT_FALSE(m_renderer.DrawString(surface.get(), "あ"));
}

TEST_F(TextRendererTest, AdvancesAndTheCache)
{
    m_source.SetMask('a', {"#"}, 0, 0);
    m_source.SetMask(0x82A0, {"#"}, 0, 0);
    auto surface = Surface(8888, 120, 40, blittest::AlphaKind::Zero);
    // An odd width shows the rounding: 'a' advances by 21 / 2 = 10 and the full-width character by
    // 21, so the cells start at x = 3, 13 and 34.
    m_renderer.SetSize(21, 20);
    m_renderer.SetMode(0);
    m_renderer.SetPos(3, 5);
    ASSERT_TRUE(m_renderer.DrawString(surface.get(), "aあa"));
    const Pic got = blittest::Snap(*surface);
    // Mask pixel (0, 0) at (4, 4) of the bitmap is target (0, 0) of each cell.
    EXPECT_EQ(got.A(3, 5), 255);
    EXPECT_EQ(got.A(3 + 10, 5), 255);
    EXPECT_EQ(got.A(3 + 10 + 21, 5), 255);
    EXPECT_EQ(m_renderer.GetX(), 3);
    EXPECT_EQ(m_renderer.GetY(), 5);
    // A page draws each glyph once: the second string rasterises nothing.
    const int renders = m_source.GetRenderCount();
    const std::size_t plans = m_renderer.GetPlanCount();
    // Three characters but two plans, as the second 'a' uses the plan of the first.
    EXPECT_EQ(plans, 2u);
    ASSERT_TRUE(m_renderer.DrawString(surface.get(), "あaあ"));
    EXPECT_EQ(m_source.GetRenderCount(), renders);
    EXPECT_EQ(m_renderer.GetPlanCount(), plans);
    // Another height, weight or direction is another glyph.
    m_renderer.SetWeight(10);
    m_renderer.DrawString(surface.get(), "a");
    // The weight set above still holds, so this is a second new glyph; together they account for
    // the two extra renders.
    m_renderer.SetEscapement(270);
    m_renderer.DrawString(surface.get(), "a");
    EXPECT_EQ(m_source.GetRenderCount(), renders + 2);
}

TEST_F(TextRendererTest, DefaultsAndSetters)
{
    EXPECT_STREQ(m_renderer.GetFace(), "ＭＳ ゴシック");
    EXPECT_EQ(m_renderer.GetWidth(), 20);
    EXPECT_EQ(m_renderer.GetWeight(), 400);
    EXPECT_EQ(m_renderer.GetMode(), 0);
    // Colour parts are limited to 0 to 255 one by one: 300 becomes 255 and -4 becomes 0.
    m_renderer.SetColor(300, -4, 7);
    EXPECT_EQ(m_renderer.GetRed(), 255);
    EXPECT_EQ(m_renderer.GetGreen(), 0);
    EXPECT_EQ(m_renderer.GetBlue(), 7);
    m_renderer.SetSize(-3, 9);
    EXPECT_EQ(m_renderer.GetWidth(), 0);
    // Weights are held to 0 to 1000, and 12 already ends at the upper limit.
    m_renderer.SetWeight(12);
    EXPECT_EQ(m_renderer.GetWeight(), 1000);
    m_renderer.SetWeight(-1);
    EXPECT_EQ(m_renderer.GetWeight(), 0);
    m_renderer.SetEscapement(270);
    EXPECT_EQ(m_renderer.GetEscapement(), 2700);
    // Faces are used with at most 31 bytes, never splitting a character.
    m_renderer.SetFace("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱ");
    // The 17 letters take two bytes each. Fifteen make 30 bytes; a sixteenth would need 32, so
    // byte 31 stays unused instead of holding half a letter.
    EXPECT_EQ(std::string(m_renderer.GetFace()), "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ");
    // The face reaches the glyph source as it was set.
    m_renderer.SetFace("@Fake Mincho");
    auto surface = Surface(8888, 80, 40, blittest::AlphaKind::Zero);
    // The width is still 0 from the negative size above, so a usable size has to be set before
    // drawing.
    m_renderer.SetSize(20, 20);
    // Drawing is what makes the renderer ask the source for a glyph, and with it pass on the face.
    m_renderer.DrawString(surface.get(), "x");
    EXPECT_EQ(m_source.GetLastFace(), "@Fake Mincho");
}

} // namespace

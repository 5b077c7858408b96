/*
 * Draws pictures from text recipes, encodes them as bitmap files and loads the result with the
 * engine's own bitmap class. Cook runs a recipe and returns the picture with its kind, or an error
 * text; the recipe tests probe single pixels and alpha values, or compare the error word for word.
 * The header test gives the encoder a picture directly, and the last test joins the whole path
 * over the sample recipes.
 */
#include "engine/graphics/CDIB.h"
#include "tools/picture/BmpWriter.h"
#include "tools/picture/PictureRecipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads four bytes, lowest first. The top byte is made unsigned before its shift, since 24 places
// would push its high bit into the sign of an int.
std::uint32_t U32(const std::vector<std::uint8_t>& f, std::size_t at)
{
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (std::uint32_t(f[at + 3]) << 24);
}

TEST(BmpWriter, HeaderFieldsOfEachKind)
{
    tools::Picture p(5, 3);
    const auto plain = tools::EncodeBmp(p, tools::BmpKind::Rgb24);
    // A row of 5 pixels takes 15 bytes and is padded to 16; the two headers take 14 + 40 = 54
    // bytes.
    EXPECT_EQ(plain.size(), 54u + 16 * 3);
    EXPECT_EQ(U32(plain, 2), plain.size());
    EXPECT_EQ(plain[6], 0);
    EXPECT_EQ(U32(plain, 10), 54u);
    EXPECT_EQ(U32(plain, 18), 5u);
    EXPECT_EQ(U32(plain, 22), 3u);
    EXPECT_EQ(plain[28], 24);
    const auto marked = tools::EncodeBmp(p, tools::BmpKind::Rgb24Alpha);
    // The alpha plane adds one byte for each of the 15 pixels, without row padding. Byte 6, a
    // reserved field of the bitmap header, marks that it is there.
    EXPECT_EQ(marked.size(), 54u + 16 * 3 + 15);
    EXPECT_EQ(marked[6], 1);
    const auto wide = tools::EncodeBmp(p, tools::BmpKind::Rgba32);
    // Four bytes a pixel make rows of 20, which need no padding.
    EXPECT_EQ(wide.size(), 54u + 20 * 3);
    EXPECT_EQ(wide[28], 32);
}

tools::RecipeResult Cook(const std::string& text) { return tools::RunRecipe(text); }

TEST(PictureRecipe, DrawsShapesAndGradients)
{
    // The rectangle runs past the picture and is cut to columns 8 and 9, rows 4 and 5. The
    // gradient paints over the fill, while the alpha lines leave the colours alone.
    const auto r = Cook("# test\n"
                       "picture 10 6\n"
                       "kind 24+alpha\n"
                       "fill #102030\n"
                       "rect 8 4 5 5 #FF0000\n"
                       "gradient 0 0 10 1 horizontal #000000 #FFFFFF\n"
                       "circle 4 3 1 #00FF00\n"
                       "alpha gradient 0 0 1 6 vertical 0 250\n"
                       "alpha circle 4 3 1 255\n");
    ASSERT_TRUE(r.ok) << r.error;
    tools::Picture p = r.picture;
    EXPECT_EQ(r.kind, tools::BmpKind::Rgb24Alpha);
    auto rgb = [&](int x, int y) {
        const std::uint8_t* px = p.Pixel(x, y);
        // Pixels are stored blue, green, red; this brings them into the order of #RRGGBB.
        return (px[2] << 16) | (px[1] << 8) | px[0];
    };
    EXPECT_EQ(rgb(0, 5), 0x102030);
    EXPECT_EQ(rgb(9, 5), 0xFF0000);
    EXPECT_EQ(rgb(7, 5), 0x102030);
    EXPECT_EQ(rgb(0, 0), 0x000000);
    EXPECT_EQ(rgb(9, 0), 0xFFFFFF);
    EXPECT_EQ(rgb(4, 3), 0x00FF00);
    EXPECT_EQ(rgb(5, 3), 0x00FF00);
    // The diagonal neighbour has squared distance 2 from the centre and lies outside radius 1,
    // while (5, 3) at distance 1 still belongs to the circle.
    EXPECT_EQ(rgb(5, 4), 0x102030);
    EXPECT_EQ(p.alpha[0], 0);
    // The plane is indexed y * 10 + x. Row 5 is the last of the six, so the gradient has to reach
    // its end value of 250 exactly.
    EXPECT_EQ(p.alpha[5 * 10], 250);
    EXPECT_EQ(p.alpha[3 * 10 + 4], 255);
}

TEST(PictureRecipe, RadialGradientsFromTheCentre)
{
    const auto r = Cook("picture 9 5\n"
                        "radial 2 2 4 #FFFFFF #000000\n"
                        "alpha radial 0 0 10 0 200\n");
    ASSERT_TRUE(r.ok) << r.error;
    tools::Picture p = r.picture;
    EXPECT_EQ(p.Pixel(2, 2)[0], 255);
    EXPECT_EQ(p.Pixel(4, 2)[1], 128);  // half the radius: (255 * 2 + 2) / 4 rounded
    EXPECT_EQ(p.Pixel(2, 0)[2], 128);
    // Here the distance equals the radius, so the outer colour is reached in full.
    EXPECT_EQ(p.Pixel(6, 2)[0], 0);
    EXPECT_EQ(p.Pixel(8, 4)[0], 0);    // beyond the radius
    EXPECT_EQ(p.alpha[0], 0);
    EXPECT_EQ(p.alpha[4 * 9 + 6], 144);  // distance sqrt(52) = 7.211: 200 * 0.7211
    for (const char* bad : {"picture 4 4\nradial 1 1 0 #000000 #FFFFFF\n", "picture 4 4\nradial 1 1 2 #000000\n",
                            "picture 4 4\nalpha radial 1 1 2 0 256\n"})
        EXPECT_FALSE(Cook(bad).ok) << bad;
}

TEST(PictureRecipe, EllipsesFarAwayAndHugeStayExact)
{
    // A centre far outside the picture with radii near the largest number a
    // recipe takes: the picture lies wholly inside the ellipse.
    const auto r = Cook("picture 6 4\n"
                        "fill #000000\n"
                        "ellipse -99999999 2 999999999 999999999 #FF0000\n");
    ASSERT_TRUE(r.ok) << r.error;
    tools::Picture p = r.picture;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p.Pixel(x, y)[2], 0xFF) << x << "," << y;
}

TEST(PictureRecipe, ErrorsNameTheLine)
{
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"fill #000000\n", "line 1: the picture line must come first"},
        {"picture 0 5\n", "line 1: size out of range 1..4096"},
        {"picture 4 4\nfill #00FF0\n", "line 2: not a colour #RRGGBB: #00FF0"},
        {"picture 4 4\n\nrect 1 2 3 #FFFFFF\n", "line 3: not a number: #FFFFFF"},
        {"picture 4 4\nalpha fill 256\n", "line 2: not an alpha value 0..255: 256"},
        {"picture 4 4\nstar 1 1\n", "line 2: unknown command: star"},
        {"picture 4 4\nkind 16\n", "line 2: kind is 24, 24+alpha or 32"},
        {"# nothing\n", "no picture line"},
    };
    for (const Bad& b : bad) {
        const auto r = Cook(b.text);
        EXPECT_FALSE(r.ok) << b.text;
        EXPECT_EQ(r.error, b.error) << b.text;
    }
}

TEST(PictureRecipe, RepeatsMoveTheirShapesAndNest)
{
    // A 2 x 3 grid of single pixels, and one pixel outside the blocks.
    const auto r = Cook("picture 10 10\n"
                        "repeat 3 0 3\n"
                        "  repeat 2 4 0\n"
                        "    rect 1 1 1 1 #FFFFFF\n"
                        "  end\n"
                        "end\n"
                        "rect 9 9 1 1 #FFFFFF\n");
    ASSERT_TRUE(r.ok) << r.error;
    tools::Picture p = r.picture;
    int lit = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool on = p.Pixel(x, y)[0] == 0xFF;
            const bool expected = (x == 1 || x == 5) && (y == 1 || y == 4 || y == 7);
            lit += on;
            if (!(x == 9 && y == 9)) {
                EXPECT_EQ(on, expected) << x << "," << y;
            }
        }
    // Six grid pixels and the one at (9, 9). The loop leaves that one out of its comparison, so
    // this sum is what proves it lit.
    EXPECT_EQ(lit, 7);
}

TEST(PictureRecipe, DigitsAreDrawnFromSevenBars)
{
    // 5 x 9 box, bars 1 pixel thick: probe the middle of each bar.
    const int probes[7][2] = {{2, 0}, {4, 2}, {4, 6}, {2, 8}, {0, 6}, {0, 2}, {2, 4}};
    // Bit b of an entry says whether the bar at probes[b] is lit: 0x06 for the digit 1 has bits 1
    // and 2 set, the bars at (4, 2) and (4, 6) on the right edge.
    const unsigned bars[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    for (int d = 0; d <= 9; ++d) {
        const auto r = Cook("picture 5 9\ndigit 0 0 5 9 " + std::to_string(d) + " #FFFFFF\n");
        ASSERT_TRUE(r.ok) << r.error;
        tools::Picture p = r.picture;
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(p.Pixel(probes[b][0], probes[b][1])[0] == 0xFF, (bars[d] >> b & 1) != 0) << d << " bar " << b;
    }
    // A repeat left open is reported at its own line, not at the end of the text, and a bad line
    // inside a block at the line where it stands.
    const std::pair<const char*, const char*> bad[] = {
        {"picture 4 4\ndigit 0 0 4 4 10 #FFFFFF\n", "line 2: digit is 0..9"},
        {"picture 4 4\nrepeat 2 1 1\nrect 0 0 1 1 #FFFFFF\n", "line 2: repeat without end"},
        {"picture 4 4\nend\n", "line 2: end without repeat"},
        {"picture 4 4\nrepeat 0 1 1\nend\n", "line 2: repeat count out of range 1..4096"},
        {"picture 4 4\nrepeat 2 1\nend\n", "line 2: repeat needs a count and a step"},
        {"picture 4 4\nrepeat 2 1 1\nstar\nend\n", "line 3: unknown command: star"},
    };
    for (const auto& [text, error] : bad) {
        const auto r = Cook(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.error, error) << text;
    }
}

TEST(PictureRecipe, SamplePicturesLoadIntoDibs)
{
    const std::filesystem::path dir = std::filesystem::path(MORIHA2_SOURCE_DIR) / "sample" / "pictures";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".pic")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto r = Cook(text.str());
        ASSERT_TRUE(r.ok) << entry.path() << ": " << r.error;
        const auto file = tools::EncodeBmp(r.picture, r.kind);
        CDIB dib;
        EXPECT_EQ(dib.LoadBmp(file.data(), 0, file.size()), 0) << entry.path();
        // Both the 24-bit kind with an alpha plane and the 32-bit kind must load with alpha.
        EXPECT_EQ(dib.HasAlpha(), r.kind == tools::BmpKind::Rgb24 ? 0 : 1);
        ++count;
    }
    // Without this the test would pass on a folder that holds no recipe.
    EXPECT_GE(count, 1);
}

}  // namespace

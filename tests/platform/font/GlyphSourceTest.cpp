/*
 * Checks the CP932 table and two glyph sources: one drawing with FreeType, the other making
 * predictable boxes for tests. A GlyphRequest names face, code, height, weight and direction, and
 * Render answers with a mask of bits plus its offset within the character cell. The FreeType tests
 * measure the bounding box of the set bits instead of comparing exact shapes, because the
 * installed font varies. They are skipped when no source can be created.
 */
#include "platform/font/Cp932Table.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/font/FreeTypeGlyphSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::GlyphMask;
using platform::GlyphRequest;

TEST(Cp932Table, ConvertsAsTheCodePageDoes)
{
    // A code above 0xFF is a pair with the lead byte in the high half, so 0x82A0 is the bytes 82
    // A0. Zero as the result means there is no such character.
    const struct {
        std::uint16_t code;
        char32_t cp;
    } rows[] = {
        {0x8160, U'\uFF5E'}, {0x815F, U'\uFF3C'}, {0x817C, U'\uFF0D'}, {0xB1, U'\uFF71'}, {0x5C, U'\\'},
        {0x7E, U'~'},        {0x82A0, U'あ'},     {0x889F, U'亜'},     {0x41, U'A'},     {0x8140, U'\u3000'},
        // Not characters: a lone lead byte, a pair with a bad trail byte, an unassigned pair.
        {0x82, 0},           {0x8220, 0},         {0x85A0, 0},         {0, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::Cp932ToUnicode(row.code), row.cp) << std::hex << row.code;
}

// Gives null when no usable font is found, so callers check it before rendering.
std::unique_ptr<platform::FreeTypeGlyphSource> Source()
{
    return platform::FreeTypeGlyphSource::Create();
}

// The bounding box of the set bits in cell coordinates.
struct Box {
    // The limits start inside out, so the first set bit replaces all four. Right and bottom are
    // one past the last bit. A mask with no bits keeps these values and set stays 0.
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    int set = 0;
};

// Adds the mask's left and top to each position, since a mask covers just part of the cell.
Box BoxOf(const GlyphMask& m)
{
    Box b;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.At(x, y)) {
                b.left = std::min(b.left, m.left + x);
                b.right = std::max(b.right, m.left + x + 1);
                b.top = std::min(b.top, m.top + y);
                b.bottom = std::max(b.bottom, m.top + y + 1);
                ++b.set;
            }
    return b;
}

TEST(FreeTypeGlyphSource, TheAliasComesFirstAndResolvesToAJapaneseFont)
{
    auto source = Source();
    if (!source)
        GTEST_SKIP() << "no Japanese font installed";
    const auto names = source->FaceNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "ＭＳ ゴシック");
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_NE(names[i], names[0]);
        // Names starting with '@' can be requested but are not listed.
        EXPECT_NE(names[i][0], '@');
    }
    GlyphRequest request;
    request.face = "ＭＳ ゴシック";
    request.code = 0x96B6;  // 霧
    request.height = 24;
    const GlyphMask* mask = source->Render(request);
    ASSERT_NE(mask, nullptr);
    const Box box = BoxOf(*mask);
    EXPECT_GT(box.set, 60);
    // Inside the 24 x 24 cell.
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 24);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, 24);
    for (std::uint8_t bit : mask->bits)
        ASSERT_LE(bit, 1);
    // An unknown face draws with the alias's font, and asking again is free.
    const int renders = source->GetRenderCount();
    request.face = "No Such Face";
    const GlyphMask* other = source->Render(request);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->bits, mask->bits);
    request.face = "ＭＳ ゴシック";
    // Compares pointers: the same mask object comes back, still valid after the request in
    // between.
    EXPECT_EQ(source->Render(request), mask);
    EXPECT_EQ(source->GetRenderCount(), renders);
    // Nothing for what is not a character.
    request.code = 0x82;
    EXPECT_EQ(source->Render(request), nullptr);
    request.code = 0x96B6;
    request.height = 0;
    EXPECT_EQ(source->Render(request), nullptr);
}

TEST(FreeTypeGlyphSource, HeavyWeightsAreWider)
{
    auto source = Source();
    if (!source)
        GTEST_SKIP() << "no Japanese font installed";
    GlyphRequest request;
    request.face = "ＭＳ ゴシック";
    request.code = 0x8F63;  // 縦
    request.height = 24;
    const Box normal = BoxOf(*source->Render(request));
    request.weight = 1000;
    const Box heavy = BoxOf(*source->Render(request));
    // Integer arithmetic for more than a tenth extra: 200 normal bits would need at least 221
    // heavy ones.
    EXPECT_GT(heavy.set, normal.set * 11 / 10);
    EXPECT_GE(heavy.right - heavy.left, normal.right - normal.left + 1);
}

TEST(FreeTypeGlyphSource, VerticalFormsAndTurnedHalfWidth)
{
    auto source = Source();
    if (!source)
        GTEST_SKIP() << "no Japanese font installed";
    GlyphRequest request;
    request.face = "@ＭＳ ゴシック";
    request.code = 0x8141;  // 、
    request.height = 48;
    const Box flat = BoxOf(*source->Render(request));
    // Horizontally the comma sits at the lower left of its cell...
    EXPECT_LT(flat.right, 24);
    EXPECT_GT(flat.top, 24);
    // ...its vertical form at the upper right.
    request.vertical = true;
    const Box upright = BoxOf(*source->Render(request));
    EXPECT_GT(upright.left, 24);
    EXPECT_LT(upright.bottom, 24);
    // A kanji keeps its shape upright.
    request.code = 0x96B6;
    request.vertical = false;
    // Copied by value, so the comparison does not rely on the first mask surviving the next
    // Render.
    const GlyphMask flatKanji = *source->Render(request);
    request.vertical = true;
    EXPECT_EQ(source->Render(request)->bits, flatKanji.bits);
    // A half-width letter is turned a quarter clockwise: tall becomes wide,
    // and its top (the ascender side) faces right.
    request.code = 'l';
    request.vertical = false;
    const Box l = BoxOf(*source->Render(request));
    request.vertical = true;
    const Box turned = BoxOf(*source->Render(request));
    // The letter has to be clearly taller than wide, or a missing turn would go unnoticed.
    EXPECT_GT(l.bottom - l.top, 2 * (l.right - l.left));
    EXPECT_EQ(turned.right - turned.left, l.bottom - l.top);
    EXPECT_EQ(turned.bottom - turned.top, l.right - l.left);
    // In a clockwise turn row y becomes column 47 - y, so a top edge at 6 turns into a right edge
    // at 42. The old left edge becomes the top.
    EXPECT_EQ(turned.right, 48 - l.top);
    EXPECT_EQ(turned.top, l.left);
}

TEST(FakeGlyphSource, BoxesAndCustomMasks)
{
    platform::FakeGlyphSource source;
    GlyphRequest request;
    request.code = 0x82A0;
    request.height = 24;
    const GlyphMask* box = source.Render(request);
    ASSERT_NE(box, nullptr);
    // A margin of 3 on each side of 18 columns fills the 24-wide cell.
    EXPECT_EQ(box->left, 3);
    EXPECT_EQ(box->width, 18);
    EXPECT_TRUE(box->At(0, 0));
    EXPECT_FALSE(box->At(8, 8));
    EXPECT_TRUE(box->At(4, 8));
    request.code = 0x82A2;
    // The pattern depends on the code, which lets tests tell characters apart.
    EXPECT_NE(source.Render(request)->bits, box->bits);
    request.code = 'a';
    const GlyphMask* bar = source.Render(request);
    // A single-byte code gives a narrow 6 x 18 bar, and vertical requests swap its sides.
    EXPECT_EQ(bar->width, 6);
    EXPECT_EQ(bar->height, 18);
    request.vertical = true;
    const GlyphMask* turned = source.Render(request);
    EXPECT_EQ(turned->width, 18);
    EXPECT_EQ(turned->height, 6);
    // Four different requests so far: two kana, then 'a' upright and turned.
    EXPECT_EQ(source.GetRenderCount(), 4);
    // '#' is a set bit, and the numbers are the left and top offsets. The request is still
    // vertical, yet the mask comes back as given: a clockwise turn would set (1,0) and clear
    // (1,1).
    source.SetMask('a', {"#.", ".#"}, -1, 2);
    const GlyphMask* custom = source.Render(request);
    EXPECT_EQ(custom->left, -1);
    EXPECT_EQ(custom->top, 2);
    EXPECT_TRUE(custom->At(1, 1));
    EXPECT_FALSE(custom->At(1, 0));
    request.height = 0;
    EXPECT_EQ(source.Render(request), nullptr);
}

} // namespace

/*
 * Checks the blend tables against their formulas for every pair of bytes, then pins single values
 * of the helpers for table, MMX, 16-bit and bilinear blending. The tables are indexed by c * 256 +
 * a, and the Mul and Inv entries of a pair add up to c again. The tables are globals shared by the
 * tests, so building them a second time must leave the same bytes.
 */
#include "engine/pixels/BlendTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int Mul(int c, int a) { return g_BlendMul[c * 256 + a]; }
int Inv(int c, int a) { return g_BlendInv[c * 256 + a]; }

TEST(BlendTables, HoldTheirFormulasForEveryPair)
{
    for (int c = 0; c < 256; ++c) {
        for (int a = 0; a < 256; ++a) {
            ASSERT_EQ(Mul(c, a), c * a / 255) << c << "," << a;
            ASSERT_EQ(g_BlendProd[c * 256 + a], c * a / 255);
            ASSERT_EQ(Mul(c, a), Mul(a, c));
            ASSERT_EQ(Mul(c, a) + Inv(c, a), c) << c << "," << a;
        }
    }
}

TEST(BlendTables, BuildingAgainGivesTheSameValues)
{
    const std::vector<std::uint8_t> before(g_BlendInv, g_BlendInv + 65536);
    BuildBlendTables();
    EXPECT_EQ(before, std::vector<std::uint8_t>(g_BlendInv, g_BlendInv + 65536));
}

TEST(BlendTables, TableBlendStaysInRangeAndIsExactAtTheEnds)
{
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) {
            ASSERT_EQ(blend::Table(s, d, 0), d);
            ASSERT_EQ(blend::Table(s, d, 255), s);
            // No pair exceeds a byte, so a table blend needs no clamp.
            for (int a = 0; a < 256; ++a)
                ASSERT_LE(g_BlendMul[s * 256 + a] + g_BlendInv[d * 256 + a], 255);
        }
}

TEST(BlendTables, Goldens)
{
    EXPECT_EQ(Mul(255, 128), 128);
    EXPECT_EQ(Inv(255, 128), 127);
    EXPECT_EQ(blend::Table(255, 0, 128), 128);
    EXPECT_EQ(blend::Table(0, 255, 128), 127);
    EXPECT_EQ(blend::Table(200, 100, 64), 125);

    EXPECT_EQ(blend::MmxByte(0, 100, 0), 99);
    EXPECT_EQ(blend::MmxByte(200, 0, 255), 199);

    EXPECT_EQ(blend::Weight16(0), 0u);
    EXPECT_EQ(blend::Weight16(1), 2u);
    EXPECT_EQ(blend::Weight16(255), 256u);
    EXPECT_EQ(blend::Word16(0x1234, 0xFFFF, 256, 0xF800, 0x07E0, 0x001F), 0x1234u);
    EXPECT_EQ(blend::Word16(0x1234, 0xABCD, 0, 0xF800, 0x07E0, 0x001F), 0xABCDu);

    EXPECT_EQ(blend::AlphaProduct(255, 255), 256u);
    EXPECT_EQ(blend::AlphaProduct(0, 200), 0u);
    EXPECT_EQ(blend::AlphaProduct(200, 0), 0u);
    EXPECT_EQ(blend::AlphaProduct(128, 128), 65u);

    EXPECT_EQ(blend::Lerp(100, 200, 0), 100);
    EXPECT_EQ(blend::Lerp(100, 200, 255), 200);
    // Between the ends equal inputs lose a 256th: 63488 * 255 >> 8 = 63240. Weights 0 and 255
    // return their input exactly.
    EXPECT_EQ(blend::Lerp(0xF800, 0xF800, 128), 63240);
}

TEST(BlendTables, Bilinear)
{
    std::uint8_t out = 0;
    Bilinear(&out, 0, 0, 17, 200, 90, 3, g_BlendProd);
    EXPECT_EQ(out, 17);
    Bilinear(&out, 77, 201, 255, 255, 255, 255, g_BlendProd);
    EXPECT_EQ(out, 255);
    // The upper row gives 0 + 128 and the lower 127 + 128 = 255, then 128 * 127 / 255 + 255 * 128
    // / 255 = 63 + 128 = 191.
    Bilinear(&out, 128, 128, 0, 255, 255, 255, g_BlendProd);
    EXPECT_EQ(out, 191);
    Bilinear(&out, 255, 255, 1, 2, 3, 44, g_BlendProd);
    EXPECT_EQ(out, 44);
}

}  // namespace

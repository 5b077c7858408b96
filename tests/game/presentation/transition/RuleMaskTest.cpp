// The rule-mask rows on every SIMD level against the formulas, for every
// rule value at every level, rows of odd lengths, and the threshold's
// stickiness over a run of levels.

#include "game/presentation/transition/RuleMask.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/pixels/BlendRows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the mask rows against expected values worked out one byte at a time, on each SIMD level
// the machine has. This function is the reference for the image cross-fade: levels 0 to 255 scale
// the rule byte up from 0, levels 256 to 511 carry it on towards 255, and the mmx flag picks a
// shift by 8 instead of a division by 255. The SIMD level is a setting shared by all row code, so
// the row tests run inside ForEachSimdLevel, which puts the detected level back.
int Formula(int r, int level, bool mmx)
{
    if (level <= 255)
        return mmx ? (r * level) >> 8 : r * level / 255;
    const int l = level - 256;
    return mmx ? (255 * l + r * (256 - l)) >> 8 : r - r * l / 255 + l;
}

// The body is a void lambda, so a failed ASSERT inside it leaves only the body: later levels still
// run and the detected level is still restored.
template <class F>
void ForEachSimdLevel(F&& body)
{
    for (auto level : {pixelrows::SimdLevel::Portable, pixelrows::SimdLevel::Sse2, pixelrows::SimdLevel::Avx2}) {
        if (static_cast<int>(level) > static_cast<int>(pixelrows::DetectedSimdLevel()))
            continue;
        pixelrows::SetSimdLevel(level);
        SCOPED_TRACE("simd " + std::to_string(static_cast<int>(level)));
        body();
    }
    pixelrows::SetSimdLevel(pixelrows::DetectedSimdLevel());
}

// Every rule value, then a tail that no 16-byte group covers.
std::vector<std::uint8_t> AllValues()
{
    // 269 bytes make 16 groups of 16 and a tail of 13, which runs 3, 10, 17 and so on up to 87.
    std::vector<std::uint8_t> rule(256 + 13);
    for (std::size_t i = 0; i < rule.size(); ++i)
        rule[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (int r = 0; r < 256; ++r)
        rule[r] = static_cast<std::uint8_t>(r);
    return rule;
}

TEST(RuleMaskTest, ImageCrossRowsFollowTheFormulas)
{
    const std::vector<std::uint8_t> rule = AllValues();
    ForEachSimdLevel([&] {
        for (bool mmx : {false, true})
            for (int level = 0; level <= 511; ++level) {
                // The filler lets a byte that the row function skipped stand out.
                std::vector<std::uint8_t> mask(rule.size(), 0xCC);
                rulemask::ImageCrossRow(mask.data(), rule.data(), rule.size(), level, mmx);
                for (std::size_t i = 0; i < rule.size(); ++i)
                    ASSERT_EQ(mask[i], Formula(rule[i], level, mmx))
                        << "r " << int(rule[i]) << " level " << level << " mmx " << mmx;
            }
    });
    // Levels 255 and 256 meet without a jump: 128 * 255 / 255 and 128 - 0 + 0 both give 128.
    EXPECT_EQ(rulemask::ImageCrossMask(128, 255, false), 128);
    EXPECT_EQ(rulemask::ImageCrossMask(128, 256, false), 128);
    EXPECT_EQ(rulemask::ImageCrossMask(255, 511, false), 255);
    EXPECT_EQ(rulemask::ImageCrossMask(255, 511, true), 255);
}

TEST(RuleMaskTest, ThresholdRowsAreStickyOnBothEdges)
{
    std::mt19937 rng(11);
    std::vector<std::uint8_t> rule(1000 + 5);
    for (auto& r : rule)
        r = static_cast<std::uint8_t>(rng());
    ForEachSimdLevel([&] {
        for (int edge : {0, 1}) {
            // Neither row is cleared between levels, so each call works on what the earlier levels
            // left behind.
            std::vector<std::uint8_t> mask(rule.size(), 0), want(rule.size(), 0);
            for (int level = 0; level <= 255; level += 1 + static_cast<int>(rng() % 7)) {
                rulemask::BlindRow(mask.data(), rule.data(), rule.size(), level, edge);
                for (std::size_t i = 0; i < rule.size(); ++i) {
                    const int v = rule[i] + level;
                    // Edge 1 ramps over the sums 236 to 255: 240 gives 46 + 11 * 4 = 90, and 255
                    // gives 46 + 209 = 255, which meets the full value.
                    if (edge == 0 ? v >= 255 : v > 255)
                        want[i] = 255;
                    else if (edge == 1 && v >= 236)
                        want[i] = static_cast<std::uint8_t>(46 + 11 * (v - 236));
                }
                ASSERT_EQ(mask, want) << "edge " << edge << " level " << level;
            }
        }
    });
    EXPECT_EQ(rulemask::BlindEdgeValue(240, 1), 90);
    EXPECT_EQ(rulemask::BlindEdgeValue(255, 1), 255);
    EXPECT_EQ(rulemask::BlindEdgeValue(235, 1), 0);
    EXPECT_EQ(rulemask::BlindEdgeValue(254, 0), 0);
    EXPECT_EQ(rulemask::BlindEdgeValue(255, 0), 255);
}

TEST(RuleMaskTest, RuleBytesAreTheScreensSize)
{
    CAlphaPlane same, small, large;
    same.Create(6, 4);
    small.Create(3, 2);
    large.Create(9, 7);
    // Values start at 1, so a plane byte cannot be mistaken for the 0 expected outside a smaller
    // plane.
    for (CAlphaPlane* p : {&same, &small, &large})
        for (int y = 0; y < p->GetHeight(); ++y)
            for (int x = 0; x < p->GetWidth(); ++x)
                p->GetLine(y)[x] = static_cast<std::uint8_t>(1 + x + 10 * y);
    for (CAlphaPlane* p : {&same, &small, &large}) {
        rulemask::RuleBytes bytes;
        bytes.Assign(p, 6, 4);
        ASSERT_EQ(bytes.Size(), 24u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // The plane is cropped or padded from its top left corner, not scaled, and the
                // result has rows of exactly 6 bytes.
                const int want = x < p->GetWidth() && y < p->GetHeight() ? 1 + x + 10 * y : 0;
                EXPECT_EQ(bytes.Data()[y * 6 + x], want) << x << "," << y << " of " << p->GetWidth();
            }
    }
    rulemask::RuleBytes none;
    none.Assign(nullptr, 2, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(none.Data(), none.Data() + 4), std::vector<std::uint8_t>(4, 0));
}

}  // namespace

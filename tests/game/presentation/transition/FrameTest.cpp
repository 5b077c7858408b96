// Frames of the fading transitions at fixed levels, against pictures built
// from the formulas: the level from the duration, the masks from the rule
// and gradient formulas (both formula paths), on every pixel format. The
// blends themselves are the engine's pixel routines, tested on their own;
// with black turning into white on the table path a pixel's blue byte is
// its mask, which pins the masks to the exact values.

#include "tests/game/presentation/transition/TransitionKit.h"

#include <vector>

using namespace transitiontest;

namespace {

// The mask formulas, as written.
int RefImageCross(int r, int level, bool mmx)
{
    if (level <= 255)
        return mmx ? (r * level) >> 8 : r * level / 255;
    const int l = level - 256;
    return mmx ? (255 * l + r * (256 - l)) >> 8 : r - r * l / 255 + l;
}

int RefBlindEdge(int v, int edge, int current)
{
    if (edge == 0)
        return v >= 255 ? 255 : current;
    if (v > 255)
        return 255;
    if (v >= 236)
        return 46 + 11 * (v - 236);
    return current;
}

// Rule value at (x, y): 0 where the picture does not reach.
int RuleAt(const CAlphaPlane& rule, int x, int y)
{
    return x < rule.GetWidth() && y < rule.GetHeight() ? rule.GetLine(y)[x] : 0;
}

std::unique_ptr<CDirectDrawSurface> Masked(CDirectDrawSurface& a, CDirectDrawSurface& b,
                                           const std::vector<std::uint8_t>& mask)
{
    auto s = Copy(a);
    EXPECT_EQ(s->MaskBlend(&a, &b, mask.data(), mask.size()), 0);
    return s;
}

void ExpectFrame(CDirectDrawSurface& got, CDirectDrawSurface& want)
{
    std::string where;
    EXPECT_TRUE(SamePixels(got, want, &where)) << where;
}

void BlackToWhite(Kit& kit)
{
    kit.oldPic->Fill(0, 0, 0);
    kit.newPic->Fill(255, 255, 255);
}

class FrameTest : public TransitionTest {};

TEST_F(FrameTest, CrossFadeAtFixedLevels)
{
    for (int code : blittest::kCodes) {
        SCOPED_TRACE(code);
        blittest::ForEachPath([&](bool) {
            Kit kit(32, 24, code);
            kit.Start(Kind::Cross, 1000, owner);  // step 3, factor 1
            std::uint32_t t = 0;
            for (int level : {1, 40, 128, 254}) {
                clock.Advance(3 * level - t);
                t = 3 * level;
                Frame();
                auto want = Copy(*kit.oldPic);
                want->BlendBlt(nullptr, kit.oldPic.get(), 0, 0, 32, 24, kit.newPic.get(), 0, 0, level);
                ExpectFrame(*kit.dst, *want);
            }
        });
    }
    // The level itself, and a rectangle that leaves the rest alone.
    CDIB::SetMmxOverride(0);
    Kit kit;
    BlackToWhite(kit);
    const RECT rect{4, 3, 20, 15};
    kit.set.cross.Start(500, kit.dst.get(), kit.oldPic.get(), kit.newPic.get(), &rect, &owner, owner.Callback());
    clock.Advance(77);
    Frame();
    EXPECT_EQ(Blue(*kit.dst, 4, 3), 77);
    EXPECT_EQ(Blue(*kit.dst, 19, 14), 77);
    EXPECT_EQ(Blue(*kit.dst, 3, 3), 3);
    EXPECT_EQ(Blue(*kit.dst, 20, 14), 3);
    CDIB::SetMmxOverride(-1);
}

TEST_F(FrameTest, NoiseBlendsThroughFreshNoise)
{
    for (int code : {8888, 565, 888}) {
        SCOPED_TRACE(code);
        Kit kit(32, 24, code);
        kit.Start(Kind::Noise, 1000, owner);  // halves of 500 ms: step 1, factor 1
        clock.Advance(60);
        Frame();
        auto firstNoise = Copy(*kit.work);
        auto want = Copy(*kit.oldPic);
        want->BlendBlt(nullptr, kit.oldPic.get(), 0, 0, 32, 24, kit.work.get(), 0, 0, 60);
        ExpectFrame(*kit.dst, *want);
        clock.Advance(1);
        Frame();
        EXPECT_FALSE(SamePixels(*kit.work, *firstNoise));
        // Level 255 turns to the second half, which starts from level 0.
        clock.Advance(255 - 61);
        Frame();
        EXPECT_EQ(kit.set.noise.GetPhase(), 1);
        ExpectFrame(*kit.dst, *kit.work);
        clock.Advance(100);
        Frame();
        want = Copy(*kit.work);
        want->BlendBlt(nullptr, kit.work.get(), 0, 0, 32, 24, kit.newPic.get(), 0, 0, 100);
        ExpectFrame(*kit.dst, *want);
        EXPECT_EQ(owner.calls, 0);
    }
}

TEST_F(FrameTest, RuleCrossFadeAtFixedLevels)
{
    for (int code : blittest::kCodes) {
        SCOPED_TRACE(code);
        blittest::ForEachPath([&](bool mmx) {
            Kit kit(32, 24, code);
            kit.Start(Kind::ImageCross, 1000, owner);  // step 1, factor 1
            std::uint32_t t = 0;
            for (int level : {1, 100, 255, 256, 300, 510}) {
                clock.Advance(level - t);
                t = level;
                Frame();
                std::vector<std::uint8_t> mask(32 * 24);
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 32; ++x)
                        mask[y * 32 + x] = static_cast<std::uint8_t>(RefImageCross(RuleAt(kit.rule, x, y), level, mmx));
                ExpectFrame(*kit.dst, *Masked(*kit.oldPic, *kit.newPic, mask));
            }
        });
    }
    EXPECT_EQ(RefImageCross(128, 255, false), 128);
    EXPECT_EQ(RefImageCross(128, 256, false), 128);
    EXPECT_EQ(RefImageCross(255, 511, false), 255);
    // The MMX path stops one short of white; the finish copies the new picture.
    EXPECT_EQ(RefImageCross(0, 510, true), 253);
    // Black into white on the table path: the blue byte is the mask.
    CDIB::SetMmxOverride(0);
    Kit kit;
    BlackToWhite(kit);
    kit.rule.GetLine(0)[0] = 128;
    kit.rule.GetLine(0)[1] = 200;
    kit.Start(Kind::ImageCross, 500, owner);
    clock.Advance(300);
    Frame();
    EXPECT_EQ(Blue(*kit.dst, 0, 0), 128 - 128 * 44 / 255 + 44);
    EXPECT_EQ(Blue(*kit.dst, 1, 0), 200 - 200 * 44 / 255 + 44);
    CDIB::SetMmxOverride(-1);
}

TEST_F(FrameTest, ThresholdBothEdges)
{
    for (int edge : {0, 1}) {
        for (int code : blittest::kCodes) {
            SCOPED_TRACE("edge " + std::to_string(edge) + " format " + std::to_string(code));
            Kit kit(32, 24, code);
            kit.Start(edge ? Kind::ImageBlindSoft : Kind::ImageBlindHard, 255, owner);  // step 1, factor 1
            std::vector<std::uint8_t> mask(32 * 24, 0);
            std::uint32_t t = 0;
            for (int level : {10, 40, 55, 130, 200, 254}) {
                clock.Advance(level - t);
                t = level;
                Frame();
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 32; ++x) {
                        std::uint8_t& m = mask[y * 32 + x];
                        m = static_cast<std::uint8_t>(RefBlindEdge(RuleAt(kit.rule, x, y) + level, edge, m));
                    }
                EXPECT_EQ(kit.set.imageBlind.GetMask(), mask);
                ExpectFrame(*kit.dst, *Masked(*kit.oldPic, *kit.newPic, mask));
            }
        }
    }
    // r = 200: a soft mask of 90 at level 40, 255 at level 55; the hard
    // edge switches at 55.
    for (int edge : {0, 1}) {
        Kit kit;
        kit.rule.GetLine(0)[0] = 200;
        kit.Start(edge ? Kind::ImageBlindSoft : Kind::ImageBlindHard, 255, owner);
        clock.Advance(40);
        Frame();
        EXPECT_EQ(kit.set.imageBlind.GetMask()[0], edge ? 90 : 0);
        clock.Advance(14);
        Frame();
        EXPECT_EQ(kit.set.imageBlind.GetMask()[0], edge ? 244 : 0);
        clock.Advance(1);
        Frame();
        EXPECT_EQ(kit.set.imageBlind.GetMask()[0], 255);
        Click();
        Frame();
    }
}

// The gradient's mask at level p, pixel by pixel from the placement table.
std::vector<std::uint8_t> RefSweep(const CAlphaPlane& gradient, int w, int h, int direction, int p)
{
    const bool horizontal = direction == 0 || direction == 2;
    const int length = horizontal ? w : h;
    const int c = direction < 2 ? 8 * p - length : length - 8 * p;
    const int uncovered = direction < 2 ? (c < 0 ? 0 : 255) : (c < 0 ? 255 : 0);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = (horizontal ? x : y) - c;
            int v = uncovered;
            if (g >= 0 && g < length)
                v = horizontal ? RuleAt(gradient, g, y) : RuleAt(gradient, x, g);
            mask[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v);
        }
    return mask;
}

TEST_F(FrameTest, SweepEachDirection)
{
    for (int direction = 0; direction < 4; ++direction) {
        for (int code : blittest::kCodes) {
            SCOPED_TRACE("direction " + std::to_string(direction) + " format " + std::to_string(code));
            Kit kit(32, 24, code);
            const std::uint32_t sweep = direction % 2 == 0 ? 12 : 9;
            kit.Start(static_cast<Kind>(static_cast<int>(Kind::DirectionLeft) + direction), sweep, owner);
            ASSERT_EQ(kit.set.imageCrossDirection.GetSweepLength(), sweep);
            std::uint32_t t = 0;
            for (int p : {1, 2, 3, 4, 5, 6, 8, 11}) {
                if (p >= static_cast<int>(sweep))
                    break;
                clock.Advance(p - t);
                t = p;
                Frame();
                const auto mask = RefSweep(kit.rule, 32, 24, direction, p);
                const CAlphaPlane* got = kit.set.imageCrossDirection.GetMask();
                ASSERT_NE(got, nullptr);
                EXPECT_TRUE(std::equal(mask.begin(), mask.end(), got->GetBits())) << "p " << p;
                ExpectFrame(*kit.dst, *Masked(*kit.oldPic, *kit.newPic, mask));
            }
        }
    }
    // On an 800-pixel screen: at p = 50 the gradient covers x = -400..399
    // and x = 400..799 is filled with 0; at p = 100 it covers the screen.
    CAlphaPlane gradient, mask;
    gradient.Create(800, 2);
    mask.Create(800, 2);
    for (int x = 0; x < 800; ++x)
        gradient.GetLine(0)[x] = gradient.GetLine(1)[x] = static_cast<std::uint8_t>(255 - x * 255 / 799);
    mask.Fill(77);
    CUpdateImageCross_Direction::BuildMask(mask, &gradient, 0, 50);
    EXPECT_EQ(mask.GetLine(0)[0], gradient.GetLine(0)[400]);
    EXPECT_EQ(mask.GetLine(1)[399], gradient.GetLine(0)[799]);
    EXPECT_EQ(mask.GetLine(0)[400], 0);
    EXPECT_EQ(mask.GetLine(1)[799], 0);
    CUpdateImageCross_Direction::BuildMask(mask, &gradient, 0, 100);
    EXPECT_TRUE(std::equal(mask.GetBits(), mask.GetBits() + 1600, gradient.GetBits()));
    // From the right the screen left of the gradient is still old.
    CUpdateImageCross_Direction::BuildMask(mask, &gradient, 2, 50);
    EXPECT_EQ(mask.GetLine(0)[399], 0);
    EXPECT_EQ(mask.GetLine(0)[400], gradient.GetLine(0)[0]);
}

// Rule and gradient pictures smaller than the screen read as 0 outside
// (under the sanitizers, also never past their bytes).
TEST_F(FrameTest, RulePicturesSmallerThanTheScreen)
{
    std::mt19937 rng(3);
    for (auto [rw, rh] : {std::pair{5, 3}, std::pair{40, 2}, std::pair{1, 30}}) {
        SCOPED_TRACE(std::to_string(rw) + "x" + std::to_string(rh));
        Kit kit;
        CAlphaPlane small;
        small.Create(rw, rh);
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                small.GetLine(y)[x] = static_cast<std::uint8_t>(rng());
        CDirectDrawSurface *d = kit.dst.get(), *o = kit.oldPic.get(), *n = kit.newPic.get();
        const bool mmx = g_bMmx != 0;

        kit.set.imageCross.Start(1000, &small, d, o, n, &owner, owner.Callback());
        clock.Advance(200);
        Frame();
        std::vector<std::uint8_t> mask(32 * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                mask[y * 32 + x] = static_cast<std::uint8_t>(RefImageCross(RuleAt(small, x, y), 200, mmx));
        ExpectFrame(*d, *Masked(*o, *n, mask));
        Click();
        Frame();

        kit.set.imageBlind.Start(255, &small, d, o, n, 1, &owner, owner.Callback());
        clock.Advance(240);
        Frame();
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                mask[y * 32 + x] = static_cast<std::uint8_t>(RefBlindEdge(RuleAt(small, x, y) + 240, 1, 0));
        EXPECT_EQ(kit.set.imageBlind.GetMask(), mask);
        Click();
        Frame();

        for (int direction = 0; direction < 4; ++direction) {
            kit.set.imageCrossDirection.Start(12, &small, d, o, n, direction, &owner, owner.Callback());
            clock.Advance(3);
            Frame();
            const auto want = RefSweep(small, 32, 24, direction, 3);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), kit.set.imageCrossDirection.GetMask()->GetBits()))
                << "direction " << direction;
            Click();
            Frame();
        }
    }
}

}  // namespace

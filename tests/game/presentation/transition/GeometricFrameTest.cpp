// Frames of the geometric transitions against pictures built from their
// formulas: which columns of which blind strip show the new picture, the
// circle's block masks from the effect tables and the ramp, the pattern's
// tiles, and the ripple's block moves from its own sine, displacement and
// radial formulas.

#include "tests/game/presentation/transition/TransitionKit.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace transitiontest;

namespace {

void ExpectFrame(CDirectDrawSurface& got, CDirectDrawSurface& want)
{
    std::string where;
    EXPECT_TRUE(SamePixels(got, want, &where)) << where;
}

class GeometricFrameTest : public TransitionTest {};

// After every level up to p has been drawn, strip s (16 columns) is at
// stage p - s: columns 0..stage show the new picture (reveal), or the
// whole strip shows the blend at 15 + 16 x stage (blend mode).
TEST_F(GeometricFrameTest, BlindsRevealAndBlend)
{
    for (int code : blittest::kCodes) {
        for (int blend : {0, 1}) {
            for (int direction : {0, 1}) {
                SCOPED_TRACE("format " + std::to_string(code) + " blend " + std::to_string(blend) + " direction " +
                             std::to_string(direction));
                const int w = direction == 0 ? 64 : 8, h = direction == 0 ? 8 : 64;
                Kit kit(w, h, code);
                // S = (64 + 256) / 16 = 20 strips' levels; step 10, factor 1.
                kit.set.blind.Start(200, direction, blend, kit.dst.get(), kit.oldPic.get(), kit.newPic.get(),
                                    kit.work.get(), &owner, owner.Callback());
                ASSERT_EQ(kit.set.blind.GetStripCount(), 20u);
                std::uint32_t t = 0;
                // 2 to 6 and 6 to 19 jump over levels, which must be drawn too.
                for (int p : {1, 2, 6, 19}) {
                    clock.Advance(10 * p - t);
                    t = 10 * p;
                    Frame();
                    EXPECT_EQ(kit.set.blind.GetLastLevel(), static_cast<std::uint32_t>(p));
                    auto want = Copy(*kit.oldPic);
                    for (int s = 0; s < 4; ++s) {
                        const int stage = std::min(p - s, 15);
                        if (stage < 0)
                            continue;
                        const int pos = 16 * s;
                        if (blend) {
                            if (direction == 0)
                                want->BlendBlt(nullptr, kit.oldPic.get(), pos, 0, 16, h, kit.newPic.get(), pos, 0,
                                               15 + 16 * stage);
                            else
                                want->BlendBlt(nullptr, kit.oldPic.get(), 0, pos, w, 16, kit.newPic.get(), 0, pos,
                                               15 + 16 * stage);
                        } else if (direction == 0) {
                            want->Blt(pos, 0, stage + 1, h, kit.newPic.get(), pos, 0, 0);
                        } else {
                            want->Blt(0, pos, w, stage + 1, kit.newPic.get(), 0, pos, 0);
                        }
                    }
                    ExpectFrame(*kit.dst, *want);
                }
                clock.Advance(10);
                Frame();
                EXPECT_EQ(owner.calls, 1);
                ExpectFrame(*kit.dst, *kit.newPic);
                owner.calls = 0;
            }
        }
    }
}

TEST_F(GeometricFrameTest, BlindsOnTheFullWidth)
{
    // W = 800, 1000 ms: at level 5 strip 5 shows 1 column, strip 0 six.
    CDIB::SetMmxOverride(0);
    Kit kit(800, 4);
    kit.oldPic->Fill(0, 0, 0);
    kit.newPic->Fill(255, 255, 255);
    kit.Start(Kind::BlindColumns, 1000, owner);
    clock.Advance(75);
    Frame();
    auto columnsNew = [&](int strip) {
        int n = 0;
        for (int x = 16 * strip; x < 16 * strip + 16; ++x)
            n += Blue(*kit.dst, x, 0) == 255;
        return n;
    };
    EXPECT_EQ(columnsNew(5), 1);
    EXPECT_EQ(columnsNew(0), 6);
    EXPECT_EQ(columnsNew(6), 0);
    CDIB::SetMmxOverride(-1);
}

// The circle's mask: per 4x4 block the table at the block's corner plus
// the progress, limited to 1023, through the ramp (0 below 512, then
// (d - 512) >> 1).
std::vector<std::uint8_t> RefCircle(const CFxTables& fx, int w, int h, int mode, int p)
{
    const std::int16_t* table = mode == 0 ? fx.GetIrisTable() : fx.GetAngleTable();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = std::min(table[(y & ~3) * w + (x & ~3)] + p, 1023);
            if (mode == 1 && d < 1)
                d = 0;
            mask[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(d < 512 ? 0 : (d - 512) >> 1);
        }
    return mask;
}

TEST_F(GeometricFrameTest, IrisAndSweep)
{
    // 30 x 22: the last blocks are cut at the edges.
    for (int code : blittest::kCodes) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE("format " + std::to_string(code) + " mode " + std::to_string(mode));
            Kit kit(30, 22, code);
            kit.Start(mode ? Kind::Sweep : Kind::Iris, 1024, owner);
            std::uint32_t t = 0;
            for (std::uint32_t e : {0u, 100u, 300u, 700u, 1200u, 1400u}) {
                if (mode == 0 && e >= 1023)
                    break;
                clock.Advance(e - t);
                t = e;
                Frame();
                const int p = mode == 0 ? static_cast<int>(e) : static_cast<int>(e) - 512;
                const auto mask = RefCircle(kit.tables, 30, 22, mode, p);
                EXPECT_EQ(kit.set.circle.GetMask(), mask) << "e " << e;
                auto want = Copy(*kit.oldPic);
                want->MaskBlend(kit.oldPic.get(), kit.newPic.get(), mask.data(), mask.size());
                ExpectFrame(*kit.dst, *want);
            }
            EXPECT_EQ(owner.calls, 0);
            clock.Advance((mode ? 1536u : 1024u) - t);
            Frame();
            EXPECT_EQ(owner.calls, 1);
            EXPECT_EQ(kit.set.circle.GetMask(), std::vector<std::uint8_t>(30 * 22, 255));
            owner.calls = 0;
        }
    }
    // Near the centre the iris table is 861: at progress 0 that pixel
    // already shows (861 - 512) >> 1 = 174 of the new picture.
    CDIB::SetMmxOverride(0);
    Kit kit(32, 24);
    kit.oldPic->Fill(0, 0, 0);
    kit.newPic->Fill(255, 255, 255);
    ASSERT_EQ(kit.tables.GetIrisTable()[12 * 32 + 16], 861);
    kit.Start(Kind::Iris, 1000, owner);
    Frame();
    EXPECT_EQ(Blue(*kit.dst, 16, 12), 174);
    EXPECT_EQ(Blue(*kit.dst, 19, 15), 174);
    EXPECT_EQ(Blue(*kit.dst, 0, 0), 0);
    CDIB::SetMmxOverride(-1);
}

TEST_F(GeometricFrameTest, PatternTilesCutAtTheEdges)
{
    for (int code : blittest::kCodes) {
        SCOPED_TRACE(code);
        std::mt19937 rng(5);
        Kit kit(30, 20, code);
        // 4 frames of 8 x 6.
        auto strip = blittest::MakeSurface(code, 32, 6, rng);
        kit.set.pattern.Start(400, 4, 8, 6, kit.dst.get(), kit.newPic.get(), strip.get(), &owner, owner.Callback());
        // 30 / 8 = 3.75 gives 4 columns, the last 6 wide; 20 / 6 = 3.33 gives
        // 3 rows, so rows 18 and 19 keep the new picture of the first step.
        EXPECT_EQ(kit.set.pattern.GetColumns(), 4);
        EXPECT_EQ(kit.set.pattern.GetRows(), 3);
        Frame();
        ExpectFrame(*kit.dst, *kit.newPic);
        std::uint32_t t = 0;
        for (int f : {1, 2}) {
            clock.Advance(100 * f - t);
            t = 100 * f;
            Frame();
            // Tiles of 8 x 6 from (0, 0); the fourth column cut to 6.
            auto want = Copy(*kit.newPic);
            for (int y = 0; y < 18; y += 6)
                for (int x = 0; x < 30; x += 8)
                    want->Blt(x, y, std::min(8, 30 - x), 6, strip.get(), 8 * f, 0, 2);
            ExpectFrame(*kit.dst, *want);
        }
        Click();
        Frame();
    }
    Kit wide(800, 8);
    wide.set.pattern.Start(400, 2, 300, 8, wide.dst.get(), wide.newPic.get(), wide.strip.get(), &owner,
                           owner.Callback());
    EXPECT_EQ(wide.set.pattern.GetColumns(), 3);
    // A strip narrower than its frames: the missing frames draw nothing
    // over the new picture.
    Kit kit;
    kit.set.pattern.Start(100, 10, kTile, kTile, kit.dst.get(), kit.newPic.get(), kit.strip.get(), &owner,
                          owner.Callback());
    const int before = owner.calls;
    clock.Advance(90);
    Frame();
    EXPECT_EQ(owner.calls, before + 1);
    ExpectFrame(*kit.dst, *kit.newPic);
}

// The ripple's tables, from their definitions.
int RefSine(int i) { return static_cast<int>(std::floor((std::sin(i * 2 * std::numbers::pi / 1024) + 1) * 127)); }

TEST_F(GeometricFrameTest, WaterTables)
{
    EXPECT_EQ(CUpdateWater::Sine(0), 127);
    EXPECT_EQ(CUpdateWater::Sine(256), 254);
    EXPECT_EQ(CUpdateWater::Sine(768), 0);
    EXPECT_EQ(CUpdateWater::Displacement(255, 254), 126);
    EXPECT_EQ(CUpdateWater::Displacement(0, 254), -127);
    EXPECT_EQ(CUpdateWater::Displacement(100, 10), -1);
    EXPECT_EQ(CUpdateWater::Radial(0, 0, 800, 600), 8000);
    EXPECT_EQ(CUpdateWater::Radial(400, 300, 800, 600), 0);
    EXPECT_EQ(CUpdateWater::Amplitude(127), 254);
    EXPECT_EQ(CUpdateWater::Amplitude(128), 254);
    EXPECT_EQ(CUpdateWater::Amplitude(255), 0);
    EXPECT_EQ(CUpdateWater::Phase(11), -1);
    EXPECT_EQ(CUpdateWater::Phase(2805), -280);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(CUpdateWater::Sine(i), RefSine(i)) << i;
}

TEST_F(GeometricFrameTest, WaterFrames)
{
    for (int code : blittest::kCodes) {
        for (auto [w, h] : {std::pair{30, 20}, std::pair{31, 21}}) {
            SCOPED_TRACE("format " + std::to_string(code) + " " + std::to_string(w) + "x" + std::to_string(h));
            Kit kit(w, h, code);
            kit.Start(Kind::Water, 3000, owner);  // step 11, factor 1
            std::uint32_t t = 0;
            for (int a : {1, 64, 127, 128, 200}) {
                auto before = Copy(*kit.dst);
                clock.Advance(11 * a - t + 5);
                t = 11 * a + 5;
                Frame();
                auto work = Copy(*kit.oldPic);
                work->BlendBlt(nullptr, kit.oldPic.get(), 0, 0, w, h, kit.newPic.get(), 0, 0, a);
                ExpectFrame(*kit.work, *work);
                // Whole 2x2 blocks only: an odd last row or column keeps
                // what the screen showed.
                const int m = a < 128 ? 2 * a : 2 * (255 - a);
                const int phase = static_cast<int>(-0.1 * t);
                const int bpp = blittest::Bpp(code);
                blittest::Pic src = blittest::Snap(*work);
                auto& want = before;
                std::uint8_t* bits = want->Lock();
                for (int y = 0; y + 1 < h; y += 2)
                    for (int x = 0; x + 1 < w; x += 2) {
                        const double dx = x - w / 2, dy = y - h / 2;
                        const int radial = 32 * static_cast<int>(std::floor(std::sqrt(dx * dx + dy * dy) / 2));
                        const int s = RefSine((radial + phase) & 1023);
                        const int sx = std::clamp(x + m * (s - 128) / 255, 0, w - 2);
                        for (int j = 0; j < 2; ++j)
                            std::copy_n(src.At(sx, y + j), 2 * bpp, bits + (y + j) * want->GetPitch() + x * bpp);
                    }
                want->Unlock();
                ExpectFrame(*kit.dst, *want);
            }
            Click();
            Frame();
        }
    }
}

}  // namespace

// The weather effects: their limits and formulas as tables, and whole
// frames against frames drawn here from the particle records with the same
// pixel routines, under a seeded generator.
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"
#include "game/presentation/weather/CRadianTable.h"
#include "game/presentation/weather/WeatherDepth.h"
#include "game/presentation/weather/WeatherStart.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/util/StdRandom.h"
#include "platform/display/PixelFormat.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestHost = testsupport::TestTaskHost;

// The comparisons of whole frames run once per format, from four bytes per pixel down to two, as
// each has its own pixel layout.
constexpr int kFormats[] = {platform::kPixelFormat8888, platform::kPixelFormat888, platform::kPixelFormat565,
                            platform::kPixelFormat555};

// Returns void because ASSERT_EQ needs that. A failed Create leaves this helper but not the
// calling test, which goes on after recording the failure.
void MakeSurface(CDirectDrawSurface& s, int w, int h, int code, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ASSERT_EQ(s.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    s.Fill(r, g, b);
}

// Copies the visible bytes row by row and drops the padding up to the pitch, so surfaces with
// different pitches can be compared. The result is tightly packed: pixel (x, y) starts at (y *
// width + x) * bytes per pixel.
std::vector<std::uint8_t> Bytes(CDirectDrawSurface& s)
{
    std::vector<std::uint8_t> out;
    const std::uint8_t* p = s.Lock();
    const int rowBytes = s.GetWidth() * platform::BytesPerPixel(s.GetPixelFormat());
    for (int y = 0; y < s.GetHeight(); ++y)
        out.insert(out.end(), p + y * s.GetPitch(), p + y * s.GetPitch() + rowBytes);
    s.Unlock();
    return out;
}

bool SameSurface(CDirectDrawSurface& a, CDirectDrawSurface& b) { return Bytes(a) == Bytes(b); }

// Counts bytes that differ, not pixels, so one pixel can add as many as its format has bytes. Both
// surfaces must have the same size and format, since the second is indexed by the length of the
// first.
int Changed(CDirectDrawSurface& s, CDirectDrawSurface& background)
{
    const auto a = Bytes(s), b = Bytes(background);
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// ---- tables -------------------------------------------------------------

TEST(RadianTable, PiIsThreePointOneFourAndAnglesWrap)
{
    CRadianTable t;
    EXPECT_DOUBLE_EQ(t.Get(90), 90 * 3.14 / 180);
    struct Case {
        int angle, same;
    };
    // 725 - 720 is 5 and -725 + 1080 is 355. The results are compared exactly, so a wrapped angle
    // has to give the very same numbers as its plain one, not just close ones.
    for (const Case c : {Case{-10, 350}, Case{725, 5}, Case{-360, 0}, Case{-725, 355}, Case{359, 359}}) {
        double x1, y1, x2, y2;
        t.Polar(c.angle, 2.0, x1, y1);
        t.Polar(c.same, 2.0, x2, y2);
        EXPECT_EQ(x1, x2) << c.angle;
        EXPECT_EQ(y1, y2) << c.angle;
    }
    double x, y;
    // Polar puts the sine in x and the cosine in y, so angle 0 points down the screen and 90 to
    // the right. With 3.14 for pi, 90 degrees is 1.57, and y keeps a small remainder instead of 0.
    t.Polar(90, 1.0, x, y);
    EXPECT_NEAR(x, std::sin(1.57), 1e-12);
    EXPECT_NEAR(y, std::cos(1.57), 1e-12);
    t.Polar(0, 3.0, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 3.0);
}

TEST(WeatherLimits, CountsAndSpreads)
{
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    // Counts are kept within 0 to 1999 and spreads within 1 to 360, the same for all three
    // effects. A spread of 0 or below becomes 1, so it is at least one degree wide.
    const std::pair<int, int> counts[] = {{2000, 1999}, {-3, 0}, {1999, 1999}, {5, 5}};
    const std::pair<int, int> spreads[] = {{0, 1}, {400, 360}, {-7, 1}, {90, 90}};
    for (const auto& [in, kept] : counts) {
        rain.SetNum(in);
        snow.SetNum(in);
        leaf.SetNum(in);
        EXPECT_EQ(rain.GetNum(), kept);
        EXPECT_EQ(snow.GetNum(), kept);
        EXPECT_EQ(leaf.GetNum(), kept);
    }
    for (const auto& [in, kept] : spreads) {
        rain.SetSpread(in);
        snow.SetSpread(in);
        leaf.SetSpread(in);
        EXPECT_EQ(rain.GetSpread(), kept);
        EXPECT_EQ(snow.GetSpread(), kept);
        EXPECT_EQ(leaf.GetSpread(), kept);
    }
    // SetParam applies the limits too: the spread of 0 becomes 1 and the strength of 500 becomes
    // 100.
    rain.SetParam(5, 0, 3, 0, 500);
    EXPECT_EQ(rain.GetStrength(), 100);
    EXPECT_EQ(rain.GetSpread(), 1);
    // The last three arguments are out of range: size factor 0 is raised to 1, draw factor 200 and
    // growth 150 are lowered to 100.
    snow.SetParam(5, 0, 1.5, 5, 0, 200, 150.0);
    EXPECT_EQ(snow.GetSizeFactor(), 1);
    EXPECT_EQ(snow.GetDrawFactor(), 100);
    EXPECT_EQ(snow.GetGrowth(), 100.0);
}

TEST(WeatherLimits, Defaults)
{
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    EXPECT_EQ(rain.GetNum(), 1999);
    EXPECT_EQ(rain.GetSpread(), 5);
    EXPECT_EQ(rain.GetStrength(), 30);
    EXPECT_EQ(snow.GetNum(), 1000);
    EXPECT_EQ(snow.GetDrawFactor(), 20);
    EXPECT_EQ(leaf.GetNum(), 300);
    EXPECT_EQ(leaf.GetAngle(), 10);
    EXPECT_EQ(leaf.GetVelocity(), 5.0);
    EXPECT_EQ(leaf.GetSpread(), 10);
    EXPECT_EQ(leaf.GetDrawFactor(), 80);
    EXPECT_EQ(leaf.GetSpin(), 0.2);
    // Until SetImageInfo is called, a leaf picture counts as a single still frame 64 pixels wide.
    // Tests below that fill 64 by 64 pictures rely on this and set no image info.
    for (int n = 0; n < CEasyLeaf::kPictures; ++n) {
        EXPECT_EQ(leaf.GetSprite(n).frameWidth, 64);
        EXPECT_EQ(leaf.GetSprite(n).frameCount, 1);
        EXPECT_EQ(leaf.GetSprite(n).duration, 0);
    }
}

TEST(WeatherFormulas, RainLevelsSnowSizesGroundAndRotation)
{
    struct Level {
        int length, setting, level;
    };
    // The level is (140 - length) * strength / 100 in whole numbers, but at least 15. Length 70 at
    // setting 100 has strength 70 and gives 70 * 70 / 100 = 49, the brightest; length 99 gives 41
    // * 99 / 100 = 40. Length 70 at setting 30 has strength 21, which gives 14 and is raised to
    // 15.
    for (const Level l : {Level{70, 30, 15}, Level{70, 100, 49}, Level{10, 100, 15}, Level{40, 100, 40}, Level{99, 100, 40}, Level{99, 30, 15}}) {
        const int strength = l.setting * l.length / 100;
        EXPECT_EQ(CEasyRain::DropLevel(l.length, strength), l.level) << l.length << " " << l.setting;
    }
    // Depth times factor over 100, plus 1: 50 * 20 / 100 + 1 is 11. The added 1 keeps a flake at
    // depth 0 one pixel wide.
    EXPECT_EQ(CEasySnow::FlakeSize(50, 20), 11);
    EXPECT_EQ(CEasySnow::FlakeSize(0, 20), 1);
    EXPECT_EQ(CEasySnow::FlakeSize(50.9, 20), 11);

    // The cases fit a whole division by 6 of the distance below row 300, compared with the depth.
    // 125 / 6 is 20, not more than depth 20, so the flake still falls; 126 / 6 is 21 and it has
    // landed. Nearer flakes thus land lower on the screen.
    EXPECT_EQ(CEasySnow::Grounded(300 + 125, 20), 0);
    EXPECT_EQ(CEasySnow::Grounded(300 + 126, 20), 1);
    EXPECT_EQ(CEasySnow::Grounded(300 + 126.9, 20), 1);
    EXPECT_EQ(CEasySnow::Grounded(299, 0), 0);
    EXPECT_EQ(CEasySnow::Grounded(306, 0), 1);

    struct Turn {
        double in, out;
    };
    // A full turn is 1024. Positive values keep their fraction, while negative ones are cut to a
    // whole number before the wrap: -1.5 becomes -1 and then 1023, and -0.5 becomes 0. -3000 needs
    // three turns added, which gives 72.
    for (const Turn t : {Turn{1024.1, 1024.1 - 1024}, Turn{512.5, 512.5}, Turn{-0.5, 0.0}, Turn{-3000.0, 72.0},
                         Turn{5000.0, 904.0}, Turn{-1.5, 1023.0}})
        EXPECT_NEAR(CEasyLeaf::WrapRotation(t.in), t.out, 1e-9) << t.in;
}

TEST(WeatherFormulas, DepthBands)
{
    StdSrand(11);
    int near = 0, middle = 0, far = 0;
    for (int i = 0; i < 20000; ++i) {
        const double d = RandomWeatherDepth();
        // Depths are whole numbers held in a double.
        ASSERT_EQ(d, std::floor(d));
        // The bands are 0 to 29, 30 to 69 and 90 to 99. A depth from 70 to 89 falls through to the
        // last branch and fails there, so the gap is checked as well.
        if (d >= 90 && d <= 99)
            ++near;
        else if (d >= 30 && d <= 69)
            ++middle;
        else
            ASSERT_LT(d, 30);
        far += d < 30;
    }
    // Of 20000 draws about 1000 should be near, 7000 in the middle and 12000 far. The tolerances
    // allow 200 for the near band and 400 for the other two.
    EXPECT_NEAR(near / 20000.0, 0.05, 0.01);
    EXPECT_NEAR(middle / 20000.0, 0.35, 0.02);
    EXPECT_NEAR(far / 20000.0, 0.60, 0.02);
}

// ---- spawns -------------------------------------------------------------

TEST(WeatherSpawn, FillSpawnsOnTheLineAndReaimsOnSetAngle)
{
    TestHost host;
    CDirectDrawSurface target;
    MakeSurface(target, 8, 8, platform::kPixelFormat8888, 0, 0, 0);
    CEasyRain rain;
    rain.SetParam(300, 30, 4, 20, 30);
    StdSrand(5);
    // The third argument asks for a filled sky: each drop is active at once instead of waiting out
    // a delay.
    rain.Start(&target, kWeatherPriority, 1, 1);
    EXPECT_EQ(rain.GetPriority(), kWeatherPriority);
    EXPECT_EQ(rain.IsRunning(), 1);
    const WeatherAim& aim = rain.GetAim();
    for (int i = 0; i < 300; ++i) {
        const CEasyRain::Drop& d = rain.GetDrop(i);
        ASSERT_EQ(d.active, 1);
        // (x, y) - (400, 300) - O = k L + m F, whole k and m (L and F are
        // only nearly square to each other with this pi).
        const double rx = d.x - 400 - aim.originX, ry = d.y - 300 - aim.originY;
        // Solves the two equations for k and m by Cramer's rule. The determinant is far from 0
        // because the line and the fall direction are nearly square to each other.
        const double det = aim.lineX * aim.fallY - aim.lineY * aim.fallX;
        const double k = (rx * aim.fallY - ry * aim.fallX) / det, m = (aim.lineX * ry - aim.lineY * rx) / det;
        EXPECT_NEAR(k, std::round(k), 1e-6);
        // A k of 0 can come out slightly negative from rounding, so the lower bound has the same
        // slack as the test for whole numbers.
        EXPECT_GE(k, -1e-6);
        EXPECT_LT(k, 1400);
        EXPECT_NEAR(m, std::round(m), 1e-6);
        EXPECT_LT(m, 1000);
        EXPECT_GE(d.length, 10);
        EXPECT_LT(d.length, 100);
        // The half is cut to a whole number before it is multiplied: length 15 gives 7 * 3 = 21,
        // not 22.
        EXPECT_EQ(d.bonus, d.length / 2 * 3);
        EXPECT_EQ(d.strength, 30 * d.length / 100);
        // Angle 30 with spread 20 gives 30 to 49; the upper end is not reached.
        EXPECT_GE(d.angle, 30);
        EXPECT_LT(d.angle, 50);
    }
    // The first record past the count stays unused.
    EXPECT_EQ(rain.GetDrop(300).active, 0);
    // -100 wraps to 260, and drops already in the air must take new angles from 260 to 279 without
    // another Start.
    rain.SetAngle(-100);
    EXPECT_EQ(rain.GetAngle(), 260);
    for (int i = 0; i < 300; ++i) {
        ASSERT_GE(rain.GetDrop(i).angle, 260);
        ASSERT_LT(rain.GetDrop(i).angle, 280);
    }
    // Any angle a save holds aims without overflow.
    for (int a : {INT_MAX, INT_MIN, INT_MIN + 1}) {
        // INT_MIN has no positive counterpart in an int, so a wrap that negated the angle first
        // would overflow on it.
        rain.SetAngle(a);
        EXPECT_EQ(rain.GetAngle(), CRadianTable::Normalize(a));
        EXPECT_GE(rain.GetAngle(), 0);
        EXPECT_LT(rain.GetAngle(), 360);
    }
}

TEST(WeatherSpawn, WithoutFillNothingIsDrawnAtFirst)
{
    TestHost host;
    CDirectDrawSurface target, background;
    MakeSurface(target, 800, 600, platform::kPixelFormat8888, 10, 20, 30);
    MakeSurface(background, 800, 600, platform::kPixelFormat8888, 10, 20, 30);
    CEasyRain rain;
    StdSrand(3);
    // With fill 0 the drops get delays below 800 instead, so the rain sets in bit by bit.
    rain.Start(&target, kWeatherPriority, 0, 1);
    std::vector<int> delays;
    for (int i = 0; i < rain.GetNum(); ++i) {
        ASSERT_LT(rain.GetDrop(i).delay, 800);
        delays.push_back(rain.GetDrop(i).delay);
    }
    rain.Process();
    EXPECT_TRUE(SameSurface(target, background));
    // Each Process takes one off a delay and stops at 0, so delays of 0 and 1 both read 0
    // afterwards.
    for (int i = 0; i < rain.GetNum(); ++i)
        ASSERT_EQ(rain.GetDrop(i).delay, std::max(0, delays[i] - 1));
    // Not running: the phase draws nothing.
    rain.SetRunning(0);
    // 900 calls are more than the longest delay, so rain that was still running would have shown
    // by now.
    for (int f = 0; f < 900; ++f)
        rain.Process();
    EXPECT_TRUE(SameSurface(target, background));
}

// ---- frames -------------------------------------------------------------

TEST(WeatherFrames, RainMatchesLinesDrawnFromTheRecords)
{
    TestHost host;
    CRadianTable radians;
    for (int code : kFormats) {
        CDirectDrawSurface target, expected;
        MakeSurface(target, 800, 600, code, 0, 0, 40);
        MakeSurface(expected, 800, 600, code, 0, 0, 40);
        // The message window's plane keeps a patch dry on both.
        for (CDirectDrawSurface* s : {&target, &expected}) {
            // Makes sure the plane exists and reaches row 399 before the loop writes through its
            // line pointers. The patch covers columns 300 to 499 of rows 200 to 399, and its
            // nonzero entries keep the lines off.
            ASSERT_NE(s->GetAlphaPlane().GetLine(399), nullptr);
            for (int y = 200; y < 400; ++y)
                std::memset(s->GetAlphaPlane().GetLine(y) + 300, 1, 200);
        }
        CEasyRain rain;
        rain.SetParam(400, 15, 3, 10, 100);
        StdSrand(42);
        rain.Start(&target, kWeatherPriority, 1, 1);
        for (int frame = 0; frame < 3; ++frame) {
            // Process moves the drops in place, so the old records are copied first. The expected
            // frame and positions are worked out from these copies.
            std::vector<CEasyRain::Drop> before(rain.GetNum());
            for (int i = 0; i < rain.GetNum(); ++i)
                before[i] = rain.GetDrop(i);
            rain.Process();
            for (int i = 0; i < rain.GetNum(); ++i) {
                const CEasyRain::Drop& d = before[i];
                // A drop that was inactive before the call adds no line to this frame.
                if (!d.active)
                    continue;
                double sx, sy;
                radians.Polar(d.angle, 1.0, sx, sy);
                // Rain is moved first and drawn from its new position, while the snow and leaves
                // below are drawn where they stood before the move.
                const double x = d.x + (3 + d.bonus) * sx, y = d.y + (3 + d.bonus) * sy;
                ASSERT_DOUBLE_EQ(rain.GetDrop(i).x, x);
                ASSERT_DOUBLE_EQ(rain.GetDrop(i).y, y);
                // The same formula as DropLevel, written out here so that the expected picture
                // does not depend on the function under test.
                const int level = std::max(15, (140 - d.length) * d.strength / 100);
                // The line is twice the drop's length along its angle: length 50 draws about 100
                // pixels. Each end is cut to whole pixels on its own, so rounding the length
                // instead would shift some lines.
                expected.DrawLine(int(x), int(y), int(x + 2 * d.length * sx), int(y + 2 * d.length * sy),
                                  std::uint8_t(level));
            }
            ASSERT_TRUE(SameSurface(target, expected)) << code << " frame " << frame;
        }
        CDirectDrawSurface background;
        MakeSurface(background, 800, 600, code, 0, 0, 40);
        EXPECT_GT(Changed(target, background), 1000) << code;
        // Nothing fell on the masked patch.
        const auto a = Bytes(target), b = Bytes(background);
        // The packed rows start pixel (300, y) at (y * 800 + 300) * bpp. In 8888, row 200 of the
        // patch starts at byte 641200.
        const int bpp = platform::BytesPerPixel(code);
        for (int y = 200; y < 400; ++y)
            ASSERT_EQ(std::memcmp(&a[(y * 800 + 300) * bpp], &b[(y * 800 + 300) * bpp], 200 * bpp), 0) << y;
    }
}

TEST(WeatherFrames, SnowMatchesFlakesDrawnFromTheRecords)
{
    TestHost host;
    CRadianTable radians;
    for (int code : kFormats) {
        CDirectDrawSurface target, expected;
        MakeSurface(target, 800, 600, code, 20, 20, 20);
        MakeSurface(expected, 800, 600, code, 20, 20, 20);
        CEasySnow snow;
        const std::uint8_t grey[3] = {60, 120, 200};
        for (int n = 0; n < 3; ++n) {
            // The three pictures differ in size (8, 12 and 16) and in brightness, so a flake drawn
            // with the wrong one changes the frame. The white square off centre also shows up
            // errors of scaling or position.
            MakeSurface(*snow.GetPicture(n), 8 + 4 * n, 8 + 4 * n, code, grey[n], grey[n] / 2, grey[n] / 3);
            snow.GetPicture(n)->FillRect(2, 2, 3, 3, 255, 255, 255);
        }
        snow.SetParam(300, -20, 1.5, 40, 50, 60, 0.0);
        StdSrand(7);
        snow.Start(&target, kWeatherPriority, 1, 1);
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<CEasySnow::Flake> before(snow.GetNum());
            for (int i = 0; i < snow.GetNum(); ++i)
                before[i] = snow.GetFlake(i);
            snow.Process();
            for (int i = 0; i < snow.GetNum(); ++i) {
                const CEasySnow::Flake& f = before[i];
                if (!f.active)
                    continue;
                // The drawn size with factor 60: depth 50 gives 31. Half of it, 15, is taken off
                // both coordinates, so the record's position is the flake's centre.
                const int d = int(f.depth) * 60 / 100 + 1;
                expected.StretchAddBlt(int(f.x) - d / 2, int(f.y) - d / 2, d, d, snow.GetPicture(f.picture));
                double sx, sy;
                radians.Polar(f.angle, 1.0, sx, sy);
                const CEasySnow::Flake& now = snow.GetFlake(i);
                // The move uses the bonus from before the call; the new one checked below takes
                // effect in the next frame.
                ASSERT_DOUBLE_EQ(now.x, f.x + (1.5 + f.bonus) * sx);
                ASSERT_DOUBLE_EQ(now.y, f.y + (1.5 + f.bonus) * sy);
                // After each step the bonus is depth * 0.1 + 1, plus a flutter of 0 or 1: depth 50
                // gives 6 or 7. The small tolerance is for rounding.
                const double flutter = now.bonus - (now.depth * 0.1 + 1.0);
                ASSERT_TRUE(std::abs(flutter) < 1e-9 || std::abs(flutter - 1) < 1e-9);
                // The ground is tested after the move, so a flake that lands is still drawn in
                // this frame and goes inactive for the next.
                const bool grounded = BelowWeatherGround(now.y, now.depth, 300);
                ASSERT_EQ(now.active, grounded ? 0 : 1);
            }
            ASSERT_TRUE(SameSurface(target, expected)) << code << " frame " << frame;
        }
    }
}

TEST(WeatherFrames, LeavesMatchSpritesDrawnBackToFront)
{
    TestHost host;
    CRadianTable radians;
    for (int code : kFormats) {
        CDirectDrawSurface target, expected;
        MakeSurface(target, 800, 600, code, 0, 0, 0);
        MakeSurface(expected, 800, 600, code, 0, 0, 0);
        CEasyLeaf leaf;
        const std::uint8_t colours[3][3] = {{200, 40, 0}, {40, 200, 90}, {160, 160, 20}};
        for (int n = 0; n < 3; ++n) {
            MakeSurface(*leaf.GetPicture(n), 4 * 20, 16, code, colours[n][0], colours[n][1], colours[n][2]);
            // The green bands are 4, 7, 10 and 13 pixels high, so a frame cut from the wrong place
            // in the strip changes the picture.
            for (int f = 0; f < 4; ++f) // a different mark per frame, green around it
                leaf.GetPicture(n)->FillRect(f * 20, 0, 20, 4 + 3 * f, 0, 255, 0);
        }
        leaf.SetParam(120, 10, 5.0, 10, 50, 80, 0.0, 3.5);
        StdSrand(9);
        leaf.Start(&target, kWeatherPriority, 1, 1);
        for (int n = 0; n < 3; ++n)
            leaf.SetImageInfo(n, 20, 16, 4, 1 + n);
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<CEasyLeaf::Leaf> before(leaf.GetNum());
            bool allActive = true;
            for (int i = 0; i < leaf.GetNum(); ++i) {
                before[i] = leaf.GetLeaf(i);
                allActive = allActive && before[i].active;
            }
            leaf.Process();
            if (!allActive)
                break; // spawns inside the band walk are not followed here
            // Leaves cover one another, so the order of drawing counts: bands from far to near,
            // and by index within a band. Band 0 takes everything below 10 and band 3 takes 30 up
            // to but not including 40. Depths from 90 belong to no band here, as they are not
            // drawn.
            for (int band = 0; band < 9; ++band)
                for (int i = 0; i < leaf.GetNum(); ++i) {
                    const CEasyLeaf::Leaf& l = before[i];
                    const bool inBand = band == 0 ? l.depth < 10 : l.depth >= band * 10 && l.depth < band * 10 + 10;
                    if (!inBand)
                        continue;
                    // Depth 50 gives 41, and the scale 1024 * 41 / 100 is cut to 419 before it
                    // becomes a float. A division in floating point would give 419.84 and could
                    // move pixels.
                    const int d = int(l.depth) * 80 / 100 + 1;
                    expected.RotateBlt(int(l.x), int(l.y), leaf.GetPicture(l.picture), l.frame * 20, 0, 20, 16,
                                       int(l.rotation), float(1024 * d / 100));
                    const CEasyLeaf::Leaf& now = leaf.GetLeaf(i);
                    double sx, sy;
                    radians.Polar(l.angle, 1.0, sx, sy);
                    ASSERT_DOUBLE_EQ(now.x, l.x + (5.0 + l.bonus) * sx);
                    // The spin of 3.5 is added and wrapped at a full turn: 1023 becomes 2.5.
                    ASSERT_NEAR(now.rotation, std::fmod(l.rotation + 3.5, 1024.0), 1e-9);
                    const int duration = l.frameDuration;
                    // With duration 3 the tick runs 0, 1, 2 and back to 0. Durations of 0 and 1
                    // keep it at 0.
                    ASSERT_EQ(now.tick, l.tick + 1 >= duration ? 0 : l.tick + 1);
                }
            // The nearest band is not drawn (the picture check below); its
            // leaves come again from upwind.
            for (int i = 0; i < leaf.GetNum(); ++i)
                if (before[i].depth >= 90) {
                    ASSERT_EQ(leaf.GetLeaf(i).active, 1);
                    ASSERT_EQ(leaf.GetLeaf(i).tick, 0);
                }
            ASSERT_TRUE(SameSurface(target, expected)) << code << " frame " << frame;
        }
        CDirectDrawSurface background;
        MakeSurface(background, 800, 600, code, 0, 0, 0);
        EXPECT_GT(Changed(target, background), 500) << code;
    }
}

TEST(WeatherFrames, NearerLeavesCoverFartherOnesAndTheNearestNeverDraw)
{
    TestHost host;
    CDirectDrawSurface target, background;
    MakeSurface(target, 200, 200, platform::kPixelFormat8888, 0, 0, 0);
    MakeSurface(background, 200, 200, platform::kPixelFormat8888, 0, 0, 0);
    CEasyLeaf leaf;
    MakeSurface(*leaf.GetPicture(0), 64, 64, platform::kPixelFormat8888, 0, 0, 255);
    MakeSurface(*leaf.GetPicture(1), 64, 64, platform::kPixelFormat8888, 255, 0, 0);
    leaf.SetParam(2, 0, 0.0, 1, 50, 80, 0.0, 0.0);
    leaf.Start(&target, kWeatherPriority, 1, 1);
    // Index 0 is near and red, index 1 far and blue, both on the same spot.
    for (int i = 0; i < 2; ++i) {
        // The fields that matter for drawing are set by hand, so the random spawn does not decide
        // the outcome. At 68 the middle of a 64 pixel picture lies at 68 + 32 = 100, the pixel
        // read below.
        CEasyLeaf::Leaf& l = leaf.GetLeaf(i);
        l.x = 68;
        l.y = 68;
        l.rotation = 0;
        l.spin = 0;
        l.angle = 0;
        l.frame = 0;
        l.picture = i == 0 ? 1 : 0;
        // The near leaf has the lower index, so drawing by index alone would leave blue on top.
        // Red at the centre proves the order by depth.
        l.depth = i == 0 ? 50 : 5;
    }
    leaf.Process();
    const std::uint32_t* p = reinterpret_cast<const std::uint32_t*>(target.Lock());
    // The pitch is in bytes, so it is divided by 4 to step through 32-bit pixels. The mask drops
    // the top byte, which is not part of the colour.
    const std::uint32_t centre = p[100 * (target.GetPitch() / 4) + 100] & 0xFFFFFF;
    target.Unlock();
    EXPECT_EQ(centre, 0xFF0000u);

    // Depth 95: never drawn, but blown away and spawned again upwind.
    CDirectDrawSurface fresh;
    MakeSurface(fresh, 200, 200, platform::kPixelFormat8888, 0, 0, 0);
    leaf.SetNum(1);
    leaf.Start(&fresh, kWeatherPriority, 1, 1);
    leaf.GetLeaf(0).x = 68;
    leaf.GetLeaf(0).y = 68;
    leaf.GetLeaf(0).depth = 95;
    leaf.Process();
    EXPECT_TRUE(SameSurface(fresh, background));
    EXPECT_EQ(leaf.GetLeaf(0).active, 1);
    EXPECT_FALSE(leaf.GetLeaf(0).x == 68 && leaf.GetLeaf(0).y == 68) << "it starts again from the spawn line";
}

TEST(WeatherFrames, LeavesKeepFallingAsTheyGrowNearer)
{
    TestHost host;
    CDirectDrawSurface target;
    MakeSurface(target, 800, 600, platform::kPixelFormat8888, 0, 0, 0);
    CEasyLeaf leaf;
    MakeSurface(*leaf.GetPicture(0), 64, 64, platform::kPixelFormat8888, 0, 255, 255);
    MakeSurface(*leaf.GetPicture(1), 64, 64, platform::kPixelFormat8888, 0, 255, 255);
    MakeSurface(*leaf.GetPicture(2), 64, 64, platform::kPixelFormat8888, 0, 255, 255);
    StdSrand(7);
    leaf.SetNum(300);
    leaf.Start(&target, kWeatherPriority, 1, 1);
    // A minute and more of play: every leaf has grown past the near band
    // many times over.
    for (int f = 0; f < 3000; ++f)
        leaf.Process();
    int near = 0, drawable = 0;
    for (int i = 0; i < 300; ++i) {
        const double d = leaf.GetLeaf(i).depth;
        near += d >= 90;
        drawable += leaf.GetLeaf(i).active && d < 90;
    }
    // Fewer than 60 of the 300 may be in the near band, and more than 150 must be drawable. Leaves
    // that stayed at depth 90 and above instead of starting again would gather there and break
    // both bounds.
    EXPECT_LT(near, 300 / 5) << "no pile of stuck leaves";
    EXPECT_GT(drawable, 300 / 2);
}

TEST(WeatherFrames, NoPictureOrTargetDrawsAndMovesNothing)
{
    TestHost host;
    CDirectDrawSurface target, background;
    MakeSurface(target, 800, 600, platform::kPixelFormat8888, 0, 0, 0);
    MakeSurface(background, 800, 600, platform::kPixelFormat8888, 0, 0, 0);
    CEasySnow snow;
    CEasyLeaf leaf;
    // The pictures were not created, but Start still spawns the records, so there are positions to
    // compare.
    snow.Start(&target, kWeatherPriority, 1, 1);
    leaf.Start(&target, kWeatherPriority, 1, 1);
    const double sx = snow.GetFlake(0).x, lx = leaf.GetLeaf(0).x;
    snow.Process();
    leaf.Process();
    EXPECT_TRUE(SameSurface(target, background));
    EXPECT_EQ(snow.GetFlake(0).x, sx);
    EXPECT_EQ(leaf.GetLeaf(0).x, lx);

    CEasyRain rain;
    // Rain needs no pictures, so its case is a missing target: Start accepts null and spawns
    // drops, and Process then leaves them where they are.
    rain.Start(nullptr, kWeatherPriority, 1, 1);
    const double rx = rain.GetDrop(0).x;
    rain.Process();
    EXPECT_EQ(rain.GetDrop(0).x, rx);
}

TEST(WeatherFrames, ExtremeSettingsFromASaveStayInRange)
{
    TestHost host;
    CDirectDrawSurface target;
    MakeSurface(target, 64, 64, platform::kPixelFormat8888, 0, 0, 0);
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    MakeSurface(*snow.GetPicture(0), 8, 8, platform::kPixelFormat8888, 50, 50, 50);
    MakeSurface(*leaf.GetPicture(0), 8, 8, platform::kPixelFormat8888, 50, 50, 50);
    for (int velocity : {INT_MAX, INT_MIN, -5}) {
        rain.SetParam(50, INT_MIN, velocity, 360, 100);
        // 1e300 times INT_MAX is about 2.1e309, beyond the range of a double, so the velocity is
        // infinite; INT_MIN gives minus infinity. With -5 it is huge but finite.
        snow.SetParam(50, INT_MAX, 1e300 * velocity, 360, 100, 100, 100.0);
        leaf.SetParam(50, INT_MAX, -1e300 * velocity, 360, 100, 100, 100.0, 1e12);
        rain.Start(&target, kWeatherPriority, 1, 1);
        snow.Start(&target, kWeatherPriority, 1, 1);
        leaf.Start(&target, kWeatherPriority, 1, 1);
        for (int f = 0; f < 5; ++f) {
            rain.Process();
            snow.Process();
            leaf.Process();
        }
        for (int i = 0; i < 50; ++i) {
            // A NaN fails both comparisons, so this also proves that the infinite speeds and the
            // spin of 1e12 leave the rotation a real number.
            ASSERT_GE(leaf.GetLeaf(i).rotation, 0);
            ASSERT_LT(leaf.GetLeaf(i).rotation, 1024);
        }
    }
}

TEST(WeatherFrames, FrameCountZeroIsKeptAsOne)
{
    TestHost host;
    CDirectDrawSurface target;
    MakeSurface(target, 800, 600, platform::kPixelFormat8888, 0, 0, 0);
    CEasyLeaf leaf;
    for (int n = 0; n < 3; ++n) {
        MakeSurface(*leaf.GetPicture(n), 32, 32, platform::kPixelFormat8888, 90, 90, 90);
        // Counts of 0 and -4 both become 1. A remainder taken by a count of 0 would be a division
        // by zero.
        leaf.SetImageInfo(n, 32, 32, n == 1 ? 0 : -4, 0);
        EXPECT_EQ(leaf.GetSprite(n).frameCount, 1);
    }
    leaf.SetImageInfo(7, 1, 1, 1, 1); // no such record: ignored
    leaf.SetNum(200);
    leaf.Start(&target, kWeatherPriority, 0, 1);
    // Given again after Start, so that leaves already set up meet the zero count and duration too.
    for (int n = 0; n < 3; ++n)
        leaf.SetImageInfo(n, 32, 32, 0, 0);
    StdSrand(1);
    for (int f = 0; f < 900; ++f)
        leaf.Process();
    for (int i = 0; i < 200; ++i) {
        // With a single frame the index has nowhere to go but 0, however many steps were run.
        ASSERT_EQ(leaf.GetLeaf(i).frame, 0);
        ASSERT_GE(leaf.GetLeaf(i).rotation, 0);
        ASSERT_LT(leaf.GetLeaf(i).rotation, 1024);
    }
}

// ---- starting the play's weather ------------------------------------------

TEST(WeatherStartTest, OnCommandsAndTheRestartAfterALoad)
{
    TestHost host;
    CDirectDrawSurface back;
    MakeSurface(back, 800, 600, platform::kPixelFormat8888, 0, 0, 0);
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    std::vector<std::string> loaded;
    // Stands in for the archive: it notes each name in the order asked for and gives the surface a
    // plain 16 by 16 picture.
    const WeatherPictureLoader load = [&](std::string_view name, CDirectDrawSurface* s) {
        loaded.emplace_back(name);
        s->Create(16, 16, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888);
    };

    const WeatherSettings defaults = DefaultWeatherSettings();
    EXPECT_EQ(defaults.rain.amount, 100);
    EXPECT_EQ(defaults.snow.amount, 1000);
    EXPECT_EQ(defaults.leaf.velocity, 5);
    EXPECT_EQ(defaults.leaf.angle, 10);
    EXPECT_EQ(defaults.leaf.randomness, 10);
    // The flags are joined with or, so 0 means that all three effects are off by default.
    EXPECT_EQ(defaults.rain.on | defaults.snow.on | defaults.leaf.on, 0);

    WeatherSettings saved = defaults;
    saved.snow.on = 1;
    saved.snow.amount = 50;
    saved.leaf.on = 1;
    saved.leaf.angle = -30;
    // Starts just the effects whose flag is set. The rain stays unlinked, and the snow's three
    // pictures are loaded before the leaf's three.
    RestartWeather(rain, snow, leaf, saved, &back, load);
    const std::vector<std::string> names = {"雪.bmp", "雪2.bmp", "雪3.bmp", "chaha00.bmp", "chaha01.bmp",
                                            "chaha02.bmp"};
    EXPECT_EQ(loaded, names);
    EXPECT_EQ(rain.IsLinked(), 0);
    EXPECT_EQ(snow.IsLinked(), 1);
    EXPECT_EQ(snow.GetPriority(), kWeatherPriority);
    EXPECT_EQ(snow.GetNum(), 50);
    EXPECT_EQ(snow.GetDrawFactor(), 20);
    EXPECT_EQ(snow.GetFlake(0).active, 1); // restarted at once
    EXPECT_EQ(snow.GetFlake(0).delay, 0);
    EXPECT_EQ(leaf.IsLinked(), 1);
    // The saved -30 is wrapped to 330.
    EXPECT_EQ(leaf.GetAngle(), 330);
    EXPECT_EQ(leaf.GetSprite(0).frameWidth, 80);
    EXPECT_EQ(leaf.GetSprite(1).frameCount, 8);
    EXPECT_EQ(leaf.GetSprite(2).frameWidth, 112);
    EXPECT_EQ(leaf.GetSprite(2).duration, 6);
    // This record lies past the three loaded strips and keeps the default width of 64.
    EXPECT_EQ(leaf.GetSprite(3).frameWidth, 64);

    // StartRain links the rain although its flag is 0 in these settings, so the choice whether to
    // start lies with the caller. Without fill, drop 0 is not active yet.
    StartRain(rain, defaults.rain, &back, 0);
    EXPECT_EQ(rain.IsLinked(), 1);
    EXPECT_EQ(rain.GetStrength(), 30);
    EXPECT_EQ(rain.GetNum(), 100);
    EXPECT_EQ(rain.GetDrop(0).active, 0);
    // The link is checked after RemoveKilled, the host's pass that takes ended tasks off its list.
    leaf.End();
    host.tasks.RemoveKilled();
    EXPECT_EQ(leaf.IsLinked(), 0);
}

} // namespace

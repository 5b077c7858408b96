// The image and zoom commands played frame by frame: positions and draw
// order, the keep rules, the waits, skip and effects off, the stepping of
// the tracks, Update with each transition, and the composed picture.
#include "ImagePlay.h"

#include "engine/util/StdRandom.h"
#include "game/presentation/image/CObjectSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using play_test::ImagePlay;
using play_test::Rgb;

// Three characters over the background, each loaded into its own object.
const char kScene[] = "<ImageCreate 4>"
                      "<ImageLoad 0,bg.bmp,0,0>"
                      "<ImageLoad 1,red.bmp,左>"
                      "<ImageLoad 2,green.bmp,中>"
                      "<ImageLoad 3,blue.bmp,右>";

struct Placement {
    const char* commands;
    int n, x, y, index;
};

TEST(ImageCommands, PositionsAndDrawPositions)
{
    // Odd widths catch the integer halving: red 201 x 401, green 157 x 333,
    // blue 99 x 255.
    const Placement cases[] = {
        {"<ImagePos 1,10,20><ImageLoad 1,green.bmp>", 1, 10, 20, 1},
        {"<ImageLoad 1,red.bmp,右,3>", 1, 600 - 100, 600 - 401, 3},
        {"<ImageLoad 2,green.bmp,左>", 2, 200 - 78, 600 - 333, 2},
        {"<ImageLoad 3,blue.bmp,中,->", 3, 400 - 49, 600 - 255, 3},
        {"<ImagePos 1,30,40><ImageLoad 1,red.bmp,10,->", 1, 10, 40, 1},
        {"<ImagePos 1,30,40><ImageLoad 1,red.bmp,-,7>", 1, 30, 7, 1},
        {"<ImageLoad 1,red.bmp,10,20,0>", 1, 10, 20, 0},
        {"<ImagePos 2,-5,-6,1>", 2, -5, -6, 1},
        {"<ImagePos 1,30,40><ImageLoadInit 1,red.bmp>", 1, 0, 0, 1},
        {"<ImagePos 1,30,40><ImagePos 1,-,->", 1, 30, 40, 1},
        {"<ImagePry 1,3>", 1, 0, 0, 3},
        {"<ImagePry 1,3><ImagePry 1,->", 1, 0, 0, 3},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.commands);
        ImagePlay p(std::string("<ImageCreate 4>") + c.commands + "<KW>");
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        const ImageObject& o = p.Object(c.n);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
        EXPECT_EQ(o.index, c.index);
        // A moved draw position is swapped with the object that held it, and
        // the order table follows.
        std::vector<int> positions;
        for (const ImageObject& each : p.Layer().images)
            positions.push_back(each.index);
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p.Object(p.Layer().order[k]).index, k);
        EXPECT_TRUE(p.play.errors.empty());
    }
}

TEST(ImageCommands, LoadShowsThePictureAndMarksItSeen)
{
    ImagePlay p("<ImageCreate 2><ImageLoad 1,red.bmp><ImageLoad 0,missing.bmp><KW>");
    ASSERT_TRUE(p.play.Start());
    p.play.Frame();
    EXPECT_EQ(p.Object(1).visible, 1);
    EXPECT_EQ(p.Object(1).surface->GetSurface()->GetWidth(), 201);
    // A missing picture leaves the object empty but visible.
    EXPECT_EQ(p.Object(0).visible, 1);
    EXPECT_EQ(p.Object(0).surface->GetSurface()->GetWidth(), 0);
    EXPECT_EQ(p.seen, (std::vector<std::string>{"red.bmp", "missing.bmp"}));
}

TEST(ImageCommands, BadIndexesAndCountsAreRefused)
{
    struct Case {
        const char* commands;
        int errors;
        int images, zooms;
    };
    const Case cases[] = {
        {"<ImageCreate 65>", 1, 64, 0},
        {"<ImageCreate -1>", 1, 0, 0},
        {"<ZoomCreate 17>", 1, 4, 16},
        {"<ImagePry 1,4>", 1, 4, 0},
        {"<ImagePry 1,-1>", 1, 4, 0},
        {"<ImageLoad 1,red.bmp,10,20,99>", 1, 4, 0},
        {"<ImageLoad 1,red.bmp,右,4>", 1, 4, 0},
        {"<ImageLoad 9,red.bmp><ImageMove 4,10,1,1><ImageFade -1,10,ON><ImageRGBA 7,1,2,3,4>", 0, 4, 0},
        {"<ZoomCreate 1><ZoomDst 1,0,0,1,1><ZoomMove -1,10,SrcPos,1,1><ZoomFade 5,10,ON><ZoomVisible 2,ON>", 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        ImagePlay p(std::string("<ImageCreate 4>") + c.commands + "<KW>");
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        EXPECT_EQ(static_cast<int>(p.play.errors.size()), c.errors);
        EXPECT_EQ(p.Layer().Count(), c.images);
        EXPECT_EQ(static_cast<int>(p.Layer().zooms.size()), c.zooms);
        for (int i = 0; i < p.Layer().Count(); ++i)
            EXPECT_EQ(p.Object(i).index, i);
        for (const ZoomObject& z : p.Layer().zooms)
            EXPECT_EQ(z.dest, (ZoomRect{580, 430, 200, 150}));
        EXPECT_EQ(p.Game().IsAnimationRunning(), 0);
    }
}

TEST(ImageCommands, InitAllRestoresTheIdentityOrder)
{
    ImagePlay p(std::string(kScene) + "<ImagePry 3,0><ImagePry 1,2><KW><ImageInit ALL><KW>");
    ASSERT_TRUE(p.play.Start());
    p.play.Frame();
    EXPECT_EQ(p.Layer().order, (std::vector<int>{3, 2, 1, 0}));
    p.Game().EndPageWait();
    p.play.Frame();
    EXPECT_EQ(p.Layer().order, (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Object(i).visible, 0);
        EXPECT_EQ(p.Object(i).surface->GetSurface()->GetWidth(), 0);
    }
}

TEST(ImageCommands, EffectsKeepWhatIsNotGiven)
{
    ImagePlay p("<ImageCreate 2><ImageLoad 1,red.bmp><ImageRGBA 1,10,20,30,40><ImageRGBA 1,-,99,-,->"
                "<ImageMono 1,ON><ImageNegaposi 1,on><ImageReverse 1,ON><KW>"
                "<ImageRGBA 1,OFF><ImageMono 1,OFF><ImageNegaposi 1,OFF><ImageReverse 1,OFF><KW>");
    ASSERT_TRUE(p.play.Start());
    p.play.Frame();
    const ImageEffect& e = p.Object(1).effect;
    EXPECT_EQ(e.toneRed, 10);
    EXPECT_EQ(e.toneGreen, 99);
    EXPECT_EQ(e.toneBlue, 30);
    EXPECT_EQ(e.toneAmount, 40);
    EXPECT_EQ(e.mono, 1);
    EXPECT_EQ(e.negaPosi, 1);
    EXPECT_EQ(e.reverse, 1);
    EXPECT_EQ(p.Object(1).effectFrame, 1);
    p.Game().EndPageWait();
    p.play.Frame();
    EXPECT_TRUE(p.Object(1).effect.IsEmpty());
    EXPECT_EQ(p.Object(1).effectFrame, 0);
}

TEST(ImageCommands, RateOfZeroOrLessDrawsNothing)
{
    for (const char* rate : {"0", "-50"}) {
        SCOPED_TRACE(rate);
        ImagePlay p(std::string("<ImageCreate 2><ImageLoad 0,bg.bmp,0,0><ImageLoad 1,red.bmp,0,0><ImageRate 1,") + rate +
                    "><Update Cross,0><KW>");
        ASSERT_TRUE(p.play.Start());
        p.Game().GetSettings()[SettingsBlock::kEffectsOff] = 1;
        p.play.Frame(2);
        EXPECT_EQ(p.Object(1).surface->GetZoom(), 0);
        EXPECT_EQ(Rgb(p.Layer().frame, 100, 100), ImagePlay::kBackground);
    }
}

TEST(ImageCommands, EyeAnimationsDrawAtTheirOffsetWhateverTheVisibility)
{
    // "-" takes the object's own x or y as the offset, which is added to
    // the object's position again when drawn.
    struct Case {
        const char* command;
        int x, y; // where the animation's first pixel lands
    };
    const Case cases[] = {
        {"<ImageLoadEye 1,eyes.ani,10,20>", 110, 220},
        {"<ImageLoadEye 1,eyes.ani,-,5>", 200, 205},
        {"<ImageLoadEye 1,eyes.ani,3,->", 103, 400},
        {"<ImageLoadEye 1,eyes.ani,10,20><ImageVisible 1,OFF>", 110, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ImagePlay p(std::string("<ImageCreate 2><ImageLoad 0,bg.bmp,0,0><ImageLoad 1,green.bmp,100,200>") + c.command +
                    "<Update Cross,0><KW><ImageLoadEye 1,OFF><KW>");
        p.Game().GetSettings()[SettingsBlock::kEffectsOff] = 1;
        ASSERT_TRUE(p.play.Start());
        p.play.Frame(2);
        EXPECT_EQ(Rgb(p.play.target, c.x, c.y), ImagePlay::kEyes);
        EXPECT_EQ(Rgb(p.play.target, c.x + 7, c.y + 3), ImagePlay::kEyes);
        EXPECT_NE(Rgb(p.play.target, c.x + 8, c.y + 3), ImagePlay::kEyes);
        EXPECT_NE(Rgb(p.play.target, c.x - 1, c.y), ImagePlay::kEyes);
        // The animation is drawn every frame, not into the composed frame.
        EXPECT_NE(Rgb(p.Layer().frame, c.x, c.y), ImagePlay::kEyes);
        p.Game().EndPageWait();
        p.play.Frame(2);
        EXPECT_NE(Rgb(p.play.target, c.x, c.y), ImagePlay::kEyes);
    }
}

struct WaitCase {
    const char* command;
    int result; // the page wait: 1 while the timed wait holds reading
    std::uint32_t framesHeld;
};

TEST(ImageCommands, WaitSwitchHoldsReadingForTheTrack)
{
    // 30 frames: 1,000 ms; 1 frame: 33 ms; the fade of 3 frames: 100 ms.
    const WaitCase cases[] = {
        {"<ImageMove 1,30,100,100,ON>", 1, 30},   {"<ImageMove 1,1,100,100,ON>", 1, 1},
        {"<ImageFade 1,3,ON,ON>", 1, 3},          {"<ImageShake 1,6,5,5,ON>", 1, 6},
        {"<ImageShake2 1,6,5,5,3,3,ON>", 1, 6},   {"<ImageMoveRate 1,9,50,ON>", 1, 9},
        {"<ZoomMove 0,12,DstPos,0,0,ON>", 1, 12}, {"<ZoomFade 0,15,ON,ON>", 1, 15},
        {"<ImageMove 1,30,100,100,OFF>", 0, 0},   {"<ImageMove 1,0,100,100,ON>", 1, 0},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.command);
        ImagePlay p(std::string("<ImageCreate 2><ZoomCreate 1><ImageLoad 1,red.bmp>") + c.command + "A<KW>");
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        // Zoom views step apart from the picture layer, which has nothing
        // left to animate then.
        EXPECT_EQ(p.Game().IsAnimationRunning(), std::string_view(c.command).starts_with("<Image") ? 1 : 0);
        EXPECT_EQ(p.Game().IsTimedWaitActive(), c.framesHeld > 0 ? 1 : 0);
        // Reading goes on once frames x 1000 / 30 ms have passed (33 ms a
        // frame here, so a wait of k frames holds k or k + 1 frames).
        int held = 0;
        while (p.play.Chars().empty() && held < 100) {
            p.play.Frame();
            ++held;
        }
        if (c.result == 0 || c.framesHeld == 0) {
            EXPECT_LE(held, 1);
        } else {
            const std::uint32_t ms = c.framesHeld * 1000 / 30;
            EXPECT_GE(static_cast<std::uint32_t>(held) * 33, ms - 33);
            EXPECT_LE(static_cast<std::uint32_t>(held) * 33, ms + 66);
        }
    }
}

TEST(ImageCommands, SkipAndEffectsOffJumpToTheEnd)
{
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip ? "skip" : "effects off");
        ImagePlay p("<ImageCreate 3><ZoomCreate 1><ImageLoad 1,red.bmp,0,0><ImageLoad 2,red.bmp,0,0>"
                    "<ImageVisible 2,OFF>"
                    "<ImageMove 1,30,100,-,ON,+,->"
                    "<ImageMoveRate 1,30,50,ON>"
                    "<ImageFade 2,30,ON,ON><ImageFade 1,30,OFF,ON>"
                    "<ImageShake 1,30,9,9,ON><ImageShake2 1,30,9,9,3,3,ON>"
                    "<ZoomMove 0,30,SrcSize,40,30,ON><ZoomMove 0,30,Other,7,8,ON><ZoomFade 0,30,ON,ON>A<KW>");
        if (skip) {
            p.Game().GetSettings()[SettingsBlock::kSkip] = 1;
        } else {
            p.Game().GetSettings()[SettingsBlock::kEffectsOff] = 1;
        }
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        EXPECT_EQ(p.play.Chars(), "A");
        EXPECT_EQ(p.Game().IsTimedWaitActive(), 0);
        EXPECT_EQ(p.Game().IsAnimationRunning(), 0);
        const ImageObject& o = p.Object(1);
        EXPECT_EQ(o.x, 100);
        EXPECT_EQ(o.y, 0);
        EXPECT_EQ(o.surface->GetZoom(), 50);
        EXPECT_EQ(o.visible, 0);
        EXPECT_EQ(p.Object(2).visible, 1);
        EXPECT_EQ(o.offsetX, 0);
        for (const ImageObject& each : p.Layer().images)
            for (const MotionTrack& t : each.tracks)
                EXPECT_EQ(t.active, 0);
        const ZoomObject& z = p.Layer().zooms[0];
        EXPECT_EQ(z.source, (ZoomRect{0, 0, 40, 30}));
        EXPECT_EQ(z.dest, (ZoomRect{7, 8, 200, 150}));
        EXPECT_EQ(z.visible, 1);
    }
}

TEST(ImageCommands, TracksStepOncePerFrame)
{
    // From (0, 0) to (100, -50) in 10 frames: at t = 5, linear 50 / -25,
    // ease-in 25 / -12, ease-out 75 / -37.
    struct Easing {
        const char* words;
        int x5, y5;
    };
    const Easing easings[] = {{",OFF,,", 50, -25}, {",OFF,+,+", 25, -12}, {",OFF,-,-", 75, -37}, {",,+,-", 25, -37}};
    for (const Easing& e : easings) {
        SCOPED_TRACE(e.words);
        ImagePlay p(std::string("<ImageCreate 2><ImageLoad 1,red.bmp,0,0><ImageMove 1,10,100,-50") + e.words + "><KW>");
        ASSERT_TRUE(p.play.Start());
        p.play.Frame(); // the command, and the first step (t = 0)
        EXPECT_EQ(p.Object(1).x, 0);
        p.play.Frame(5); // t = 1 ... 5
        EXPECT_EQ(p.Object(1).x, e.x5);
        EXPECT_EQ(p.Object(1).y, e.y5);
        p.play.Frame(5); // t = 10: the end, the track stops
        EXPECT_EQ(p.Object(1).x, 100);
        EXPECT_EQ(p.Object(1).y, -50);
        EXPECT_EQ(p.Object(1).tracks[ImageObject::kMove].active, 0);
        EXPECT_EQ(p.Game().IsAnimationRunning(), 1);
        p.play.Frame(); // nothing runs: the flag clears, the frame is composed
        EXPECT_EQ(p.Game().IsAnimationRunning(), 0);
        EXPECT_EQ(Rgb(p.Layer().frame, 100 + 100, 100), ImagePlay::kRed);
    }

    // The fade's alpha rises linearly; the random shake rests on even steps.
    StdSrand(1);
    ImagePlay fade("<ImageCreate 2><ImageLoad 1,red.bmp,0,0><ImageFade 1,4,ON><ImageShake 1,8,6,4><KW>");
    ASSERT_TRUE(fade.play.Start());
    std::vector<int> alphas;
    for (int t = 0; t < 6; ++t) {
        fade.play.Frame();
        alphas.push_back(fade.Object(1).alpha);
        const ImageObject& o = fade.Object(1);
        if (t % 2 == 0 || t >= 8) {
            EXPECT_EQ(o.offsetX, 0) << t;
            EXPECT_EQ(o.offsetY, 0) << t;
        } else {
            EXPECT_GE(std::abs(o.offsetX), 1) << t;
            EXPECT_LE(std::abs(o.offsetX), 6) << t;
            EXPECT_LE(std::abs(o.offsetY), 4) << t;
        }
    }
    EXPECT_EQ(alphas, (std::vector<int>{0, 63, 127, 191, 255, 255}));

    // The sine shake: sin(phase) x amplitude, phases advancing by step / 10.
    ImagePlay sine("<ImageCreate 2><ImageLoad 1,red.bmp,0,0><ImageShake2 1,20,100,50,5,10><KW>");
    ASSERT_TRUE(sine.play.Start());
    sine.play.Frame(3); // phases 0, 0.5 and 1.0 (x) / 0, 1, 2 (y)
    EXPECT_EQ(sine.Object(1).offsetX, static_cast<int>(std::sin(1.0) * 100));
    EXPECT_EQ(sine.Object(1).offsetY, static_cast<int>(std::sin(2.0) * 50));
}

TEST(ImageCommands, ZoomViewsStepAfterTheyDraw)
{
    ImagePlay p("<ImageCreate 1><ImageLoad 0,bg.bmp,0,0><ZoomCreate 1><ZoomVisible 0,ON>"
                "<ZoomMove 0,4,DstPos,0,0><ZoomMove 0,4,SrcSize,400,300><KW>");
    ASSERT_TRUE(p.play.Start());
    p.play.Frame();
    ASSERT_EQ(p.Layer().zooms.size(), 1u);
    const ZoomObject& z = p.Layer().zooms[0];
    // The message display drew the view, then stepped it once (t = 0).
    EXPECT_EQ(z.dest, (ZoomRect{580, 430, 200, 150}));
    p.play.Frame(2);
    EXPECT_EQ(z.dest.x, 290);
    EXPECT_EQ(z.source.w, 600);
    p.play.Frame(2);
    EXPECT_EQ(z.dest, (ZoomRect{0, 0, 200, 150}));
    EXPECT_EQ(z.source, (ZoomRect{0, 0, 400, 300}));
    EXPECT_EQ(z.tracks[ZoomObject::kDestPos].active, 0);
}

TEST(ImageCommands, PictureOfThreeCharactersAndAZoomView)
{
    ImagePlay p(std::string(kScene) + "<ZoomCreate 1><ZoomVisible 0,ON><ZoomSrc 0,350,300,100,75><Update Cross,0><KW>");
    p.Game().GetSettings()[SettingsBlock::kEffectsOff] = 1;
    ASSERT_TRUE(p.play.Start());
    p.play.Frame();
    // No command gives a view its own tone; a save file does.
    ASSERT_EQ(p.Layer().zooms.size(), 1u);
    ZoomObject& z = p.Layer().zooms[0];
    z.effect.toneAmount = 255;
    z.effect.toneRed = 255;
    p.play.Frame();
    CDirectDrawSurface& screen = p.play.target;
    // Red 201 wide stands with its left edge at 200 - 100 = 100; its plane
    // is clear in its first 50 columns. Green at 400 - 78 = 322 and blue at
    // 600 - 49 = 551, standing on the bottom edge.
    EXPECT_EQ(Rgb(screen, 120, 300), ImagePlay::kBackground);
    EXPECT_EQ(Rgb(screen, 150, 300), ImagePlay::kRed);
    EXPECT_EQ(Rgb(screen, 150, 198), ImagePlay::kBackground);
    EXPECT_EQ(Rgb(screen, 150, 199), ImagePlay::kRed);
    EXPECT_EQ(Rgb(screen, 321, 500), ImagePlay::kBackground);
    EXPECT_EQ(Rgb(screen, 322, 500), ImagePlay::kGreen);
    EXPECT_EQ(Rgb(screen, 478, 500), ImagePlay::kGreen);
    EXPECT_EQ(Rgb(screen, 479, 500), ImagePlay::kBackground);
    EXPECT_EQ(Rgb(screen, 551, 599), ImagePlay::kBlue);
    EXPECT_EQ(Rgb(screen, 550, 599), ImagePlay::kBackground);
    // The zoom view (580, 430, 200 x 150) shows (350, 300, 100 x 75) of the
    // frame twice its size, the green character there, all toned full red.
    EXPECT_EQ(Rgb(screen, 579, 460), ImagePlay::kBlue);
    EXPECT_EQ(Rgb(screen, 580, 430), 0xFF0000u);
    EXPECT_EQ(Rgb(screen, 779, 579), 0xFF0000u);
    EXPECT_EQ(Rgb(screen, 600, 580), ImagePlay::kBlue);
    // The frame surface itself carries no view.
    EXPECT_EQ(Rgb(p.Layer().frame, 600, 500), ImagePlay::kBlue);

    // Green brought to the front covers red where they meet; hidden
    // objects leave the picture black.
    ImagePlay order("<ImageCreate 3><ImageLoad 0,bg.bmp,0,0><ImageLoad 1,red.bmp,0,0><ImageLoad 2,green.bmp,60,0>"
                    "<Update Cross,0><KW><ImagePry 2,1><Update Cross,0><KW>"
                    "<ImageVisible 0,OFF><ImageVisible 1,OFF><ImageVisible 2,OFF><Update Cross,0><KW>");
    order.Game().GetSettings()[SettingsBlock::kEffectsOff] = 1;
    ASSERT_TRUE(order.play.Start());
    // Update stops reading for the frame; the page wait follows in the next.
    order.play.Frame(2);
    EXPECT_EQ(Rgb(order.play.target, 100, 100), ImagePlay::kGreen);
    order.Game().EndPageWait();
    order.play.Frame(2);
    EXPECT_EQ(Rgb(order.play.target, 100, 100), ImagePlay::kRed);
    order.Game().EndPageWait();
    order.play.Frame(2);
    EXPECT_EQ(Rgb(order.play.target, 100, 100), 0u);
    EXPECT_EQ(Rgb(order.play.target, 700, 500), 0u);
}

struct UpdateCase {
    const char* args;
    int started; // a transition ran and the interpreter waited for it
    int refused = 0; // it could not run, so it handed the screen back at once
};

TEST(ImageUpdate, EachTypeStartsItsTransitionAndResumesTheInterpreter)
{
    const UpdateCase cases[] = {
        {"Cross,300", 1},
        {"Waip,300", 1},
        {"Circle,300", 1},
        {"Blind,300", 1},
        {"Water,10", 1},
        {"NoiseC,300", 1},
        {"ImageCross,300,rule.bmp", 1},
        {"ImageCross,300,rule.bmp,left", 1},
        {"ImageCross,300,rule.bmp,bottom", 1},
        {"ImageBlind,300,rule.bmp", 1},
        {"Pattern,300,strip.bmp,3,16,16", 1},
        // A pattern that cannot run still hands the screen back.
        {"Pattern,300,strip.bmp,-1,16,16", 1, 1},
        {"Pattern,300,strip.bmp,3,0,16", 1, 1},
        {"ImageCross,300,missing.bmp", 0},
        {"ImageBlind,300", 0},
        {"cross,300", 0},
        {"Fade,300", 0},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.args);
        ImagePlay p(std::string("<ImageCreate 2><ImageLoad 0,bg.bmp,0,0><ImageLoad 1,red.bmp,左><Update ") + c.args +
                    ">A<KW>");
        p.BuildCircleTables();
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        // The old frame is the black of the start, the new one the scene.
        EXPECT_EQ(Rgb(p.Layer().oldFrame, 150, 300), 0u);
        EXPECT_EQ(Rgb(p.Layer().frame, 150, 300), ImagePlay::kRed);
        if (!c.refused) {
            EXPECT_EQ(p.Game().IsLinked(), c.started ? 0 : 1);
            p.play.Frame();
            EXPECT_EQ(p.play.Chars(), c.started ? "" : "A");
        }
        // Clicked through, the transition ends with the new picture and
        // the interpreter reads on.
        p.play.Send(WM_LBUTTONDOWN);
        p.play.Send(WM_LBUTTONUP);
        p.play.Frame(3);
        EXPECT_EQ(p.Game().IsLinked(), 1);
        EXPECT_EQ(p.play.Chars(), "A");
        EXPECT_EQ(Rgb(p.play.target, 150, 300), ImagePlay::kRed);
        EXPECT_EQ(Rgb(p.play.target, 20, 20), ImagePlay::kBackground);
    }
}

TEST(ImageUpdate, TransitionsRunTheirLengthAndWaterAlwaysTakesThreeSeconds)
{
    struct Case {
        const char* args;
        CBaseTask* (*task)(CTransitionSet&);
        int minFrames, maxFrames;
    };
    const Case cases[] = {
        {"Cross,500", [](CTransitionSet& s) -> CBaseTask* { return &s.cross; }, 7, 10},
        {"Water,100", [](CTransitionSet& s) -> CBaseTask* { return &s.water; }, 85, 95},
        {"ImageCross,500,rule.bmp,top", [](CTransitionSet& s) -> CBaseTask* { return &s.imageCrossDirection; }, 7, 17},
        {"Waip,500", [](CTransitionSet& s) -> CBaseTask* { return &s.circle; }, 7, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ImagePlay p(std::string("<ImageCreate 1><ImageLoad 0,bg.bmp,0,0><Update ") + c.args + ">A<KW>");
        p.BuildCircleTables();
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        EXPECT_TRUE(p.play.host.tasks.Contains(c.task(p.transitions)));
        int frames = 0;
        while (!p.Game().IsLinked() && frames < 200) {
            p.play.Frame();
            ++frames;
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_FALSE(p.play.host.tasks.Contains(c.task(p.transitions)));
    }
}

TEST(ImageUpdate, SkipShowsTheNewFrameAtOnceAndFinishesRunningTracks)
{
    for (int skip : {1, 0}) {
        SCOPED_TRACE(skip ? "skip" : "effects off");
        ImagePlay p("<ImageCreate 2><ImageLoad 0,bg.bmp,0,0><ImageLoad 1,red.bmp,0,0>"
                    "<ImageMove 1,100,300,0><Update Cross,1000>A<KW>");
        p.Game().GetSettings()[skip ? SettingsBlock::kSkip : SettingsBlock::kEffectsOff] = 1;
        ASSERT_TRUE(p.play.Start());
        p.play.Frame();
        EXPECT_EQ(p.Game().IsLinked(), 1);
        EXPECT_FALSE(p.play.host.tasks.Contains(&p.transitions.cross));
        // The move was finished before the frame was composed.
        EXPECT_EQ(p.Object(1).x, 300);
        EXPECT_EQ(p.Game().IsAnimationRunning(), 0);
        p.play.Frame();
        EXPECT_EQ(p.play.Chars(), "A");
        EXPECT_EQ(Rgb(p.play.target, 350, 300), ImagePlay::kRed);
        EXPECT_EQ(Rgb(p.play.target, 100, 300), ImagePlay::kBackground);
    }
}

} // namespace

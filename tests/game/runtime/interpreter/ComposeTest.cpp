// The composition of the play screen: the objects by draw position, the
// letterbox bars right above the background, their level moving at every
// composition, and the target never showing what it held before.
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "tests/game/presentation/support/PlayFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using playtest::Solid;
using Rgb = std::array<int, 3>;

constexpr Rgb kBlack{0, 0, 0}, kRed{200, 0, 0}, kBlue{0, 0, 200}, kWhite{255, 255, 255}, kGreen{0, 200, 0};

class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive.Add("bg.bmp", Solid(800, 600, 200, 0, 0));
        m_archive.Add("half.bmp", Solid(400, 600, 200, 0, 0));
        m_archive.Add("chr.bmp", Solid(100, 100, 0, 0, 200, 255));
        m_archive.Open();
        m_game.SetSurfaceFormat(8888);
        m_game.InitPlayScreen();
        m_game.SetPictureServices({&m_archive.Files(), &m_anime, &m_images, nullptr});
        ASSERT_EQ(m_target.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        m_target.Fill(255, 255, 255);
    }

    // An object in the next slot, shown at (x, y).
    ImageObject& Add(const char* picture, int x, int y, int visible = 1)
    {
        ImageObject& o = m_game.GetPictures().images.emplace_back();
        o.surface = std::make_unique<CObjectSurface>(m_archive.Files(), m_anime);
        m_images.Load(&o, picture);
        o.inUse = 1;
        o.visible = visible;
        o.x = x;
        o.y = y;
        return o;
    }
    Rgb At(CDirectDrawSurface& s, int x, int y)
    {
        const std::uint8_t* p = s.Lock() + y * s.GetPitch() + x * 4;
        Rgb rgb{p[2], p[1], p[0]};
        s.Unlock();
        return rgb;
    }
    // Rows of the top and bottom bar that are black at column 200.
    std::pair<int, int> Bars()
    {
        int top = 0, bottom = 0;
        while (top < 600 && At(m_target, 200, top) == kBlack)
            ++top;
        while (bottom < 600 && At(m_target, 200, 599 - bottom) == kBlack)
            ++bottom;
        return {top, bottom};
    }

    playtest::PictureArchive m_archive;
    CAnimeManager m_anime{m_archive.Files()};
    CImageObjectManager m_images{m_archive.Files(), m_anime};
    CGameMain m_game;
    CDirectDrawSurface m_target;
};

TEST_F(ComposeTest, TheBarsLieAboveTheBackgroundAndBelowTheCharacters)
{
    Add("bg.bmp", 0, 0);
    Add("chr.bmp", 0, 0);
    m_game.SetScope(1, 1);
    m_game.ComposeFrame(&m_target);
    EXPECT_EQ(m_game.GetLetterboxLevel(), 255);
    EXPECT_EQ(At(m_target, 50, 30), kBlue) << "the character over the top bar";
    EXPECT_EQ(At(m_target, 200, 30), kBlack);
    EXPECT_EQ(Bars(), (std::pair{60, 152}));
    EXPECT_EQ(At(m_target, 200, 300), kRed);

    // By the draw-order table the character is at position 0: the bars
    // lie over it, and the background drawn after covers both.
    m_game.GetPictures().order = {1, 0};
    m_game.ComposeFrame(&m_target);
    EXPECT_EQ(At(m_target, 50, 30), kRed);
    EXPECT_EQ(At(m_target, 200, 30), kRed);
}

TEST_F(ComposeTest, TheBarsSlideOneStepAtEveryComposition)
{
    Add("bg.bmp", 0, 0);
    m_game.SetScope(1, 0);
    for (int n = 1; n <= 27; ++n) {
        m_game.ComposeFrame(&m_target);
        const int level = std::min(10 * n, 255);
        EXPECT_EQ(m_game.GetLetterboxLevel(), level) << n;
        EXPECT_EQ(Bars(), (std::pair{level * 60 / 255, level * 152 / 255})) << n;
    }
    m_game.SetScope(0, 0);
    for (int n = 1; n <= 26; ++n) {
        m_game.ComposeFrame(&m_target);
        const int level = std::max(255 - 10 * n, 0);
        EXPECT_EQ(Bars(), (std::pair{level * 60 / 255, level * 152 / 255})) << n;
    }
    EXPECT_EQ(m_game.GetLetterboxLevel(), 0);
    EXPECT_EQ(At(m_target, 200, 0), kRed);
    // At once: the full bars, and none.
    m_game.SetScope(1, 1);
    m_game.ComposeFrame(&m_target);
    EXPECT_EQ(Bars(), (std::pair{60, 152}));
    m_game.SetScope(0, 1);
    m_game.ComposeFrame(&m_target);
    EXPECT_EQ(Bars(), (std::pair{0, 0}));
}

// What the target held before never shows: with no background, a hidden
// one, or one that does not reach across the screen.
TEST_F(ComposeTest, WhatTheBackgroundLeavesOpenIsBlack)
{
    struct Case {
        const char* name;
        const char* picture;
        int x, visible;
        Rgb left, right;
    };
    const Case cases[] = {
        {"no objects", nullptr, 0, 1, kBlack, kBlack},
        {"hidden background", "bg.bmp", 0, 0, kBlack, kBlack},
        {"narrow background", "half.bmp", 0, 1, kRed, kBlack},
        {"background moved right", "bg.bmp", 400, 1, kBlack, kRed},
        {"covering background", "bg.bmp", 0, 1, kRed, kRed},
    };
    for (const Case& c : cases) {
        m_game.GetPictures().images.clear();
        if (c.picture)
            Add(c.picture, c.x, 0, c.visible);
        m_target.Fill(255, 255, 255);
        m_game.ComposeFrame(&m_target);
        EXPECT_EQ(At(m_target, 100, 300), c.left) << c.name;
        EXPECT_EQ(At(m_target, 700, 300), c.right) << c.name;
        EXPECT_NE(At(m_target, 700, 300), kWhite) << c.name;
    }
}

TEST_F(ComposeTest, RenderCopiesTheFrameUntilSomethingMovesAndComposesItOnceAfter)
{
    Add("bg.bmp", 0, 0);
    PictureLayer& screen = m_game.GetPictures();
    screen.frame.Fill(0, 200, 0);
    m_target.GetAlphaPlane().Create(800, 600);
    m_target.GetAlphaPlane().Fill(255);

    // Nothing moves: the frame surface as it stands.
    m_game.Render(&m_target);
    EXPECT_EQ(At(m_target, 400, 300), kGreen);
    const std::uint8_t* alpha = m_target.GetAlphaPlane().GetLine(300);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha[400], 0) << "the composition clears the target's alpha plane";

    // The bars slide: composed straight into the target every frame, the
    // frame surface left alone.
    m_game.SetScope(1, 0);
    m_game.SetAnimationRunning(1);
    m_game.Render(&m_target);
    EXPECT_EQ(m_game.IsAnimationRunning(), 1);
    EXPECT_EQ(At(m_target, 400, 300), kRed);
    EXPECT_EQ(At(screen.frame, 400, 300), kGreen);

    // Gone again: the last frame composes the frame surface too, and the
    // flag falls.
    m_game.SetScope(0, 1);
    m_game.Render(&m_target);
    EXPECT_EQ(m_game.IsAnimationRunning(), 0);
    EXPECT_EQ(At(screen.frame, 400, 300), kRed);
    EXPECT_EQ(At(screen.frame, 400, 0), kRed);
    screen.frame.Fill(0, 0, 200);
    m_game.Render(&m_target);
    EXPECT_EQ(At(m_target, 400, 300), kBlue);
}

// A still for the menu screens: the picture layer, and the bar only when
// the windows are asked for.
TEST_F(ComposeTest, ARedrawTakesTheBarOnlyWithTheWindows)
{
    Add("bg.bmp", 0, 0);
    m_game.ComposeFrame(&m_game.GetPictures().frame);
    int bars = 0;
    GameMainLinks links;
    links.drawSystemBar = [&](CDirectDrawSurface* target) {
        EXPECT_EQ(target, &m_target);
        ++bars;
    };
    m_game.SetLinks(links);
    m_game.Redraw(&m_target, 0);
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(At(m_target, 400, 300), kRed);
    m_game.Redraw(&m_target, 1);
    EXPECT_EQ(bars, 1);
}

} // namespace

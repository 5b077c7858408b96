// The sample game played from its title in the real application, frame by
// frame on the fake clock: the logo skipped by a click, the title's menu,
// new game into main.txt, a few pages, back to the title through the
// window menu's question, new game again, and quitting through the
// question with NO and then YES.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using framerunner::FrameRunner;
using pixelprobe::Near;
using framerunner::SampleGame;
using playsteps::ClickAt;
using playsteps::FramesUntil;

// The new-game button (item 1) of the sample's layout, its normal look.
constexpr int kNewGameX = 400, kNewGameY = 318;
constexpr int kQuitX = 400, kQuitY = 543;

TEST(TitlePlay, FromTheLogoThroughPlayBackToTheTitleAndOut)
{
    SampleGame sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    apptest::FakeYesNo& yesNo = sample.yesNo;
    bool ended = false;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CTitle& title = play.GetTitle();
        CGameMain& game = play.GetGameMain();
        r.Frames(3);
        ASSERT_EQ(title.GetState(), CTitle::kMovieWait);
        EXPECT_EQ(play.GetMovie().GetFinished(), 0) << "the logo movie plays";
        EXPECT_FALSE(game.IsLinked());

        // A click skips the movie and the attention picture.
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        r.Frames(2);
        EXPECT_EQ(play.GetMovie().GetFinished(), 1);
        tools::Picture menu = r.BackPicture();
        EXPECT_TRUE(Near(menu.Pixel(450, 305), 0x2A, 0x33, 0x54)) << "the new-game button";
        EXPECT_FALSE(Near(menu.Pixel(450, 395), 0x2A, 0x33, 0x54)) << "no appendix item on a first play";
        CSoundProcess* music = play.GetSoundChannels().GetSystemChannel(0);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->IsPlaying(), 1) << "the title music";

        // New game: the title fades into play of main.txt.
        ClickAt(r, kNewGameX, kNewGameY);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_FALSE(title.IsLinked());
        EXPECT_EQ(music->IsPlaying(), 0) << "new game stops the title music";
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        EXPECT_STREQ(game.GetWindow(0).text.speaker, "案内");
        for (int page = 0; page < 3; ++page) {
            r.Frames(60);
            r.Click(400, 300);
            ASSERT_TRUE(FramesUntil(r, [&] { return game.GetPageWait() == 1; }));
        }
        EXPECT_GE(game.GetBacklogCount(), 3);

        // The window menu's return to the title asks first.
        r.Command(CAdvApp::kCommandTitle);
        ASSERT_EQ(yesNo.shown.back(), 1);
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        r.Frames(2);
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(music->IsPlaying(), 1);
        const std::filesystem::path folder(runner.Folder());
        EXPECT_TRUE(std::filesystem::exists(folder / "kidoku.dat") ||
                    std::filesystem::exists(folder / "sys" / "kidoku.dat"));

        // New game again: the first page once more, now read.
        ClickAt(r, kNewGameX, kNewGameY);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_EQ(game.GetBacklogCount(), 0);
        EXPECT_STREQ(game.GetWindow(0).text.speaker, "案内");
        r.Command(CAdvApp::kCommandTitle);
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        r.Frames(2);

        // Quit: NO keeps the title, YES ends the run.
        ClickAt(r, kQuitX, kQuitY);
        ASSERT_EQ(yesNo.shown.back(), 0);
        yesNo.Answer(0);
        r.Frames(5);
        EXPECT_TRUE(r.Running());
        EXPECT_TRUE(title.IsLinked());
        ClickAt(r, kQuitX, kQuitY);
        yesNo.Answer(1);
        for (int i = 0; i < 10 && r.Running(); ++i)
            r.Frame();
        ended = !r.Running();
    }));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace

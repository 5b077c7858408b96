// The music room in the real application over the sample game, frame by
// frame on the fake clock, with the globals of a player who has seen the
// ending (written to the settings file by our tool): the title's appendix
// menu opens the room with the mouse, a track plays on system channel 1,
// the movie entry plays the sample's movie over the room, the script entry
// plays and returns to the room, and leaving brings the title music back.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"
#include "tools/option/OptionSeed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using framerunner::FrameRunner;
using framerunner::SampleGame;
using playsteps::FramesUntil;

// The buttons here take a click once their hover look shows.
constexpr auto& ClickAt = playsteps::HoverAndClick;

// The sample's layouts: the title's appendix item and its music item, the
// room's tracks and back button.
constexpr int kAppendixX = 400, kAppendixY = 408;
constexpr int kMusicX = 400, kMusicY = 318;
constexpr int kBackX = 728, kBackY = 568;
constexpr int TrackX(int k) { return 50 + (k % 3) * 240 + 110; }
constexpr int TrackY(int k) { return 120 + (k / 3) * 76 + 22; }

TEST(ModeSoundPlay, FromTheAppendixMenuThroughTracksMovieAndScriptBackToTheTitle)
{
    SampleGame sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    apptest::FakeYesNo& yesNo = sample.yesNo;
    std::string why;
    ASSERT_TRUE(tools::WriteOptionSeed(runner.Folder(), {{"g_clear", 1}}, &why)) << why;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CTitle& title = play.GetTitle();
        CModeSound& room = play.GetMusicRoom();
        CGameMain& game = play.GetGameMain();
        CSoundProcess* titleMusic = play.GetSoundChannels().GetSystemChannel(0);
        CSoundProcess* music = play.GetSoundChannels().GetSystemChannel(1);
        ASSERT_NE(titleMusic, nullptr);
        ASSERT_NE(music, nullptr);
        r.Frames(3);
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        ASSERT_TRUE(title.IsShown(4)) << "the ending's flag came from the settings file";

        ClickAt(r, kAppendixX, kAppendixY);
        ASSERT_TRUE(FramesUntil(r, [&] {
            return title.IsLinked() && title.GetState() == CTitle::kMenu && title.GetSubMenu() == CTitle::kAppendix;
        }));
        ClickAt(r, kMusicX, kMusicY);
        ASSERT_TRUE(FramesUntil(r, [&] { return room.IsLinked() && room.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(title.IsLinked());
        r.Frames(40);
        EXPECT_EQ(titleMusic->IsPlaying(), 0) << "the title music faded out";

        // A track: selected, then played once on channel 1.
        ClickAt(r, TrackX(0), TrackY(0));
        EXPECT_EQ(room.GetSelectedTrack(), 0);
        EXPECT_EQ(music->IsPlaying(), 0);
        ClickAt(r, TrackX(0), TrackY(0));
        r.Frames(2);
        EXPECT_STREQ(music->GetFileName(), "bgm01.ogg");
        EXPECT_EQ(music->IsPlaying(), 1);
        EXPECT_EQ(music->GetLoopFlag(), 0);

        // The movie: over the room, which a right click does not leave.
        ClickAt(r, TrackX(2), TrackY(2));
        ClickAt(r, TrackX(2), TrackY(2));
        ASSERT_EQ(play.IsMovieListed(), 1) << "op.mpg plays";
        EXPECT_EQ(music->IsPlaying(), 0) << "the music stopped for it";
        r.Post(WM_RBUTTONDOWN);
        r.Post(WM_RBUTTONUP);
        r.Settle();
        ClickAt(r, kBackX, kBackY);
        EXPECT_TRUE(room.IsLinked());
        EXPECT_EQ(room.GetState(), CMenuScreen::kInteract);
        ASSERT_TRUE(FramesUntil(r, [&] { return play.IsMovieListed() == 0; }));
        r.Frames(2);
        EXPECT_EQ(room.GetState(), CMenuScreen::kInteract) << "the room is back after the movie";

        // The script: play in game mode 3, then back to the room.
        ClickAt(r, TrackX(3), TrackY(3));
        ClickAt(r, TrackX(3), TrackY(3));
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_FALSE(room.IsLinked());
        EXPECT_FALSE(title.IsLinked()) << "the title waits for the room";
        EXPECT_EQ(game.GetGameMode(), 3);
        EXPECT_STREQ(game.GetScriptState().scriptName, "replay_station.txt");
        r.Command(CAdvApp::kCommandTitle);
        ASSERT_FALSE(yesNo.shown.empty());
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return room.IsLinked() && room.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_FALSE(title.IsLinked());
        EXPECT_EQ(game.GetGameMode(), 0);

        // Played to its end, the scene brings the room back by itself.
        for (int i = 0; i < 2 && !game.IsLinked(); ++i)
            ClickAt(r, TrackX(3), TrackY(3));
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        for (int i = 0; i < 20 && !room.IsLinked(); ++i) {
            ClickAt(r, 400, 300);
            r.Frames(10);
        }
        ASSERT_TRUE(FramesUntil(r, [&] { return room.IsLinked() && room.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(game.GetGameMode(), 0);

        // Leaving: the title's menu with its music fading in.
        ClickAt(r, TrackX(1), TrackY(1));
        ClickAt(r, TrackX(1), TrackY(1));
        r.Frames(2);
        EXPECT_STREQ(music->GetFileName(), "voice01.ogg");
        ClickAt(r, kBackX, kBackY);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        EXPECT_FALSE(room.IsLinked());
        EXPECT_STREQ(titleMusic->GetFileName(), "title_bgm.ogg");
        EXPECT_EQ(titleMusic->IsPlaying(), 1);
        EXPECT_EQ(titleMusic->GetLoopFlag(), 1);
        r.Frames(60);
        EXPECT_EQ(music->IsPlaying(), 0) << "the room's music faded out";
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace

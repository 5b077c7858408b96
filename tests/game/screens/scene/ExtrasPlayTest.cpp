// The sample game's replays played from its title in the real application,
// frame by frame on the fake clock: the appendix menu opens the scene
// replay, a scene of its second page plays in the interpreter and returns
// to that page, and the title comes back once the list is left; then the
// CG gallery replays a scene whose event picture unlocks a thumbnail, comes
// back to itself, and shows the picture in its viewer.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>

namespace {

using framerunner::FrameRunner;
using framerunner::SampleGame;
using playsteps::FramesUntil;
using playsteps::RightClick;

// The buttons here take a click once their hover look shows.
constexpr auto& ClickAt = playsteps::HoverAndClick;

// The sample's layouts: the title's appendix item and its sub-menu, and the
// list screens' second tab and thumbnails (128×96 from (48, 64), 144 by 118).
constexpr int kAppendixX = 400, kAppendixY = 408;
constexpr int kCgItemX = 400, kCgItemY = 363;
constexpr int kSceneItemX = 400, kSceneItemY = 408;
constexpr int kSecondTabX = 128, kTabY = 568;
// Clicks through the replayed scene's page until play ends.
void PlayToTheEnd(FrameRunner& r, CGameMain& game)
{
    for (int i = 0; i < 5 && game.IsLinked(); ++i) {
        r.Frames(30);
        r.Click(400, 300);
        r.Frames(5);
    }
}

int ThumbX(int row) { return 112 + 144 * (row % 5); }
int ThumbY(int row) { return 112 + 118 * (row / 5); }

TEST(ExtrasPlay, SceneReplayAndGalleryReplayComeBackToTheirScreens)
{
    SampleGame sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CTitle& title = play.GetTitle();
        CGameMain& game = play.GetGameMain();
        CModeScene& scenes = play.GetModeScene();
        CModeCg& gallery = play.GetModeCg();
        auto menu = [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; };
        r.Frames(3);
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, menu));
        // What the sample's ending sets and keeps in the settings file
        // (each start of play reads the globals from it): the appendix shows.
        runner.App().GetVariableTable().SetValue("g_clear", 1);
        play.SaveSettings();
        ClickAt(r, kAppendixX, kAppendixY);
        ASSERT_TRUE(FramesUntil(r, [&] { return menu() && title.GetSubMenu() == CTitle::kAppendix; }));

        // The scene replay: the second page's scene.
        ClickAt(r, kSceneItemX, kSceneItemY);
        ASSERT_TRUE(FramesUntil(r, [&] { return scenes.IsLinked() && scenes.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(title.IsLinked());
        ClickAt(r, kSecondTabX, kTabY);
        ASSERT_EQ(scenes.GetScenes().GetPages().GetPage(), 1);
        ClickAt(r, ThumbX(0), ThumbY(0));
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_STREQ(game.GetScriptState().scriptName, "replay_calls.txt");
        EXPECT_EQ(game.GetGameMode(), 2);
        EXPECT_FALSE(scenes.IsLinked());
        EXPECT_FALSE(title.IsLinked()) << "the title waits for the list";
        PlayToTheEnd(r, game);
        // The scene's end returns to the list, on its page.
        ASSERT_TRUE(FramesUntil(r, [&] { return scenes.IsLinked() && scenes.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(scenes.GetScenes().GetPages().GetPage(), 1);
        EXPECT_EQ(game.GetGameMode(), 0);
        EXPECT_EQ(scenes.GetOwner(), &title);
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, menu));
        EXPECT_FALSE(scenes.IsLinked());

        // The gallery: the flag entry replays the station scene in game
        // mode 1, which shows its event picture.
        ClickAt(r, kCgItemX, kCgItemY);
        ASSERT_TRUE(FramesUntil(r, [&] { return gallery.IsLinked() && gallery.GetState() == CMenuScreen::kInteract; }));
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 0) << "the station at night not seen yet";
        ClickAt(r, ThumbX(3), ThumbY(3));
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_STREQ(game.GetScriptState().scriptName, "replay_station.txt");
        EXPECT_EQ(game.GetGameMode(), 1);
        EXPECT_FALSE(title.IsLinked()) << "the title waits for the gallery";
        EXPECT_EQ(game.IsCgSeen("ev_station_night.bmp"), 1);
        PlayToTheEnd(r, game);
        ASSERT_TRUE(FramesUntil(r, [&] { return gallery.IsLinked() && gallery.GetState() == CMenuScreen::kInteract; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(gallery.GetOwner(), &title);
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 1);
        ClickAt(r, ThumbX(0), ThumbY(0));
        ASSERT_TRUE(FramesUntil(r, [&] { return gallery.IsLinked() && gallery.GetState() == CModeCg::kViewer; }));
        EXPECT_EQ(gallery.GetViewPicture().GetWidth(), 800);
        r.Frames(2);
        r.Click(400, 300);
        ASSERT_TRUE(FramesUntil(r, [&] { return gallery.IsLinked() && gallery.GetState() == CMenuScreen::kInteract; }));
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, menu));
        EXPECT_FALSE(gallery.IsLinked());
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace

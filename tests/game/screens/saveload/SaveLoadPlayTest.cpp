// The save and load screen in the real application with the sample game,
// frame by frame on the fake clock: saved into a slot from play (F2), back
// to play, on to the title, loaded from the title's load screen, and play
// goes on from the saved page.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using framerunner::FrameRunner;
using framerunner::SampleGame;
using playsteps::ClickAt;
using playsteps::FramesUntil;

// The sample's title items and save-screen slots.
constexpr int kNewGameX = 400, kNewGameY = 318;
constexpr int kLoadX = 400, kLoadY = 363;
// Slot k of the sample's layout: five columns of 128 x 96 from (48, 64).
int SlotX(int k) { return 48 + 144 * (k % 5) + 64; }
int SlotY(int k) { return 64 + 118 * (k / 5) + 48; }

struct Page {
    std::string script;
    std::int32_t readPosition = 0;
    std::int32_t chars = 0;
    std::string speaker;
};

Page PageOf(CGameMain& game)
{
    return {game.GetScriptState().scriptName, game.GetReadPosition(), game.GetWindow(0).text.count,
            game.GetWindow(0).text.speaker};
}

TEST(SaveLoadPlay, SavedFromPlayAndLoadedFromTheTitle)
{
    SampleGame sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    apptest::FakeYesNo& yesNo = sample.yesNo;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CTitle& title = play.GetTitle();
        CGameMain& game = play.GetGameMain();
        CSaveLoad& screen = play.GetSaveLoad();
        auto interacting = [&] { return screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract; };
        r.Frames(3);
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        r.Frames(2);
        ClickAt(r, kNewGameX, kNewGameY);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        for (int page = 0; page < 2; ++page) {
            r.Frames(60);
            r.Click(400, 300);
            ASSERT_TRUE(FramesUntil(r, [&] { return game.GetPageWait() == 1; }));
        }
        r.Frames(60);
        const Page saved = PageOf(game);
        const int sceneNo = runner.App().GetVariableTable().GetValue("scene_no");

        // F2 opens the save screen over play; a click on the empty slot 3
        // saves without a question.
        r.Key(VK_F2);
        ASSERT_TRUE(FramesUntil(r, interacting));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(screen.GetMode(), CSaveLoad::kSave);
        ClickAt(r, SlotX(3), SlotY(3));
        r.Frames(2);
        EXPECT_TRUE(yesNo.shown.empty());
        const std::filesystem::path file = std::filesystem::path(runner.Folder()) / "save" / "save3.sav";
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_TRUE(screen.IsSlotFilled(3));
        EXPECT_EQ(game.GetSettings()[SettingsBlock::kLastSaveSlot], 3);

        // A right click goes back to play, which goes on.
        r.Post(WM_RBUTTONDOWN);
        r.Settle();
        r.Post(WM_RBUTTONUP);
        r.Settle();
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked(); }));
        EXPECT_FALSE(screen.IsLinked());
        r.Frames(30);
        r.Click(400, 300);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.GetPageWait() == 1 && game.GetReadPosition() != saved.readPosition; }));

        // To the title, then its load screen opens on the page and slot last
        // used; loading slot 3 asks, and YES starts play from the file.
        r.Command(CAdvApp::kCommandTitle);
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        r.Frames(2);
        ClickAt(r, kLoadX, kLoadY);
        ASSERT_TRUE(FramesUntil(r, interacting));
        EXPECT_EQ(screen.GetMode(), CSaveLoad::kLoad);
        EXPECT_EQ(screen.GetOwner(), &title);
        ClickAt(r, SlotX(3), SlotY(3));
        ASSERT_FALSE(yesNo.shown.empty());
        EXPECT_EQ(yesNo.shown.back(), CSaveLoad::kLoadQuestion);
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_FALSE(title.IsLinked());
        EXPECT_FALSE(screen.IsLinked());
        const Page loaded = PageOf(game);
        EXPECT_EQ(loaded.script, saved.script);
        EXPECT_EQ(loaded.readPosition, saved.readPosition);
        EXPECT_EQ(loaded.chars, saved.chars);
        EXPECT_EQ(loaded.speaker, saved.speaker);
        EXPECT_EQ(runner.App().GetVariableTable().GetValue("scene_no"), sceneNo);

        // On a page; F3 opens the load screen over play, and a load there
        // brings the saved page back once the screen has faded out.
        r.Frames(30);
        r.Click(400, 300);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.GetPageWait() == 1 && game.GetReadPosition() != saved.readPosition; }));
        r.Key(VK_F3);
        ASSERT_TRUE(FramesUntil(r, interacting));
        EXPECT_EQ(screen.GetMode(), CSaveLoad::kLoad);
        EXPECT_EQ(screen.GetOwner(), &game);
        EXPECT_FALSE(play.GetDrawMessage().IsLinked()) << "the message display is out while the screen shows";
        ClickAt(r, SlotX(3), SlotY(3));
        EXPECT_EQ(yesNo.shown.back(), CSaveLoad::kLoadQuestion);
        yesNo.Answer(1);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && !screen.IsLinked(); }));
        r.Frames(3);
        EXPECT_EQ(game.GetReadPosition(), saved.readPosition);
        EXPECT_EQ(game.GetWindow(0).text.count, saved.chars);
        EXPECT_TRUE(play.GetDrawMessage().IsLinked()) << "play puts its overlays back";
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace

// The backlog in the real application, frame by frame on the fake clock:
// a few pages of the sample game's sound scene, the backlog opened with
// the wheel, paged back and left by right click, then opened by the
// system-button bar; then the scene's page of three voices heard again
// from the backlog, the voices stopped on leaving, and play going on.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/SamplePlay.h"
#include "tests/support/PlaySteps.h"

#include <gtest/gtest.h>

namespace {

using framerunner::FrameRunner;
using pixelprobe::CountPixels;
using framerunner::SamplePlay;
using playsteps::ClickAt;
using playsteps::MoveTo;

// The backlog's steps come within 600 frames.
template <class Pred>
bool FramesUntil(FrameRunner& r, Pred pred, int limit = 600)
{
    return playsteps::FramesUntil(r, pred, limit);
}

bool UntilPage(FrameRunner& r, CGameMain& game)
{
    return FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() && !game.GetMovieWait(); });
}

bool UntilInteracting(FrameRunner& r, CHistory& history)
{
    return FramesUntil(r, [&] { return history.IsLinked() && history.GetState() == CMenuScreen::kInteract; });
}

void Wheel(FrameRunner& r, int delta)
{
    r.Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta))), MAKELPARAM(400, 300));
    r.Settle();
}

void RightClick(FrameRunner& r)
{
    r.Post(WM_RBUTTONDOWN, 0, MAKELPARAM(400, 300));
    r.Settle();
    r.Post(WM_RBUTTONUP, 0, MAKELPARAM(400, 300));
    r.Settle();
}

// The middle of the sample bar's バックログ button.
constexpr int kBarBacklogX = 290 + 146 + 32, kBarY = 384 + 4 + 12;

// Pixels of the rectangle brighter than the darkened play screen can be.
int Bright(tools::Picture& p, int x0, int y0, int w, int h)
{
    return CountPixels(p, x0, y0, w, h,
                       [](const std::uint8_t* px) { return px[0] > 160 && px[1] > 160 && px[2] > 160; });
}

TEST(HistoryPlay, OpenedWithTheWheelPagedBackAndVoicesHeardAgain)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CHistory& history = play.GetHistory();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        ASSERT_TRUE(UntilPage(r, game));
        // Nothing kept yet: the wheel opens nothing and play goes on.
        Wheel(r, 120);
        r.Frames(2);
        EXPECT_FALSE(history.IsLinked());
        EXPECT_TRUE(game.IsLinked());
        // The hub's next scene is the sound scene.
        ASSERT_EQ(runner.App().GetVariableTable().SetValue("scene_no", 9), 1);
        for (int i = 0; i < 3; ++i) {
            ClickAt(r, 400, 300);
            ASSERT_TRUE(UntilPage(r, game));
        }
        const int kept = game.GetBacklogCount();
        ASSERT_GE(kept, 2);

        // The wheel turned away from the player opens the backlog on the
        // newest page.
        Wheel(r, 120);
        ASSERT_TRUE(UntilInteracting(r, history));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(history.GetCount(), kept);
        EXPECT_EQ(history.GetPosition(), kept - 1);
        r.Frames(2);
        tools::Picture shown = r.BackPicture();
        EXPECT_GT(Bright(shown, 106, 40, 600, 80), 100) << "the newest page's text";
        EXPECT_EQ(Bright(shown, 106, 200, 600, 200), 0) << "nothing after the newest page";

        // Paged back by the wheel and the up arrow.
        Wheel(r, 120);
        EXPECT_EQ(history.GetPosition(), kept - 2);
        EXPECT_EQ(history.GetEntryCount(), 2);
        ClickAt(r, 770, 22);
        EXPECT_EQ(history.GetPosition(), std::max(kept - 3, 0));
        r.Frames(2);
        shown = r.BackPicture();
        const CHistory::Entry& second = history.GetEntry(1);
        EXPECT_GT(Bright(shown, 106, second.y, 600, 40), 50) << "the second page listed";

        // Right click: back to play, which goes on.
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() != 0; }));
        EXPECT_FALSE(history.IsLinked());

        // The system-button bar's backlog button opens it too.
        ClickAt(r, kBarBacklogX, kBarY);
        ASSERT_TRUE(UntilInteracting(r, history));
        EXPECT_EQ(history.GetPosition(), kept - 1);
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() != 0; }));

        ClickAt(r, 400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(game.GetBacklogCount(), kept + 1);

        // The page of three voices, then the page after it.
        ASSERT_STREQ(game.GetScriptState().scriptName, "sound.txt");
        ClickAt(r, 400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        const int voicePage = (game.GetBacklogWriteIndex() + CGameMain::kBacklogSize - 1) % CGameMain::kBacklogSize;
        ASSERT_STREQ(game.GetBacklogVoice(voicePage, 0), "voice01.ogg");

        Wheel(r, 120);
        ASSERT_TRUE(UntilInteracting(r, history));
        const CHistory::Entry& top = history.GetEntry(0);
        ASSERT_EQ(top.voiceX, 82);
        ASSERT_EQ(top.voiceY, 48);
        CSoundChannelSet& sound = play.GetSoundChannels();
        ClickAt(r, top.voiceX + 10, top.voiceY + 10);
        const char* expected[] = {"voice01.ogg", "voice02.ogg", "voice03.ogg"};
        for (int i = 0; i < 3; ++i) {
            CSoundProcess* channel = sound.GetSystemChannel(4 + i);
            ASSERT_NE(channel, nullptr);
            EXPECT_STREQ(channel->GetFileName(), expected[i]) << "channel " << 4 + i;
            EXPECT_EQ(channel->IsLoaded(), 1);
            EXPECT_EQ(channel->IsLooping(), 0);
        }

        // Leaving stops them; play takes the next click.
        RightClick(r);
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() != 0; }));
        for (int i = 4; i <= 6; ++i)
            EXPECT_EQ(sound.GetSystemChannel(i)->IsPlaying(), 0) << "channel " << i;
        const int before = game.GetBacklogCount();
        ClickAt(r, 400, 300);
        EXPECT_TRUE(FramesUntil(r, [&] { return game.GetBacklogCount() == before + 1; }));
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace

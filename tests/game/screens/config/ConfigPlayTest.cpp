// The configuration screen in the real application with the sample game,
// frame by frame on the fake clock: opened from the title's menu with the
// mouse, its sliders heard on the title music's channel, the display
// switched, left by a right click with option.dat written, the options
// back in a new run; and opened from play, where the text rate it sets
// shows on the next page.
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/interpreter/CGamePlay.h"
#include "game/runtime/save/SystemDataFile.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using framerunner::FrameRunner;
using framerunner::SampleGame;
using playsteps::ClickAt;
using playsteps::FramesUntil;
using playsteps::MoveTo;

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A slider dragged to x on its row: pressed there, held a frame, let go.
void Drag(FrameRunner& r, int x, int rowY)
{
    MoveTo(r, x, rowY + 4);
    r.Post(WM_LBUTTONDOWN, MK_LBUTTON, At(x, rowY + 4));
    r.Settle();
    r.Frames(2);
    r.Post(WM_LBUTTONUP, 0, At(x, rowY + 4));
    r.Settle();
}

void RightClick(FrameRunner& r)
{
    r.Post(WM_RBUTTONDOWN, MK_RBUTTON, At(700, 40));
    r.Settle();
    r.Post(WM_RBUTTONUP, 0, At(700, 40));
    r.Settle();
}

constexpr int kConfigItemX = 400, kConfigItemY = 498;
// The sample's system-button bar: the middle of its コンフィグ button.
constexpr int kBarConfigX = 290 + 359 + 32, kBarY = 384 + 4 + 12;
constexpr int kTextRateRow = 122, kMasterRow = 282, kBgmRow = 362, kSeRow = 522;
// A slider's x for value v (the middle of its span).
constexpr int SliderX(int v) { return 557 + 20 * v; }

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Game : SampleGame {
    using SampleGame::SampleGame;
    bool ConfigShown()
    {
        CConfig& config = play.GetConfig();
        return config.IsLinked() && config.GetState() == CMenuScreen::kInteract;
    }
    void ToTheTitleMenu(FrameRunner& r)
    {
        r.Frames(3);
        r.Click(400, 200);
        ASSERT_TRUE(FramesUntil(r, [&] {
            return play.GetTitle().IsLinked() && play.GetTitle().GetState() == CTitle::kMenu;
        }));
        r.Frames(2);
    }
};

TEST(ConfigPlay, FromTheTitleHeardShownAndKeptForTheNextRun)
{
    std::vector<std::uint8_t> saved;
    {
        Game g(CGamePlay::FirstScreen::kTitle);
        ASSERT_TRUE(g.runner.Run([&](FrameRunner& r) {
            g.ToTheTitleMenu(r);
            CSoundProcess* music = g.play.GetSoundChannels().GetSystemChannel(0);
            ASSERT_NE(music, nullptr);
            ASSERT_EQ(music->IsPlaying(), 1);
            EXPECT_EQ(music->GetCombinedVolume(), -1000) << "BGM 9 of the defaults";

            ClickAt(r, kConfigItemX, kConfigItemY);
            ASSERT_TRUE(FramesUntil(r, [&] { return g.ConfigShown(); }));
            EXPECT_FALSE(g.play.GetTitle().IsLinked());
            tools::Picture shown = r.BackPicture();
            const std::uint8_t* bar = shown.Pixel(557 + 20 * 9 + 1, kBgmRow + 4);
            EXPECT_EQ(bar[0], 0xFF) << "the BGM bar's knob at 9";

            // The title music follows the BGM and master sliders, not the
            // effects slider.
            Drag(r, SliderX(2), kBgmRow);
            EXPECT_EQ(music->GetCombinedVolume(), -8000);
            Drag(r, SliderX(0), kSeRow);
            EXPECT_EQ(music->GetCombinedVolume(), -8000);
            Drag(r, SliderX(5), kMasterRow);
            EXPECT_LT(music->GetCombinedVolume(), -8000);
            EXPECT_EQ(music->IsPlaying(), 1);
            Drag(r, SliderX(10), kTextRateRow);

            // Full screen at the click, and back to the window.
            EXPECT_EQ(r.App().GetDraw().IsFullScreen(), 0);
            ClickAt(r, 70, 120);
            r.Frames(1);
            EXPECT_EQ(r.App().GetDraw().IsFullScreen(), 1);
            ClickAt(r, 150, 120);
            r.Frames(1);
            EXPECT_EQ(r.App().GetDraw().IsFullScreen(), 0);
            // Right-click action: skip mode (2).
            ClickAt(r, 300, 205);

            RightClick(r);
            ASSERT_TRUE(FramesUntil(r, [&] {
                return g.play.GetTitle().IsLinked() && g.play.GetTitle().GetState() == CTitle::kMenu;
            }));
            EXPECT_FALSE(g.play.GetConfig().IsLinked());
            const SettingsBlock& s = g.play.GetGameMain().GetSettings();
            EXPECT_EQ(s[SettingsBlock::kBgmVolume], 2);
            EXPECT_EQ(s[SettingsBlock::kSeVolume], 0);
            EXPECT_EQ(s[SettingsBlock::kMasterVolume], 5);
            EXPECT_EQ(s[SettingsBlock::kTextRate], 10);
            EXPECT_EQ(s[SettingsBlock::kRightClick], 2);
            EXPECT_EQ(s[SettingsBlock::kWindowMode], 1);

            saved = ReadAll(std::filesystem::path(g.runner.Folder()) / "sys" / "option.dat");
            SystemData data;
            std::string why;
            ASSERT_TRUE(SystemDataFile::Read(saved.data(), saved.size(), data, why)) << why;
            for (int word = 3; word <= 18; ++word)
                EXPECT_EQ(data.settings[word], s[word]) << "word " << word;
        }));
        EXPECT_TRUE(g.runner.Boxes().empty());
    }

    // A new run of a fresh installation given that file.
    Game g(CGamePlay::FirstScreen::kTitle);
    std::filesystem::create_directories(std::filesystem::path(g.runner.Folder()) / "sys");
    {
        std::ofstream out(std::filesystem::path(g.runner.Folder()) / "sys" / "option.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(saved.data()), static_cast<std::streamsize>(saved.size()));
    }
    ASSERT_TRUE(g.runner.Run([&](FrameRunner& r) {
        const SettingsBlock& s = g.play.GetGameMain().GetSettings();
        EXPECT_EQ(s[SettingsBlock::kBgmVolume], 2);
        EXPECT_EQ(s[SettingsBlock::kTextRate], 10);
        EXPECT_EQ(s[SettingsBlock::kRightClick], 2);
        g.ToTheTitleMenu(r);
        CSoundProcess* music = g.play.GetSoundChannels().GetSystemChannel(0);
        ASSERT_NE(music, nullptr);
        EXPECT_LT(music->GetCombinedVolume(), -8000) << "the title music at the kept levels";
        ClickAt(r, kConfigItemX, kConfigItemY);
        ASSERT_TRUE(FramesUntil(r, [&] { return g.ConfigShown(); }));
        EXPECT_EQ(g.play.GetConfig().GetWorking(SettingsBlock::kBgmVolume), 2);
        EXPECT_EQ(g.play.GetConfig().GetWorking(SettingsBlock::kMasterVolume), 5);
    }));
}

TEST(ConfigPlay, FromPlayTheTextRateShowsOnTheNextPage)
{
    Game g(CGamePlay::FirstScreen::kPlay);
    ASSERT_TRUE(g.runner.Run([&](FrameRunner& r) {
        CGameMain& game = g.play.GetGameMain();
        ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        // Advances to the next page and answers how far its text is shown
        // after a few frames.
        auto nextPage = [&](int frames) {
            // A page still being revealed shows whole at a click; the
            // next click goes on to the next page.
            const MessageText& shown = game.GetWindow(0).text;
            for (int i = 0; i < 5 && shown.nextReveal < shown.count; ++i) {
                r.Click(400, 300);
                r.Frames(2);
            }
            const int pushed = game.GetBacklogCount();
            r.Click(400, 300);
            FramesUntil(r, [&] { return game.GetBacklogCount() > pushed; }, 100);
            r.Frames(frames);
            const MessageText& t = game.GetWindow(0).text;
            return std::pair<int, int>(t.nextReveal, t.count);
        };
        for (int rate : {0, 10}) {
            SCOPED_TRACE(rate);
            ASSERT_EQ(g.play.GetConfig().IsLinked(), 0);
            if (rate == 0) {
                // The system-button bar's コンフィグ button.
                ClickAt(r, kBarConfigX, kBarY);
            } else {
                // The right click, now set to open the screen.
                ASSERT_EQ(game.GetSettings()[SettingsBlock::kRightClick], 1);
                RightClick(r);
            }
            ASSERT_TRUE(FramesUntil(r, [&] { return g.ConfigShown(); }, 100));
            EXPECT_FALSE(game.IsLinked()) << "play waits behind the screen";
            EXPECT_FALSE(r.App().GetSystemButtons().IsLinked()) << "the overlays are out";
            Drag(r, rate == 0 ? 540 : SliderX(10), kTextRateRow);
            // Right-click action: open the configuration (1).
            if (rate == 0)
                ClickAt(r, 450, 205);
            RightClick(r);
            ASSERT_TRUE(FramesUntil(r, [&] { return game.IsLinked() && !g.play.GetConfig().IsLinked(); }));
            EXPECT_EQ(game.GetSettings()[SettingsBlock::kTextRate], rate);
            r.Frames(60);
            const auto [shown, count] = nextPage(4);
            ASSERT_GT(count, 4);
            if (rate == 0)
                EXPECT_LE(shown, 2) << "one character in nine frames";
            else
                EXPECT_GE(shown, count) << "the whole page at once";
            ASSERT_TRUE(FramesUntil(r, [&] { return game.GetPageWait() == 1; }));
        }
    }));
    EXPECT_TRUE(g.runner.Boxes().empty());
}

} // namespace

// The configuration screen in a task list of its own on the fake clock, its
// neighbours recorded: every option button against the word it sets, the
// sliders' positions and values, what is applied when, the muted sliders,
// values from a damaged settings file, a question open over the screen,
// and leaving to the title and to play with the settings written.
//
// The button picture is drawn so that each pixel tells where it came from
// (red: x mod 256, green: y, blue: 1 + x / 256), so a probe of the screen
// reads which look of which button or bar was copied there.
#include "engine/util/CLogFile.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/interpreter/SettingsBlock.h"
#include "game/screens/config/CConfig.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using screentest::kFrameMs;
using screentest::Opener;

void DrawCodedButtons(CDirectDrawSurface& s)
{
    s.Create(880, 232, CDirectDrawSurface::kCapsSystemMemory, 8888);
    std::uint8_t* bits = s.Lock();
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) {
            std::uint8_t* p = bits + y * s.GetPitch() + x * 4;
            p[0] = static_cast<std::uint8_t>(1 + x / 256);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x % 256);
            p[3] = 0;
        }
    s.Unlock();
}

struct Source {
    int x = -1, y = -1; // -1: the background
    bool operator==(const Source&) const = default;
};

struct World : screentest::MenuWorld {
    Opener title;
    CConfig screen;
    SettingsBlock settings;
    int mouseX = 700, mouseY = 40;
    int writeAnswer = 1;
    bool missingPictures = false;
    int applied = 0, writes = 0;
    std::vector<int> fullScreen;
    // The settings block as it was at each write.
    std::vector<SettingsBlock> written;

    World()
    {
        settings.SetDefaults();
        screen.SetServices(RecordedServices());

        ConfigLinks links;
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& surface) {
            calls.push_back("load " + std::string(name));
            if (missingPictures)
                return 0;
            if (name == CConfig::kButtonPicture)
                DrawCodedButtons(surface);
            else {
                surface.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
                surface.Fill(0, 0, 0);
            }
            return 1;
        };
        links.settings = &settings;
        links.setFullScreen = [this](int flag) { fullScreen.push_back(flag); };
        links.applyVolumes = [this] { ++applied; };
        links.writeSystemData = [this] {
            ++writes;
            written.push_back(settings);
            return writeAnswer;
        };
        links.mousePosition = [this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        };
        screen.SetLinks(std::move(links));
    }
    int OpenBy(Opener& owner) { return MenuWorld::OpenBy(screen, owner); }
    void OpenAndWait(Opener& owner)
    {
        ASSERT_EQ(OpenBy(owner), 1);
        for (int i = 0; i < 100 && !(screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract); ++i)
            Frame();
        ASSERT_EQ(screen.GetState(), CMenuScreen::kInteract);
        Frame();
    }
    LRESULT Send(UINT msg) { return host.receivers.Dispatch(nullptr, msg, 0, 0); }
    void MoveTo(int x, int y)
    {
        mouseX = x;
        mouseY = y;
    }
    void ClickAt(int x, int y)
    {
        MoveTo(x, y);
        Send(WM_LBUTTONDOWN);
        Send(WM_LBUTTONUP);
        Frame();
    }
    // Which part of the button picture the screen shows at (x, y).
    Source At(int x, int y)
    {
        const std::uint8_t* bits = back.Lock();
        const std::uint8_t* p = bits + y * back.GetPitch() + x * 4;
        Source s;
        if (p[0] != 0) {
            s.x = p[2] + 256 * (p[0] - 1);
            s.y = p[1];
        }
        back.Unlock();
        return s;
    }
};

// The bar of value v as the screen shows it at the slider of row y.
Source BarAt(World& w, int rowY) { return w.At(CConfig::kBarX + 1, rowY + 1); }
Source BarOf(int value) { return {1, (28 - value) * 8 + 1}; }

TEST(Config, EveryOptionButtonSetsItsWordAtOnce)
{
    struct Case {
        int x, y;     // the click
        int word;     // settings word
        int before, after;
        int lookX, lookY; // top-left of the clicked button, -1 for none
        int sourceX, litY;
    };
    const Case cases[] = {
        // window mode: full screen and window; corners and edges are inside
        {55, 110, 5, 1, 0, 55, 110, 0, 24},
        {103, 134, 5, 1, 0, 55, 110, 0, 24},
        {132, 110, 5, 0, 1, 132, 110, 48, 24},
        {228, 134, 5, 0, 1, 132, 110, 48, 24},
        {117, 120, 5, 0, 0, -1, -1, 0, 0},
        {117, 120, 5, 1, 1, -1, -1, 0, 0},
        // right-click action: 0, 2, 1 from left to right
        {60, 200, 3, 2, 0, 55, 196, 144, 24},
        {300, 200, 3, 0, 2, 214, 196, 272, 24},
        {496, 220, 3, 0, 1, 400, 196, 432, 24},
        // voice mode: 0 and 2; the second button is one row lower
        {100, 290, 4, 2, 0, 55, 284, 528, 24},
        {250, 307, 4, 0, 2, 204, 284, 656, 24},
        {250, 308, 4, 0, 0, -1, -1, 0, 0},
        // effects off
        {70, 380, 6, 1, 0, 55, 370, 784, 24},
        {150, 393, 6, 0, 1, 135, 370, 832, 24},
        // skip unread
        {100, 460, 7, 1, 0, 55, 456, 0, 72},
        {300, 460, 7, 0, 1, 224, 456, 160, 72},
        // word 8: the upper row sets 1, the lower 0
        {200, 550, 8, 0, 1, 55, 542, 320, 72},
        {478, 591, 8, 1, 0, 55, 568, 0, 120},
        {200, 566, 8, 1, 1, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        w.settings[c.word] = c.before;
        w.OpenAndWait(w.title);
        const int appliedBefore = w.applied;
        w.ClickAt(c.x, c.y);
        SCOPED_TRACE(testing::Message() << "click " << c.x << "," << c.y << " word " << c.word);
        EXPECT_EQ(w.screen.GetWorking(c.word), c.after);
        EXPECT_EQ(w.settings[c.word], c.after) << "applied with the click";
        EXPECT_EQ(w.applied, appliedBefore + 1);
        if (c.lookX >= 0) {
            w.MoveTo(700, 40);
            w.Frame();
            EXPECT_EQ(w.At(c.lookX + 1, c.lookY + 1), (Source{c.sourceX + 1, c.litY + 1})) << "shown lit";
        }
    }
}

TEST(Config, AButtonShowsLitByItsValueOrByTheMouse)
{
    World w;
    w.settings[SettingsBlock::kWindowMode] = 1;
    w.OpenAndWait(w.title);
    EXPECT_EQ(w.At(56, 111), (Source{1, 1})) << "full screen: normal";
    EXPECT_EQ(w.At(133, 111), (Source{49, 25})) << "window: lit by its value";
    w.MoveTo(60, 115);
    w.Frame();
    EXPECT_EQ(w.At(56, 111), (Source{1, 25})) << "lit under the mouse";
    EXPECT_EQ(w.screen.GetWorking(SettingsBlock::kWindowMode), 1) << "hovering changes nothing";
}

// The buttons of a group are handled in order: a click on a later one
// leaves an earlier one lit by the old value for the frame of the click.
TEST(Config, AnEarlierButtonOfTheGroupShowsTheOldValueForOneFrame)
{
    struct Case {
        int word, before, after;
        int clickX, clickY;     // on the later button
        int earlierX, earlierY; // top-left of the earlier button
        int sourceX, normalY, litY;
    };
    const Case cases[] = {
        {SettingsBlock::kWindowMode, 0, 1, 150, 120, 55, 110, 0, 0, 24},
        {SettingsBlock::kRightClick, 0, 1, 450, 200, 55, 196, 144, 0, 24},
        {SettingsBlock::kSkipUnread, 0, 1, 300, 460, 55, 456, 0, 48, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        World w;
        w.settings[c.word] = c.before;
        w.OpenAndWait(w.title);
        w.ClickAt(c.clickX, c.clickY);
        EXPECT_EQ(w.settings[c.word], c.after);
        EXPECT_EQ(w.At(c.earlierX + 1, c.earlierY + 1), (Source{c.sourceX + 1, c.litY + 1})) << "the old value";
        w.Frame();
        EXPECT_EQ(w.At(c.earlierX + 1, c.earlierY + 1), (Source{c.sourceX + 1, c.normalY + 1})) << "then the new";
    }
}

TEST(Config, TheDisplaySwitchesWithTheClick)
{
    World w;
    w.settings[SettingsBlock::kWindowMode] = 1;
    w.OpenAndWait(w.title);
    EXPECT_TRUE(w.fullScreen.empty());
    w.ClickAt(70, 120);
    ASSERT_FALSE(w.fullScreen.empty());
    EXPECT_EQ(w.fullScreen.back(), 1) << "full screen at once, not when leaving";
    w.ClickAt(150, 120);
    EXPECT_EQ(w.fullScreen.back(), 0);
    // Any value but 1 is full screen.
    World other;
    other.settings[SettingsBlock::kWindowMode] = 7;
    other.OpenAndWait(other.title);
    other.ClickAt(700, 40);
    EXPECT_EQ(other.fullScreen.back(), 1);
}

TEST(Config, SliderValueFromTheMouse)
{
    struct Row {
        int y, word;
    };
    const Row rows[] = {{122, 13}, {202, 14}, {282, 15}, {362, 16}, {442, 17}, {522, 18}};
    struct Case {
        int x, dy, value; // value -1: unchanged
    };
    const Case cases[] = {
        {537, 0, 0}, {547, 4, 0}, {557, 0, 0}, {566, 8, 0}, {567, 0, 1}, {586, 4, 1}, {587, 4, 2},
        {657, 4, 5}, {746, 4, 9}, {747, 4, 10}, {757, 8, 10}, {758, 4, -1}, {536, 4, -1}, {600, 9, -1},
        {600, -1, -1},
    };
    for (const Row& r : rows)
        for (const Case& c : cases) {
            World w;
            w.settings[r.word] = 6;
            w.OpenAndWait(w.title);
            w.MoveTo(c.x, r.y + c.dy);
            w.Send(WM_LBUTTONDOWN);
            w.Frame();
            const int expected = c.value < 0 ? 6 : c.value;
            EXPECT_EQ(w.screen.GetWorking(r.word), expected) << "row " << r.y << " x " << c.x << " dy " << c.dy;
            EXPECT_EQ(BarAt(w, r.y), BarOf(expected));
        }
}

TEST(Config, VolumesApplyWhileDraggingTheOthersOnRelease)
{
    World w;
    w.OpenAndWait(w.title);
    // The BGM slider, dragged across three values.
    w.MoveTo(600, 365);
    w.Send(WM_LBUTTONDOWN);
    int before = w.applied;
    w.Frame();
    EXPECT_EQ(w.settings[SettingsBlock::kBgmVolume], 2) << "heard as it moves";
    EXPECT_EQ(w.applied, before + 1);
    w.Frame();
    EXPECT_EQ(w.applied, before + 1) << "no change, nothing applied";
    w.MoveTo(700, 365);
    w.Frame();
    EXPECT_EQ(w.settings[SettingsBlock::kBgmVolume], 7);
    EXPECT_EQ(w.applied, before + 2);
    w.Send(WM_LBUTTONUP);
    w.Frame();

    // The text rate: stored as it moves, applied with the release.
    w.MoveTo(580, 125);
    w.Send(WM_LBUTTONDOWN);
    before = w.applied;
    w.Frame(3);
    EXPECT_EQ(w.screen.GetWorking(SettingsBlock::kTextRate), 1);
    EXPECT_EQ(w.settings[SettingsBlock::kTextRate], 8) << "not applied while held";
    EXPECT_EQ(w.applied, before);
    w.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.settings[SettingsBlock::kTextRate], 1);
    EXPECT_EQ(w.applied, before + 1);
    // The pointer leaving the bar with the button up moves nothing.
    w.MoveTo(740, 125);
    w.Frame();
    EXPECT_EQ(w.screen.GetWorking(SettingsBlock::kTextRate), 1);
}

TEST(Config, AMutedLevelHasNoSlider)
{
    const int mutes[] = {SettingsBlock::kMasterMute, SettingsBlock::kBgmMute, SettingsBlock::kVoiceMute,
                         SettingsBlock::kSeMute};
    const int rowY[] = {282, 362, 442, 522};
    for (int i = 0; i < 4; ++i) {
        World w;
        w.settings[mutes[i]] = 1;
        w.OpenAndWait(w.title);
        const int word = SettingsBlock::kMasterVolume + i;
        const int kept = w.settings[word];
        EXPECT_EQ(BarAt(w, rowY[i]), Source{}) << "not drawn";
        w.MoveTo(600, rowY[i] + 4);
        w.Send(WM_LBUTTONDOWN);
        w.Frame();
        w.Send(WM_LBUTTONUP);
        w.Frame();
        EXPECT_EQ(w.screen.GetWorking(word), kept) << "not active";
        EXPECT_EQ(w.settings[word], kept);
        EXPECT_EQ(w.settings[mutes[i]], 1) << "the mute goes back unchanged";
        // The other levels still have theirs.
        EXPECT_EQ(BarAt(w, rowY[(i + 1) % 4]), BarOf(w.settings[SettingsBlock::kMasterVolume + (i + 1) % 4]));
    }
}

TEST(Config, LevelsOutsideTheBarsShowTheNearestBar)
{
    // Words straight from a damaged settings file.
    World w;
    w.settings[SettingsBlock::kTextRate] = 40;
    w.settings[SettingsBlock::kAutoDelay] = -5;
    w.settings[SettingsBlock::kSeVolume] = 1 << 30;
    w.settings[SettingsBlock::kVoiceVolume] = -(1 << 30);
    w.OpenAndWait(w.title);
    EXPECT_EQ(BarAt(w, 122), BarOf(10));
    EXPECT_EQ(BarAt(w, 202), BarOf(0));
    EXPECT_EQ(BarAt(w, 522), BarOf(10));
    EXPECT_EQ(BarAt(w, 442), BarOf(0));
    EXPECT_EQ(w.screen.GetWorking(SettingsBlock::kTextRate), 40) << "only the picture is held to the bars";
}

TEST(Config, NothingMovesWhileAQuestionIsOpen)
{
    World w;
    w.OpenAndWait(w.title);
    const SettingsBlock before = w.settings;
    w.dialog = 1;
    w.ClickAt(150, 120);
    w.MoveTo(700, 365);
    w.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(w.screen.GetHeld(), 0) << "the press waits for the question";
    w.Frame(2);
    w.Send(WM_LBUTTONUP);
    w.Frame();
    for (int word = 3; word <= 18; ++word)
        EXPECT_EQ(w.screen.GetWorking(word), before[word]) << word;
    // The pointer counts as (0, 0): the full-screen button is not lit by it.
    w.MoveTo(60, 115);
    w.Frame();
    EXPECT_EQ(w.At(56, 111), (Source{1, 1}));
    // A right click neither leaves nor is kept from others; the press is.
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 0);
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    w.Frame();
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
}

TEST(Config, APressWhoseReleaseCameDuringAQuestionLetsGo)
{
    World w;
    w.OpenAndWait(w.title);
    w.MoveTo(700, 365);
    w.Send(WM_LBUTTONDOWN);
    w.dialog = 1;
    w.Send(WM_LBUTTONUP);
    w.dialog = 0;
    EXPECT_EQ(w.screen.GetHeld(), 0);
    w.Frame();
    w.MoveTo(580, 365);
    w.Frame();
    EXPECT_EQ(w.screen.GetWorking(SettingsBlock::kBgmVolume), 9) << "the slider does not follow the pointer";
}

TEST(Config, LeftByARightClickFromTheTitle)
{
    World w;
    w.OpenAndWait(w.title);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"load settingbutton.bmp", "load setting_BG.bmp"}))
        << "no overlays from the title";
    w.ClickAt(300, 200);
    w.MoveTo(560, 525);
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    w.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.writes, 0) << "written only when left";
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1) << "no fade out to the title";
    ASSERT_EQ(w.writes, 1);
    EXPECT_EQ(w.written[0][SettingsBlock::kRightClick], 2);
    EXPECT_EQ(w.written[0][SettingsBlock::kSeVolume], 0);
    EXPECT_EQ(w.written[0][SettingsBlock::kMasterMute], 0);
    EXPECT_FALSE(w.screen.IsLinked());
    w.Frame(5);
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_EQ(w.writes, 1);
}

TEST(Config, LeftToPlayFadesBackWithTheWindows)
{
    World w;
    w.settings[SettingsBlock::kSkipUnread] = 1;
    w.OpenAndWait(w.interpreter);
    EXPECT_EQ(w.calls.front(), "load settingbutton.bmp");
    EXPECT_NE(std::find(w.calls.begin(), w.calls.end(), "overlays 1"), w.calls.end());
    w.ClickAt(100, 460);
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.calls.back(), "redraw play 1");
    EXPECT_EQ(w.writes, 1) << "written as the fade starts";
    EXPECT_EQ(w.interpreter.resumed, 0);
    for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
        w.Frame();
    EXPECT_EQ(w.interpreter.resumed, 1);
    EXPECT_EQ(w.settings[SettingsBlock::kSkipUnread], 0);
}

TEST(Config, AFailedWriteIsLogged)
{
    World w;
    w.writeAnswer = 0;
    w.OpenAndWait(w.title);
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.writes, 1);
    EXPECT_NE(EngineLog().GetLast().find("CConfig::Process"), std::string::npos) << EngineLog().GetLast();
    EXPECT_EQ(w.title.resumed, 1) << "the screen still closes";
}

TEST(Config, OpeningTwiceCancelAndMissingPictures)
{
    World w;
    w.OpenAndWait(w.title);
    EXPECT_EQ(w.screen.Open(&w.interpreter, CBaseTask::Resume(&Opener::Resume)), 0);
    EXPECT_EQ(w.screen.GetOwner(), &w.title);
    EXPECT_EQ(w.screen.Close(), 1);
    w.Frame(3);
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.title.resumed, 0) << "cancelled without a callback";
    EXPECT_EQ(w.writes, 0);

    // Without its pictures the screen still reacts.
    World bare;
    bare.missingPictures = true;
    bare.settings[SettingsBlock::kVoiceMode] = 0;
    bare.OpenAndWait(bare.title);
    bare.ClickAt(250, 290);
    EXPECT_EQ(bare.settings[SettingsBlock::kVoiceMode], 2);
}

} // namespace

// The title screen in a task list of its own on the fake clock (33 ms a
// frame), with the real cross-fade and timed wait and every other neighbour
// recorded: the logo sequence and its real fade lengths, the menu items and
// sub-menus with their visibility, hit orders and refusals, new game and
// quit.
#include "game/presentation/transition/CTransitionSet.h"
#include "game/screens/title/CTitle.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using screentest::kFrameMs;

// One line of a layout: the rectangle, the four looks' sources at x 0.
std::string Line(int x, int y, int w, int h)
{
    // Line(300, 340, 200, 36) gives "b,c,300,340,200,36" followed by the pairs 0,0 0,40 0,80 and
    // 0,120, one source position for each look.
    std::string t = "b,c," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                    std::to_string(h);
    for (int i = 0; i < 4; ++i)
        t += ",0," + std::to_string(40 * i);
    return t + "\r\n";
}

// Item k at (300, 300 + 40 (k - 1)), 200 x 36, apart from one another.
std::string SeparateItems()
{
    // Item 13 lands at y 780, below the 600 lines of the back surface. It can still be hovered,
    // since the tests supply the mouse position themselves.
    std::string text = "title,13\r\nheader\r\n";
    for (int k = 1; k <= CTitle::kItems; ++k)
        text += Line(300, 300 + 40 * (k - 1), 200, 36);
    return text;
}

// Ten pixels below the item's top edge: item 5 spans 460 to 496 and this gives 470.
int ItemY(int item) { return 300 + 40 * (item - 1) + 10; }

// The links capture this, so a world must stay where it was built. The title is declared after the
// back surface and the transitions it is given, so it is destroyed before them.
struct TitleWorld : screentest::FrameWorld {
    CTransitionSet transitions;
    CDirectDrawSurface back;
    CTitle title;
    std::string layoutText = SeparateItems();
    std::map<std::string, int> vars;
    // Names in the order they were loaded, repeats included.
    std::vector<std::string> pictures;
    std::vector<std::string> calls;
    int mouseX = 0, mouseY = 0;
    bool moviePlays = true;
    int movieFinished = 0;
    // Stands for the music channel: playMusic sets it, stopMusic clears it, and a test may clear
    // it to act as if the music had ended elsewhere.
    int musicPlaying = 0;
    int dialogOpen = 0;
    // Answers by opener name; a name that is not listed is accepted with 1.
    std::map<std::string, int> openAnswers;

    TitleWorld()
    {
        back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        TitleLinks links;
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& surface) {
            pictures.emplace_back(name);
            surface.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
            // The red value is the number of pictures loaded so far, so the first picture gets 1
            // and the second 2; successive loads differ in colour.
            surface.Fill(static_cast<std::uint8_t>(pictures.size()), 20, 30);
            return 1;
        };
        // Parses layoutText at the time of the call, so a test can replace the text after
        // construction as long as it does so before opening the title.
        links.loadLayout = [this](ScreenLayout& layout, std::string_view) {
            layout.Parse(layoutText.data(), layoutText.size());
        };
        // An unset variable reads as 0, and the lookup adds nothing to the map.
        links.variable = [this](std::string_view name) {
            auto it = vars.find(std::string(name));
            return it == vars.end() ? 0 : it->second;
        };
        links.mousePosition = [this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        };
        // The attempt is recorded even when the movie is refused. Playing never sets
        // movieFinished; a test does that itself.
        links.playMovie = [this](std::string_view path) {
            calls.push_back("movie " + std::string(path));
            return moviePlays;
        };
        links.isMovieFinished = [this] { return movieFinished; };
        links.isMusicPlaying = [this] { return musicPlaying; };
        links.playMusic = [this](std::string_view name) {
            calls.push_back("music " + std::string(name));
            musicPlaying = 1;
        };
        links.stopMusic = [this] {
            calls.push_back("stop music");
            musicPlaying = 0;
        };
        links.setGameMode = [this](int mode) { calls.push_back("mode " + std::to_string(mode)); };
        // The blank between the names is written even when the save is empty, so a new game is
        // logged as "start main.txt " with a trailing blank, which the tests have to match.
        links.startGame = [this](std::string_view script, std::string_view save) {
            calls.push_back("start " + std::string(script) + " " + std::string(save));
            return 1;
        };
        links.isYesNoOpen = [this] { return dialogOpen; };
        links.requestQuit = [this] { calls.push_back("quit"); };
        links.enableTitleMenu = [this](int on) { calls.push_back("title menu " + std::to_string(on)); };
        links.chosenFile = [this] { return chosen; };
        // Makes one recording opener per name. The inner lambda copies the pointer to a string
        // literal and does not refer to this local, so it stays valid after the constructor
        // returns.
        auto opener = [this](const char* name) {
            return [this, name](CBaseTask& owner) {
                calls.push_back(std::string("open ") + name);
                // Asked with count first, because indexing a missing name would insert 0 and turn
                // the default acceptance into a refusal.
                const int answer = openAnswers.count(name) ? openAnswers[name] : 1;
                // A refused opening leaves openedBy as it was, so it names the owner of the last
                // accepted one.
                if (answer == 1)
                    openedBy = &owner;
                return answer;
            };
        };
        links.openLoad = opener("load");
        links.openConfig = opener("config");
        links.openMusicRoom = opener("music");
        links.openCgGallery = opener("cg");
        links.openSceneReplay = opener("scene");
        links.openFlowChart = opener("flow");
        title.SetLinks(links);
        title.SetServices(&back, &transitions.cross, &transitions.timeWait);
    }
    // A frame, then frames until the title is listed in state (at most
    // limit); the milliseconds that took.
    std::uint32_t Until(int state, int limit = 400)
    {
        // The result is measured on the fake clock, so it is a multiple of the 33 ms frame and at
        // least one frame long.
        const std::uint32_t start = clock.NowMs();
        // This frame lets a pending click take effect first. Without it, waiting for kMenu
        // straight after a click in the menu would end at once, before the title had left that
        // state.
        Frame();
        // Being listed is checked too, as the state alone does not tell whether the title still
        // runs. The limit of 400 frames is 13.2 seconds of fake time.
        for (int i = 0; i < limit && !(title.IsLinked() && title.GetState() == state); ++i)
            Frame();
        // Running out of frames is reported here but does not stop the test, so the returned time
        // is then just the time waited.
        EXPECT_EQ(title.GetState(), state);
        return clock.NowMs() - start;
    }
    // The message carries no coordinates; the title learns the position through the mousePosition
    // link. It arrives between frames, so its effect shows only after a following Frame.
    void Send(UINT msg) { host.receivers.Dispatch(nullptr, msg, 0, 0); }
    // Press and release come with no frame between them, so both happen at the position set
    // beforehand.
    void Click()
    {
        Send(WM_LBUTTONDOWN);
        Send(WM_LBUTTONUP);
    }
    // The frame is part of the step: the title has to notice the new position before a click can
    // count for the item.
    void Hover(int item)
    {
        mouseX = 400;
        mouseY = ItemY(item);
        Frame();
    }
    // Straight to the menu, as play returning to the title.
    void Menu()
    {
        // Start(1) takes the way without the logo movie, whereas the logo tests use Start(0).
        title.Start(1);
        Until(CTitle::kMenu);
        Frame();
    }
    // Compares whole entries, so "start main.txt " does not match a start with a save file's name
    // behind it.
    bool Called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::string chosen;
    CBaseTask* openedBy = nullptr;
};

TEST(Title, LogoSequenceTakesTheFadesRealLengths)
{
    TitleWorld w;
    w.title.Start(0);
    // Logged by Start itself, before any frame has run.
    EXPECT_EQ(w.calls.front(), "title menu 0");
    w.Frame(3);
    EXPECT_TRUE(w.Called("movie movie\\quill.bmp"));
    EXPECT_EQ(w.title.GetState(), CTitle::kMovieWait);
    // movieFinished is still 0, so ten more frames must not move the title on.
    w.Frame(10);
    EXPECT_EQ(w.title.GetState(), CTitle::kMovieWait) << "the title waits for the movie";
    w.movieFinished = 1;
    // Attention over 500 ms (ends after 255), held 2000 (1785), the
    // background over 3000 (2805), the menu over 1000 (765); each state
    // change costs at most a frame or two.
    const std::uint32_t ms = w.Until(CTitle::kMenu);
    // Each length is the largest multiple of 255 within its nominal time: 1, 7, 11 and 3 times 255
    // for 500, 2000, 3000 and 1000 ms. They add up to 5610 ms, and the allowance of 12 frames
    // makes the upper bound 6006.
    const std::uint32_t fades = 255 + 1785 + 2805 + 765;
    EXPECT_GE(ms, fades);
    EXPECT_LE(ms, fades + 12 * kFrameMs);
    // The background is expected twice, as the title loads it again on its way to the menu.
    EXPECT_EQ(w.pictures, (std::vector<std::string>{"タイトル画面ボタン.bmp", "Attention.bmp", "firstplay.bmp",
                                                     "firstplay.bmp"}));
    EXPECT_TRUE(w.Called("music title_bgm.ogg"));
    EXPECT_TRUE(w.title.IsLinked());
}

TEST(Title, AClickDuringTheMovieJumpsToTheBackgroundFade)
{
    TitleWorld w;
    w.title.Start(0);
    w.Frame(3);
    w.Click();
    const std::uint32_t ms = w.Until(CTitle::kMenu);
    // The bound is 3966 ms. The attention picture's fade and hold would add 2040 to the 3570 of
    // the two remaining fades and exceed it.
    EXPECT_LE(ms, 2805 + 765 + 12 * kFrameMs);
    EXPECT_EQ(std::count(w.pictures.begin(), w.pictures.end(), "Attention.bmp"), 0);
}

TEST(Title, ALogoMovieThatCannotPlayGoesOnAsIfFinished)
{
    TitleWorld w;
    // movieFinished stays 0 as well, so a title that waited for it would never reach the menu
    // within the limit.
    w.moviePlays = false;
    w.title.Start(0);
    w.Until(CTitle::kMenu);
    EXPECT_EQ(std::count(w.pictures.begin(), w.pictures.end(), "Attention.bmp"), 1);
}

TEST(Title, VisibilityFlagsChooseTheBackgroundAndTheShownItems)
{
    struct Case {
        std::map<std::string, int> vars;
        const char* background;
        std::vector<int> mainShown;
        std::vector<int> scenarioShown;
    };
    // g_clear shows item 4, while g_clear_prologue shows items 5 and 11. g_clear_easttown shows
    // item 13 but does not bring up item 5, the way into that sub-menu. With both the prologue and
    // west town flags set, the west town background wins.
    const std::vector<Case> cases = {
        {{}, "firstplay.bmp", {1, 2, 3, 6}, {12}},
        {{{"g_clear", 1}}, "firstplay.bmp", {1, 2, 3, 4, 6}, {12}},
        {{{"g_clear_prologue", 1}}, "clearflag_prologue.bmp", {1, 2, 3, 5, 6}, {11, 12}},
        {{{"g_clear_prologue", 1}, {"g_clear_westtown", 1}}, "clearflag_westtown.bmp", {1, 2, 3, 5, 6}, {11, 12}},
        {{{"g_clear_easttown", 1}}, "firstplay.bmp", {1, 2, 3, 6}, {12, 13}},
        // "Is 1" is equality: 2 hides the item.
        {{{"g_clear", 2}, {"g_clear_prologue", 2}}, "firstplay.bmp", {1, 2, 3, 6}, {12}},
    };
    for (const Case& c : cases) {
        TitleWorld w;
        // Set before the menu opens, so the choice of background and items sees them.
        w.vars = c.vars;
        w.Menu();
        EXPECT_STREQ(w.title.BackgroundName(), c.background);
        // The main items are tested by pointing at each one, so a hidden item counts as absent
        // only if it cannot be hovered either.
        std::vector<int> hovered;
        for (int item : {1, 2, 3, 4, 5, 6}) {
            w.Hover(item);
            if (w.title.GetHovered() == item)
                hovered.push_back(item);
        }
        EXPECT_EQ(hovered, c.mainShown) << c.background;
        // The scenario sub-menu is not open here, so its items are asked for directly instead of
        // being hovered.
        std::vector<int> shown;
        for (int item : {11, 12, 13})
            if (w.title.IsShown(item))
                shown.push_back(item);
        EXPECT_EQ(shown, c.scenarioShown);
    }
}

TEST(Title, HitOrderIsTheSubMenusOwnNotTheRecordNumbers)
{
    TitleWorld w;
    // Items 1, 2 and 3 on one rectangle: main order 1, 3, 4, 5, 2, 6 lets 2
    // win; an unfilled record (all zero) is no button at (0, 0).
    w.layoutText = "title,13\r\nheader\r\n" + Line(300, 300, 200, 36) + Line(300, 300, 200, 36) +
                   Line(300, 300, 200, 36) + Line(0, 0, 0, 0) + Line(0, 0, 0, 0) + Line(0, 0, 0, 0);
    w.Menu();
    // The shared rectangle runs from 300 to 500 across and from 300 to 336 down, so this point is
    // its far corner.
    w.mouseX = 500; // the right edge counts
    w.mouseY = 336; // and the bottom edge
    w.Frame();
    EXPECT_EQ(w.title.GetHovered(), 2);
    w.mouseX = w.mouseY = 0;
    w.Frame();
    EXPECT_EQ(w.title.GetHovered(), 0);
    // Item 6 is shown without any flag, so only its empty rectangle can keep this click at (0, 0)
    // from asking to quit.
    w.Click();
    w.Frame();
    EXPECT_FALSE(w.Called("quit")) << "item 6's empty record is not clickable";
    // Nothing is hovered while the question is open.
    w.mouseX = 400;
    // A point inside the shared rectangle, so the open question is the only reason for no hover.
    w.mouseY = 310;
    w.dialogOpen = 1;
    w.Frame();
    EXPECT_EQ(w.title.GetHovered(), 0);
}

TEST(Title, NewGameStopsTheMusicAndStartsMainTxt)
{
    TitleWorld w;
    w.Menu();
    // Drops what opening the menu logged, so the list below is exactly what the click caused, in
    // order.
    w.calls.clear();
    w.Hover(1);
    w.Click();
    w.Frame(2);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop music", "mode 0", "start main.txt ", "title menu 1"}));
    EXPECT_FALSE(w.title.IsLinked());
}

TEST(Title, ScenarioSubMenuStartsTheSkipScriptsAndRightClickComesBack)
{
    TitleWorld w;
    // This one flag shows both the main menu's item 5 and the sub-menu's item 11.
    w.vars = {{"g_clear_prologue", 1}};
    w.Menu();
    // A right click in the main menu does nothing.
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.title.GetState(), CTitle::kMenu);
    w.Hover(5);
    w.Click();
    w.Until(CTitle::kMenu);
    EXPECT_EQ(w.title.GetSubMenu(), CTitle::kScenario);
    // Item 13 is hidden without g_clear_easttown; back goes to the main
    // menu with the music playing on.
    w.Hover(13);
    EXPECT_EQ(w.title.GetHovered(), 0);
    w.Send(WM_RBUTTONUP);
    w.Frame();
    w.Until(CTitle::kMenu);
    EXPECT_EQ(w.title.GetSubMenu(), CTitle::kMain);
    // Still the single start from the first opening: neither change of menu may start the music
    // again while it plays.
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "music title_bgm.ogg"), 1);
    // Back in: the west town scenario.
    w.Hover(5);
    w.Click();
    w.Until(CTitle::kMenu);
    w.Hover(11);
    w.Click();
    w.Frame(2);
    EXPECT_TRUE(w.Called("start skip_westtown.txt "));
    EXPECT_FALSE(w.title.IsLinked());
}

TEST(Title, BackItemOfTheScenarioMenu)
{
    TitleWorld w;
    // Item 5 needs the first flag and item 13 the second.
    w.vars = {{"g_clear_prologue", 1}, {"g_clear_easttown", 1}};
    w.Menu();
    w.Hover(5);
    w.Click();
    w.Until(CTitle::kMenu);
    w.Hover(13);
    EXPECT_EQ(w.title.GetHovered(), 13);
    w.Hover(12);
    w.Click();
    w.Frame();
    w.Until(CTitle::kMenu);
    EXPECT_EQ(w.title.GetSubMenu(), CTitle::kMain);
}

TEST(Title, OpenersRefusedOrMissingLeaveTheMenuRunning)
{
    for (int item : {2, 3}) {
        TitleWorld w;
        // Refusals by name; the other openers would still accept.
        w.openAnswers = {{"config", 0}, {"load", 0}};
        w.Menu();
        w.Hover(item);
        w.Click();
        w.Frame(3);
        EXPECT_TRUE(w.title.IsLinked()) << item;
        EXPECT_EQ(w.title.GetState(), CTitle::kMenu) << item;
    }
    // No opener at all (the screen is not part of the game).
    TitleWorld w;
    // Only the layout and the mouse are linked. Pictures, variables, music and openers stay unset,
    // so the title has to reach its menu and take a click without them.
    TitleLinks links;
    links.loadLayout = [&w](ScreenLayout& layout, std::string_view) {
        layout.Parse(w.layoutText.data(), w.layoutText.size());
    };
    links.mousePosition = [&w](int& x, int& y) {
        x = w.mouseX;
        y = w.mouseY;
    };
    // Replaces the full set given by the constructor, before the title is started.
    w.title.SetLinks(links);
    w.Menu();
    w.Hover(3);
    w.Click();
    w.Frame(3);
    EXPECT_TRUE(w.title.IsLinked());
    EXPECT_EQ(w.title.GetState(), CTitle::kMenu);
}

TEST(Title, AnOpenedScreenEndsTheTitleAndItsCallbackResumesIt)
{
    TitleWorld w;
    // Shows item 4, which leads to the appendix sub-menu.
    w.vars = {{"g_clear", 1}};
    w.Menu();
    w.Hover(4);
    w.Click();
    w.Until(CTitle::kMenu);
    ASSERT_EQ(w.title.GetSubMenu(), CTitle::kAppendix);
    EXPECT_STREQ(w.title.BackgroundName(), "Appendix_BG.bmp");
    w.Hover(7);
    w.Click();
    w.Frame();
    EXPECT_TRUE(w.Called("open music"));
    EXPECT_FALSE(w.title.IsLinked());
    // The opener must be handed the title itself, since that is the task to be called back.
    ASSERT_EQ(w.openedBy, &w.title);
    // The music room ends: the title resumes in state 9 and starts the
    // music again only when channel 0 has stopped.
    w.musicPlaying = 0;
    // Called by hand in place of the opened screen, which is only recorded here and never ends by
    // itself.
    w.title.OnTransitionEnd();
    w.Until(CTitle::kMenu);
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "music title_bgm.ogg"), 2);
}

TEST(Title, LoadScreenWithAndWithoutAChosenFile)
{
    TitleWorld w;
    w.Menu();
    w.Hover(3);
    w.Click();
    w.Frame(2);
    EXPECT_TRUE(w.Called("open load"));
    // The state left behind tells the later callback to look for a chosen file.
    EXPECT_EQ(w.title.GetState(), CTitle::kLoadChosen);
    // Closed without loading: the menu fades in again (500 ms: 255).
    w.title.OnTransitionEnd();
    // At most 354 ms, which leaves room for the short menu fade and three frames but not for the
    // longer background fade.
    EXPECT_LE(w.Until(CTitle::kMenu), 255 + 3 * kFrameMs);
    w.Frame();
    w.Hover(3);
    w.Click();
    w.Frame(2);
    // Set before the callback, as the load screen would have done; the first time it was empty and
    // the title went back to its menu.
    w.chosen = "save01.sav";
    w.title.OnTransitionEnd();
    w.Frame();
    EXPECT_TRUE(w.Called("start main.txt save01.sav"));
    EXPECT_FALSE(w.title.IsLinked());
}

TEST(Title, QuitAsksThroughTheApplication)
{
    TitleWorld w;
    w.Menu();
    w.Hover(6);
    w.Click();
    w.Frame();
    EXPECT_TRUE(w.Called("quit"));
    // The title only passes the request on and keeps running; ending is left to whoever answers
    // it.
    EXPECT_TRUE(w.title.IsLinked());
}

TEST(Title, AReleaseWhileTheQuestionIsOpenLetsGoButDoesNotClick)
{
    TitleWorld w;
    w.Menu();
    w.Hover(1);
    w.Send(WM_LBUTTONDOWN);
    // The press alone marks the item as held; a click needs the release as well.
    EXPECT_EQ(w.title.GetHeld(), 1);
    w.dialogOpen = 1;
    w.Send(WM_LBUTTONUP);
    EXPECT_EQ(w.title.GetHeld(), 0);
    w.Frame();
    // The mouse is still on item 1 with the question closed again, so a click kept from before
    // would start the game in these two frames.
    w.dialogOpen = 0;
    w.Frame(2);
    EXPECT_FALSE(w.Called("start main.txt "));
    EXPECT_TRUE(w.title.IsLinked());
}

TEST(Title, AMissingLayoutOpensTheTitleWithoutButtons)
{
    TitleWorld w;
    w.layoutText.clear();
    w.Menu();
    // First (0, 0), where an all-zero record would lie, then points inside the usual places of
    // items 1 (300 to 336) and 2 (340 to 376).
    for (int y : {0, 310, 350}) {
        w.mouseX = y ? 400 : 0;
        w.mouseY = y;
        w.Frame();
        EXPECT_EQ(w.title.GetHovered(), 0);
    }
    // The mouse is still at (400, 350), so this click finds no item and must change nothing.
    w.Click();
    w.Frame(2);
    EXPECT_TRUE(w.title.IsLinked());
    EXPECT_FALSE(w.Called("quit"));
}

} // namespace

// How a play starts, returns to the title and opens the screens: the
// opening cross-fade before the first command, a save that fails to load,
// the openers' refusals, the routing of the return, the yes/no follow-ups
// and the overlays' re-init.
#include "tests/game/runtime/interpreter/PlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using play_test::Play;

// Two pages, each ending in a wait, so a test can tell whether play has reached the first page by
// looking for its text.
constexpr char kMain[] = "[START]\r\n最初の頁。<KW><WinClear>\r\n二頁目。<KW>\r\n";
// The return command stands between two waits. The last page's text can only appear if play ran on
// past the command, and its absence is what the return test checks.
constexpr char kReturns[] = "一頁。<KW><WinClear>\r\n<TitleReturn>\r\n読まれない頁。<KW>\r\n";

// A play whose neighbours record what they are asked.
struct LifeWorld {
    // g_scene_mode is added to the fixture's own variables because the tests read it back to
    // follow SetGameMode.
    Play play{{{"main.txt", kMain}, {"skip.txt", "別の台本。<KW>\r\n"}, {"return.txt", kReturns}},
              std::string(play_test::kVariables) + "NUM,g_scene_mode,0,0,1\r\n"};
    // Tests compare this list whole, so both order and extra calls count. Fades are left out of it
    // and go to the two fields below.
    std::vector<std::string> calls;
    int fadeCalls = 0;
    std::uint32_t fadeMs = 0;
    // What the loadGame link answers; 0 plays a save that can't be loaded.
    int loadAnswer = 1;
    // Answers of the screen openers by name. A name that is not listed answers 1, so a test enters
    // only the screens that refuse.
    std::map<std::string, int> openAnswers;

    // The links capture this, so a LifeWorld has to stay where it was built; a copy's callbacks
    // would still write to the first object.
    LifeWorld()
    {
        GameMainLinks& l = play.game->GetLinks();
        // Keeps only the pointer to the text, which is enough because string literals live as long
        // as the program.
        auto note = [this](const char* what) { return [this, what] { calls.emplace_back(what); }; };
        l.startOverlays = [this] {
            calls.emplace_back("start overlays");
            play.display->Start(&play.target);
        };
        l.endOverlays = note("end overlays");
        l.suspendOverlays = [this](int f) { calls.push_back("suspend overlays " + std::to_string(f)); };
        // No fade really runs here. The game is left waiting until a test calls OnTransitionEnd
        // itself, which lets the test look at the state during the fade.
        l.startCrossFade = [this](std::uint32_t ms, CDirectDrawSurface*, CDirectDrawSurface*) {
            ++fadeCalls;
            fadeMs = ms;
        };
        l.reloadVariables = note("reload variables");
        l.readSystemData = note("read option.dat");
        l.writeSystemData = note("write option.dat");
        l.saveReadState = note("write kidoku.dat");
        l.closeScreens = note("close screens");
        l.showReturnScreen = [this](int mode) { calls.push_back("return to " + std::to_string(mode)); };
        l.enableTitleMenu = [this](int on) { calls.push_back("title menu " + std::to_string(on)); };
        l.loadGame = [this](std::string_view file) {
            calls.push_back("load " + std::string(file));
            return loadAnswer;
        };
        auto opener = [this](const char* name) {
            return [this, name] {
                calls.push_back(std::string("open ") + name);
                // Asking count first keeps a missing name from being inserted by operator[] with
                // the value 0, which would read as a refusal.
                return openAnswers.count(name) ? openAnswers[name] : 1;
            };
        };
        l.configOpen = opener("config");
        l.backlogOpen = opener("backlog");
        l.saveOpen = opener("save");
        l.loadOpen = opener("load");
        l.flowChartOpen = opener("flow");
    }
    CGameMain& Game() { return *play.game; }
    bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
    // Started, through the opening fade, and on the first page.
    void Playing()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(Game().StartGame("", ""), 1);
        play.Frame();
        // Stands for the end of the opening fade; without it the frames below would run no
        // command.
        Game().OnTransitionEnd();
        play.Frame(2);
        // Drops the calls made by the start, so a test sees just what it causes itself. fadeCalls
        // and fadeMs keep the values of the opening fade.
        calls.clear();
    }
};

TEST(PlayLifecycle, StartGameFadesInBeforeTheFirstCommand)
{
    LifeWorld w;
    ASSERT_EQ(w.Game().StartGame("", ""), 1);
    EXPECT_EQ(w.fadeCalls, 1);
    EXPECT_EQ(w.fadeMs, 1000u);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"start overlays", "reload variables", "read option.dat"}));
    // Several frames without OnTransitionEnd show that frames alone don't end the wait.
    w.play.Frame(5);
    EXPECT_FALSE(w.Game().IsLinked()) << "play waits for the fade";
    EXPECT_EQ(w.Game().GetReadPosition(), 0) << "no command ran during the fade";
    EXPECT_EQ(w.play.Value("g_scene_mode"), 0);
    EXPECT_EQ(w.Game().GetSystemBar().groupVisible, 0);
    w.Game().OnTransitionEnd();
    w.play.Frame();
    EXPECT_EQ(w.Game().GetPageWait(), 1);
    EXPECT_NE(w.play.Chars().find("最初の頁"), std::string::npos);
}

TEST(PlayLifecycle, AStartFromASaveThatFailsToLoadStartsFresh)
{
    LifeWorld w;
    // StartGame still returns 1 after the failed load. The fallback shows in the calls: the load
    // is tried first, then the variables and option.dat are read as for a fresh start.
    w.loadAnswer = 0;
    ASSERT_EQ(w.Game().StartGame("main.txt", "save01.sav"), 1);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"start overlays", "load save01.sav", "reload variables",
                                                 "read option.dat"}));
    // The counterpart with loadAnswer left at 1: after a load that works, neither the variables
    // nor option.dat are read again.
    LifeWorld loaded;
    ASSERT_EQ(loaded.Game().StartGame("main.txt", "save01.sav"), 1);
    EXPECT_EQ(loaded.calls, (std::vector<std::string>{"start overlays", "load save01.sav"}));
}

TEST(PlayLifecycle, StartGameOfAnotherScript)
{
    LifeWorld w;
    ASSERT_EQ(w.Game().StartGame("skip.txt", ""), 1);
    w.play.Frame();
    w.Game().OnTransitionEnd();
    w.play.Frame();
    EXPECT_NE(w.play.Chars().find("別の台本"), std::string::npos);
}

TEST(PlayLifecycle, ReturnToTitleReleasesWritesAndRoutesByMode)
{
    for (int mode : {0, 1, 2, 3}) {
        LifeWorld w;
        w.Playing();
        w.Game().SetGameMode(mode);
        EXPECT_EQ(w.Game().ReturnToTitle(), 0);
        w.play.Frame();
        EXPECT_FALSE(w.Game().IsLinked());
        // The list is read after a frame has passed, so it fixes the order of the calls but not
        // which of them waited for that frame.
        EXPECT_EQ(w.calls, (std::vector<std::string>{"close screens", "write kidoku.dat", "end overlays",
                                                     "return to " + std::to_string(mode), "write option.dat"}));
    }
}

TEST(PlayLifecycle, TitleReturnCommandEndsPlayAtTheTitle)
{
    for (int mode : {0, 2}) {
        LifeWorld w;
        // Leads the link back into the same game, so the script command goes through the real
        // return and its routing.
        w.Game().GetLinks().returnToTitle = [&w] { w.Game().ReturnToTitle(); };
        ASSERT_EQ(w.Game().StartGame("return.txt", ""), 1);
        w.play.Frame();
        w.Game().OnTransitionEnd();
        w.play.Frame(3);
        w.Game().SetGameMode(mode);
        // Each round turns a page and gives play five frames. The limit of 20 rounds makes a
        // return that never comes fail the check below instead of hanging.
        for (int i = 0; i < 20 && w.Game().IsLinked(); ++i) {
            w.Game().Decide(0);
            w.play.Frame(5);
        }
        EXPECT_FALSE(w.Game().IsLinked());
        EXPECT_TRUE(w.Called("return to " + std::to_string(mode)));
        EXPECT_EQ(w.play.Chars().find("読まれない"), std::string::npos);
    }
}

TEST(PlayLifecycle, SetGameModeMirrorsSceneMode)
{
    LifeWorld w;
    // The expected value flips at each step, 1, 0, 1, 0, so a write that was left out would show
    // as the previous step's value.
    for (auto [mode, scene] : std::vector<std::pair<int, int>>{{2, 1}, {0, 0}, {3, 1}, {1, 0}}) {
        w.Game().SetGameMode(mode);
        EXPECT_EQ(w.play.Value("g_scene_mode"), scene) << mode;
    }
    // Mode 2 sets the variable to 1 first; from 0, a variable left alone could not be told from
    // one that was cleared.
    w.Game().SetGameMode(2);
    w.Game().SetGameMode(7);
    EXPECT_EQ(w.Game().GetGameMode(), 7);
    EXPECT_EQ(w.play.Value("g_scene_mode"), 1) << "a mode of 4 or more leaves the variable alone";
}

TEST(PlayLifecycle, OpenersAndTheirRefusals)
{
    using Opener = int (CGameMain::*)();
    struct Case {
        const char* name;
        Opener open;
        bool refusedInReplay;
        bool refusedWithDialog;
    };
    // The names must match those given to opener in LifeWorld, since they serve both as keys of
    // openAnswers and in the recorded calls.
    const std::vector<Case> cases = {
        {"config", &CGameMain::OpenConfig, false, false},
        {"backlog", &CGameMain::OpenBacklog, false, true},
        {"save", &CGameMain::OpenSaveScreen, true, false},
        {"load", &CGameMain::OpenLoadScreen, true, false},
        {"flow", &CGameMain::OpenFlowChart, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Opened: the title item greyed, play ended until the callback.
            LifeWorld w;
            w.Playing();
            EXPECT_EQ((w.Game().*c.open)(), 1);
            EXPECT_EQ(w.calls, (std::vector<std::string>{"title menu 0", std::string("open ") + c.name}));
            w.play.Frame();
            EXPECT_FALSE(w.Game().IsLinked());
            // The callback alone puts play back on the list; no frame is needed in between.
            w.Game().OnTransitionEnd();
            EXPECT_TRUE(w.Game().IsLinked());
        }
        {
            // Not listed, or animations running: refused, nothing changed.
            LifeWorld w;
            // The first try comes before any StartGame, the second on a started play with the
            // animation flag set.
            EXPECT_EQ((w.Game().*c.open)(), 0);
            w.Playing();
            w.Game().SetAnimationRunning(1);
            EXPECT_EQ((w.Game().*c.open)(), 0);
            EXPECT_TRUE(w.calls.empty());
            EXPECT_TRUE(w.Game().IsLinked());
        }
        {
            LifeWorld w;
            w.Playing();
            w.Game().SetGameMode(1);
            // In mode 1 the backlog still opens and returns 1, while the save screen returns 0.
            EXPECT_EQ((w.Game().*c.open)(), c.refusedInReplay ? 0 : 1);
        }
        {
            LifeWorld w;
            w.Playing();
            w.play.dialogOpen = 1;
            EXPECT_EQ((w.Game().*c.open)(), c.refusedWithDialog ? 0 : 1);
        }
        {
            // The screen refuses: play runs on and the item is enabled again.
            LifeWorld w;
            w.Playing();
            w.openAnswers[c.name] = 0;
            EXPECT_EQ((w.Game().*c.open)(), 0);
            EXPECT_TRUE(w.Game().IsLinked());
            // The item was greyed before the screen was asked, so a refusal has to undo that or it
            // would stay grey while play runs on.
            EXPECT_EQ(w.calls.back(), "title menu 1");
        }
        {
            // A screen that is not part of the game.
            LifeWorld w;
            w.Playing();
            // Replaces all the links at once, the recording ones too, so only the return value and
            // the linked state can be checked here.
            w.Game().GetLinks() = GameMainLinks{};
            EXPECT_EQ((w.Game().*c.open)(), 0);
            EXPECT_TRUE(w.Game().IsLinked());
        }
    }
}

TEST(PlayLifecycle, ReturnToTitleQuestionAndItsAnswer)
{
    for (int yes : {0, 1}) {
        LifeWorld w;
        w.Playing();
        w.Game().GetLinks().returnToTitle = [&w] { w.Game().ReturnToTitle(); };
        w.Game().GetLinks().dialogAnswer = [yes] { return yes; };
        // The request only puts the question and marks it pending. The answer is acted on in the
        // frames that follow: with 1 play ends and the return screen is called, with 0 play stays
        // linked.
        EXPECT_EQ(w.Game().RequestReturnToTitle(), 1);
        EXPECT_EQ(w.play.dialogs.back(), 1);
        EXPECT_EQ(w.Game().IsReturnToTitlePending(), 1);
        w.play.Frame(2);
        EXPECT_EQ(w.Game().IsLinked(), yes ? 0 : 1);
        EXPECT_EQ(w.Called("return to 0"), yes == 1);
    }
    LifeWorld w;
    w.Playing();
    w.Game().SetAnimationRunning(1);
    EXPECT_EQ(w.Game().RequestReturnToTitle(), 0);
    EXPECT_TRUE(w.play.dialogs.empty());
}

TEST(PlayLifecycle, QuickSaveQuestion)
{
    LifeWorld w;
    w.Playing();
    EXPECT_EQ(w.Game().RequestQuickSave(), 1);
    // The question has its own number, 3, where the return to the title asks with 1.
    EXPECT_EQ(w.play.dialogs.back(), 3);
    EXPECT_EQ(w.Game().IsQuickSavePending(), 1);
}

TEST(PlayLifecycle, SuspendedOverlaysComeBackOnTheNextFrame)
{
    LifeWorld w;
    w.Playing();
    w.Game().SuspendOverlays(1);
    EXPECT_EQ(w.Game().IsReinitRequested(), 1);
    w.play.Frame();
    // The request to suspend is recorded at once; the frame then enables the title item before it
    // lifts the suspension, and clears the re-init request.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"suspend overlays 1", "title menu 1", "suspend overlays 0"}));
    EXPECT_EQ(w.Game().IsReinitRequested(), 0);
}

TEST(PlayLifecycle, FadeInAfterAQuickLoad)
{
    LifeWorld w;
    w.Playing();
    w.Game().FadeIn();
    w.play.Frame();
    EXPECT_FALSE(w.Game().IsLinked());
    EXPECT_EQ(w.fadeMs, 1000u);
    w.Game().OnTransitionEnd();
    EXPECT_TRUE(w.Game().IsLinked());
}

TEST(PlayLifecycle, ReleaseThenStartAgain)
{
    LifeWorld w;
    w.Playing();
    w.Game().ReturnToTitle();
    w.play.Frame();
    // A width of 0 means the surface has been released; the second start below has to create it
    // anew on the same game object.
    EXPECT_EQ(w.Game().GetFrameSurface().GetWidth(), 0);
    EXPECT_EQ(w.Game().GetWindowFrame(0).textLayer.GetWidth(), 0);
    w.Playing();
    EXPECT_TRUE(w.Game().IsLinked());
    EXPECT_NE(w.play.Chars().find("最初の頁"), std::string::npos);
}

} // namespace

/*
 * Drives the app's input handling against fake play and yes/no services and judges it by the calls
 * those fakes record. The first tests call DoAction, RequestQuit and OnMessage directly on a bare
 * CAdvApp, while the AppInputRun tests post window messages through a FrameRunner and let it
 * settle before counting. The fakes are inputs as well: flags such as playing, choiceOpen or open
 * have to be set before the message whose handling depends on them. The last test leaves the app
 * aside and checks how CInputReplay turns text lines into events and reported problems.
 */
#include "FakeServices.h"

#include "platform/win/WinMessages.h"
#include "tests/support/FrameRunner.h"

#include <gtest/gtest.h>

namespace {

using apptest::FakePlay;
using apptest::FakeYesNo;
using framerunner::FrameRunner;

// What each action does, with play running and without it.
TEST(AppInput, ActionEffectsAndTheirPlayCondition)
{
    struct Row {
        int action;
        const char* call; // null: nothing
        bool needsPlay;
    };
    const Row rows[] = {
        {kActionDecide, "Decide", false},
        {kActionDecide2, "Decide", false},
        {kActionCancel, nullptr, false},
        {kActionHideWindow, "ToggleMessageWindows", true},
        {kActionAuto, "ToggleAuto", true},
        {kActionSkip, "ToggleSkip", true},
        {kActionSave, "OpenSave", true},
        {kActionLoad, "OpenLoad", true},
        {kActionFlow, "OpenFlowChart", true},
        {kActionQuickSave, "QuickSave", true},
        {kActionQuickLoad, "QuickLoad", true},
        {kActionMenu, nullptr, false},
        {kActionCloseMenu, nullptr, false},
        {kActionConfig, "OpenConfig", true},
        {kActionBacklog, "OpenBacklog", true},
        {kActionBacklogUp, "OpenBacklog", true},
        {kActionBacklogDown, nullptr, false},
        {kActionTitle, "RequestReturnToTitle", false},
        {kActionPanic, nullptr, false},
        {kActionSurfaceViewer, nullptr, false},
        {kActionSoundViewer, nullptr, false},
        {kActionScriptViewer, nullptr, false},
        {kActionTaskViewer, nullptr, false},
    };
    for (const Row& r : rows) {
        for (const bool playing : {true, false}) {
            // A new app and a new FakePlay for each combination keep the calls recorded in one
            // case out of the next.
            CAdvApp app;
            FakePlay play;
            play.playing = playing;
            app.SetPlayServices(&play);
            // The answer is 1 even for an action that calls nothing and for a play action while
            // play is off, so it says that the action was accepted, not that it had an effect.
            EXPECT_EQ(app.DoAction(r.action, 0), 1) << r.action;
            const bool runs = r.call && (playing || !r.needsPlay);
            // The whole call list is compared, so an extra call fails as well. With playing false,
            // kActionSave must leave the list empty while kActionTitle still gives
            // RequestReturnToTitle.
            EXPECT_EQ(play.calls, runs ? std::vector<std::string>{r.call} : std::vector<std::string>{})
                << r.action << " playing " << playing;
        }
    }
}

// The gates: the yes/no dialog, the press (actions run on release) and
// the action's range.
TEST(AppInput, ActionGates)
{
    struct Row {
        bool questionOpen;
        int down;
        int action;
        int answer;
        bool decided;
    };
    // An open question, a press, and the actions 0, 25 and -1 each turn the answer to 0. The first
    // row, a release with no question open, is the one that decides.
    const Row rows[] = {
        {false, 0, kActionDecide, 1, true}, {false, 1, kActionDecide, 0, false}, {true, 0, kActionDecide, 0, false},
        {true, 1, kActionDecide, 0, false}, {false, 0, 0, 0, false},             {false, 0, 25, 0, false},
        {false, 0, -1, 0, false},
    };
    for (const Row& r : rows) {
        CAdvApp app;
        FakePlay play;
        FakeYesNo yesNo;
        yesNo.open = r.questionOpen;
        app.SetPlayServices(&play);
        app.SetYesNoServices(&yesNo);
        EXPECT_EQ(app.DoAction(r.action, r.down), r.answer) << r.action << " down " << r.down;
        EXPECT_EQ(play.Count("Decide"), r.decided ? 1 : 0);
    }
    CAdvApp app;
    FakePlay play;
    // Unlike the gates above, a button under the pointer keeps the answer at 1 and merely holds
    // back the Decide call.
    play.overButton = true;
    app.SetPlayServices(&play);
    EXPECT_EQ(app.DoAction(kActionDecide, 0), 1);
    EXPECT_EQ(play.Count("Decide"), 0) << "a system button under the pointer takes the click";
    CAdvApp alone;
    EXPECT_EQ(alone.DoAction(kActionSave, 0), 1) << "without play the action is handled all the same";
}

TEST(AppInput, QuitRequestsRespectAnOpenQuestion)
{
    CAdvApp app;
    FakePlay play;
    FakeYesNo yesNo;
    app.SetPlayServices(&play);
    app.SetYesNoServices(&yesNo);
    yesNo.open = true;
    app.RequestQuit(1);
    EXPECT_EQ(app.GetQuitPending(), 0) << "the open question's YES must not quit";
    EXPECT_TRUE(yesNo.shown.empty());
    app.OnMessage(nullptr, WM_COMMAND, CAdvApp::kCommandTitle, 0);
    EXPECT_EQ(play.Count("RequestReturnToTitle"), 0);
    EXPECT_EQ(app.OnCloseRequest(), 0);

    // The same title command now gets through. The count goes from 0 to 1 and not to 2, so the
    // refused command was dropped rather than kept for later.
    yesNo.open = false;
    app.OnMessage(nullptr, WM_COMMAND, CAdvApp::kCommandTitle, 0);
    EXPECT_EQ(play.Count("RequestReturnToTitle"), 1);
    app.RequestQuit(1);
    EXPECT_EQ(app.GetQuitPending(), 1);
    EXPECT_EQ(yesNo.shown, std::vector<int>{0});
    // RequestQuit(0) takes the pending quit back. The open flag is cleared by hand afterwards,
    // because an open question would block the next request.
    app.RequestQuit(0);
    EXPECT_EQ(app.GetQuitPending(), 0);
    yesNo.open = false;
    EXPECT_EQ(app.DoAction(kActionQuit, 0), 1);
    EXPECT_EQ(yesNo.shown.size(), 2u);
}

TEST(AppInput, MessageAnswers)
{
    CAdvApp app;
    // The screen saver command is answered with 1 and a plain move with 0.
    EXPECT_EQ(app.OnMessage(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    EXPECT_EQ(app.OnMessage(nullptr, WM_SYSCOMMAND, SC_MOVE, 0), 0);
    EXPECT_EQ(app.OnMessage(nullptr, WM_ERASEBKGND, 0, 0), 1);
    // The structure starts zeroed, so the 2000 x 2000 limits must come from the handler, which
    // fills them in although its answer is 0.
    MINMAXINFO info{};
    EXPECT_EQ(app.OnMessage(nullptr, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMaxSize, (POINT{2000, 2000}));
    EXPECT_EQ(info.ptMaxTrackSize, (POINT{2000, 2000}));
}

// Keys and buttons through the game's own loop, with the sample's table.
class AppInputRun : public testing::Test {
protected:
    AppInputRun()
    {
        runner.App().SetPlayServices(&play);
        runner.App().SetYesNoServices(&yesNo);
    }
    FrameRunner runner;
    FakePlay play;
    FakeYesNo yesNo;
};

TEST_F(AppInputRun, HeldEnterDecidesOnceOnRelease)
{
    runner.Run([&](FrameRunner& r) {
        for (int i = 0; i < 3; ++i) {
            // The first message has a repeat count of 1 and no previous-state bit; the next two
            // set KF_REPEAT_BIT, as Windows does for a key that is held down.
            r.Post(WM_KEYDOWN, VK_RETURN, i ? static_cast<LPARAM>(1 | KF_REPEAT_BIT) : 1);
            r.Settle();
        }
        EXPECT_EQ(play.Count("Decide"), 0);
        r.Post(WM_KEYUP, VK_RETURN, static_cast<LPARAM>(1 | KF_REPEAT_BIT | KF_UP_BIT));
        r.Settle();
        EXPECT_EQ(play.Count("Decide"), 1);
        r.Click(100, 100);
        EXPECT_EQ(play.Count("Decide"), 2);
        r.Key('A'); // not in the list
        EXPECT_EQ(play.Count("Decide"), 2);
    });
}

TEST_F(AppInputRun, WheelOpensTheBacklogOnlyForwardWithItsSettingAndPlay)
{
    struct Row {
        short delta;
        int word21;
        bool playing;
        bool opens;
    };
    // Each row after the first changes a single condition of the opening case: the direction, the
    // setting, or whether play runs.
    const Row rows[] = {
        {120, 1, true, true}, {-120, 1, true, false}, {120, 0, true, false}, {120, 1, false, false},
    };
    runner.Run([&](FrameRunner& r) {
        for (const Row& row : rows) {
            // One runner serves all rows, so the calls of the previous row have to be cleared
            // before counting.
            play.calls.clear();
            play.words[CAdvApp::kSettingWheelBacklog] = row.word21;
            play.playing = row.playing;
            // The wheel distance sits in the high word. Going through uint16_t stops the sign from
            // spreading: -120 becomes 0xFF88 and w becomes 0xFF880000.
            const WPARAM w = static_cast<WPARAM>(static_cast<std::uint16_t>(row.delta)) << 16;
            EXPECT_EQ(r.App().OnMessage(r.App().GetWindow().GetHandle(), WM_MOUSEWHEEL, w, 0), row.opens ? 1 : 0);
            // The wheel message goes in twice, once directly to read its answer and once through
            // the queue, hence the expected count of 2.
            r.Post(WM_MOUSEWHEEL, w, 0);
            r.Settle();
            EXPECT_EQ(play.Count("OpenBacklog"), row.opens ? 2 : 0) << row.delta << " " << row.word21;
        }
    });
}

TEST_F(AppInputRun, ChoicesAndTimedChoicesHoldKeysBack)
{
    runner.Run([&](FrameRunner& r) {
        play.choiceOpen = true;
        r.Key('S');
        EXPECT_EQ(play.Count("OpenSave"), 0) << "S during a choice";
        r.Key(VK_RETURN);
        EXPECT_EQ(play.Count("Decide"), 1) << "other keys still act during a choice";
        play.choiceOpen = false;
        // The count is 1 and not 2, so the S pressed during the choice was not stored and replayed
        // once the choice closed.
        r.Key('S');
        EXPECT_EQ(play.Count("OpenSave"), 1);
        play.timedChoice = true;
        r.Key(VK_RETURN);
        r.Key('S');
        EXPECT_EQ(play.Count("Decide"), 1) << "no key during a timed choice";
        r.Click(5, 5);
        EXPECT_EQ(play.Count("Decide"), 2) << "the mouse still decides";
    });
}

// A button message first drops every queued key-down and button-up: a
// quick click on a slow frame loses its release (and so its action); a
// queued key-up survives.
TEST_F(AppInputRun, ButtonMessagesFlushTheQueue)
{
    runner.Run([&](FrameRunner& r) {
        // Both messages are queued before the single Settle, so the release is still waiting when
        // the press is handled and is dropped with the rest.
        r.Post(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        r.Post(WM_LBUTTONUP, 0, 0);
        r.Settle();
        EXPECT_EQ(play.Count("Decide"), 0);

        r.Post(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        r.Post(WM_KEYDOWN, VK_SPACE, 1);
        // This key-up has no key-down of its own in the queue and still decides, which accounts
        // for the single Decide expected below.
        r.Post(WM_KEYUP, VK_RETURN, static_cast<LPARAM>(1 | KF_REPEAT_BIT | KF_UP_BIT));
        r.Post(WM_RBUTTONUP, 0, 0);
        r.Settle();
        EXPECT_EQ(play.Count("Decide"), 1) << "only the key-up's decide";
        EXPECT_EQ(play.Count("ToggleMessageWindows"), 0) << "the right button's release went too";
    });
}

TEST_F(AppInputRun, NoInputActsWhileTheQuestionIsOpen)
{
    runner.Run([&](FrameRunner& r) {
        // The question holds back the mouse as well as the keys, whereas a timed choice lets the
        // click through.
        yesNo.open = true;
        r.Key(VK_RETURN);
        r.Click(1, 1);
        EXPECT_EQ(play.Count("Decide"), 0);
    });
}

TEST_F(AppInputRun, LosingFocusInFullScreenReturnsToTheWindow)
{
    runner.Run([&](FrameRunner& r) {
        r.App().SetFullScreen(1);
        r.Frame();
        // Asserted rather than expected, because the focus check below proves nothing unless full
        // screen was reached first.
        ASSERT_TRUE(r.App().GetDraw().IsFullScreen());
        r.Post(WM_ACTIVATEAPP, WA_INACTIVE);
        r.Frame();
        EXPECT_FALSE(r.App().GetDraw().IsFullScreen());
        // The return to the window is also stored in play's settings words, not just applied to
        // the display.
        EXPECT_EQ(play.words[CAdvApp::kSettingWindowMode], 1);
    });
}

} // namespace

#include "game/runtime/app/CInputReplay.h"

namespace {

TEST(InputReplay, LinesAndTheirProblems)
{
    CInputReplay replay;
    const std::size_t n = replay.Parse("# menu\n10 click 5 5\r\n20 rclick 10 52 # there\n30 key Return\n"
                                       "x click 1 1\n40 click 1\n50 click -1 5\n60 click 5 4096\n70 key NoSuchKey\n"
                                       "80 hover 1 1\n99999999999 click 1 1\n\n");
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(replay.Events().size(), 3u);
    EXPECT_EQ(replay.Events()[0].frame, 10u);
    EXPECT_EQ(replay.Events()[1].kind, CInputReplay::Kind::RightClick);
    EXPECT_EQ(replay.Events()[1].y, 52);
    EXPECT_EQ(replay.Events()[2].kind, CInputReplay::Kind::Key);
    std::vector<int> lines;
    for (const auto& p : replay.Problems())
        lines.push_back(p.line);
    EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));

    // The pointer and the two halves of a left click, frames apart.
    ASSERT_EQ(replay.Parse("4 move 325 359\n5 press 325 359\n9 release 325 359\n9 press 1\n"), 3u);
    EXPECT_EQ(replay.Events()[0].kind, CInputReplay::Kind::Move);
    EXPECT_EQ(replay.Events()[1].kind, CInputReplay::Kind::Press);
    EXPECT_EQ(replay.Events()[2].kind, CInputReplay::Kind::Release);
    EXPECT_EQ(replay.Events()[2].x, 325);
    // The one problem is "9 press 1", which lacks its second coordinate. The seven from the first
    // text are gone, so Parse starts afresh each time.
    EXPECT_EQ(replay.Problems().size(), 1u);
}

} // namespace

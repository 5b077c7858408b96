// The menu screens' common life cycle with a screen of its own, on the fake
// clock: the 500 ms fade in (255 ms), the fade back to play only when the
// interpreter opened it, the callback once, the refusal of a second
// opening, the overlays and the input rules while a question is open.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/screens/layout/CMenuScreen.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screentest::kFrameMs;
using screentest::Opener;

// Counts the calls to its hooks and answers the rule hooks from plain fields, so a test sets the
// rules it needs before it opens the screen.
class TestScreen : public CMenuScreen {
public:
    TestScreen() : CMenuScreen("TestScreen", "TestScreen::【試験】") {}
    Overlays overlays = Overlays::kNever;
    InputRules rules;
    bool withWindows = true;
    int loads = 0, releases = 0, draws = 0, clicks = 0;

protected:
    void LoadResources() override { ++loads; }
    void ReleaseResources() override { ++releases; }
    void DrawScreen(CDirectDrawSurface* target) override
    {
        ++draws;
        // A draw is counted even when there is no target to fill.
        if (target)
            target->Fill(200, 100, 50);
    }
    // Adds the click value the base class holds for this frame, so a click shows up only once a
    // frame has run after the release.
    void Interact() override { clicks += m_click; }
    Overlays OverlayRule() const override { return overlays; }
    bool FadeOutWithWindows() const override { return withWindows; }
    InputRules Rules() const override { return rules; }
};

// One screen with two possible openers: the title declared here and the interpreter of the base
// world. What the screen asks of its services ends up in calls as text.
struct World : screentest::MenuWorld {
    Opener title;
    TestScreen screen;

    World()
    {
        screen.SetServices(RecordedServices());
    }
    // Opened by owner, which ends itself as openers do.
    int OpenBy(Opener& owner) { return MenuWorld::OpenBy(screen, owner); }
    // Runs frames until the screen takes input and returns the fake milliseconds that took. It
    // gives up after 100 frames without reporting it, so a screen that never gets there shows in
    // the checks that follow.
    std::uint32_t UntilInteracting()
    {
        const std::uint32_t start = clock.NowMs();
        // The link is tested along with the state because the screen is out of the task list while
        // it fades.
        for (int i = 0; i < 100 && !(screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract); ++i)
            Frame();
        return clock.NowMs() - start;
    }
    // Returns the receivers' answer: 1 when the message was kept, 0 when it was left for others.
    LRESULT Send(UINT msg) { return host.receivers.Dispatch(nullptr, msg, 0, 0); }
};

TEST(MenuScreen, OpenedFromPlayFadesInInteractsFadesOutAndCallsBackOnce)
{
    World w;
    ASSERT_EQ(w.OpenBy(w.interpreter), 1);
    EXPECT_EQ(w.screen.loads, 1);
    w.Frame();
    EXPECT_FALSE(w.screen.IsLinked()) << "out of the list during its fade";
    const std::uint32_t in = w.UntilInteracting();
    // One frame of the fade has already run before the measuring starts, hence the frame less at
    // the lower end; the upper end allows two frames for the steps around the fade.
    EXPECT_GE(in, 255u - kFrameMs);
    EXPECT_LE(in, 255u + 2 * kFrameMs);
    w.Frame(3);
    w.Send(WM_RBUTTONUP);
    w.Frame(2);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"redraw play 1"}));
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.interpreter.resumed, 0) << "play resumes only after the fade out";
    // The limit of 20 frames keeps a callback that never comes from hanging the test.
    for (int i = 0; i < 20 && !w.interpreter.resumed; ++i)
        w.Frame();
    EXPECT_EQ(w.interpreter.resumed, 1);
    EXPECT_EQ(w.screen.releases, 1);
    // Further frames show that the callback does not repeat.
    w.Frame(10);
    EXPECT_EQ(w.interpreter.resumed, 1);
}

TEST(MenuScreen, LeftFromTheTitleEndsWithoutAFadeOut)
{
    World w;
    ASSERT_EQ(w.OpenBy(w.title), 1);
    w.UntilInteracting();
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1) << "state 2 goes on to 3 in the same frame";
    EXPECT_TRUE(w.calls.empty());
}

TEST(MenuScreen, ASecondOpenWhileItRunsChangesNothing)
{
    World w;
    ASSERT_EQ(w.OpenBy(w.title), 1);
    w.UntilInteracting();
    // The refused call names another owner and callback; neither may replace the title's, or the
    // wrong task would be resumed on leaving.
    EXPECT_EQ(w.screen.Open(&w.interpreter, CBaseTask::Resume(&Opener::Resume)), 0);
    EXPECT_EQ(w.screen.loads, 1);
    EXPECT_EQ(w.screen.GetOwner(), &w.title);
}

TEST(MenuScreen, OverlaysSuspendedByRule)
{
    struct Case {
        CMenuScreen::Overlays rule;
        bool fromPlay;
        bool suspended;
    };
    // The opener is chosen against the rule where it should not matter: kAlways is tried from the
    // title and kNever from play. Only kWhenOpenedFromPlay is tried from both.
    for (const Case& c : std::vector<Case>{{CMenuScreen::Overlays::kAlways, false, true},
                                           {CMenuScreen::Overlays::kWhenOpenedFromPlay, true, true},
                                           {CMenuScreen::Overlays::kWhenOpenedFromPlay, false, false},
                                           {CMenuScreen::Overlays::kNever, true, false}}) {
        // A new world for each case, since calls keeps growing and the check looks at its first
        // entry.
        World w;
        w.screen.overlays = c.rule;
        w.OpenBy(c.fromPlay ? w.interpreter : w.title);
        w.Frame();
        // Suspending must be the very first call recorded. The test for empty comes first because
        // front() on an empty vector is undefined.
        EXPECT_EQ(!w.calls.empty() && w.calls.front() == "overlays 1", c.suspended);
    }
    World w;
    w.screen.withWindows = false;
    w.OpenBy(w.interpreter);
    w.UntilInteracting();
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.calls.back(), "redraw play 0") << "pictures only, without windows and buttons";
}

TEST(MenuScreen, InputWhileAQuestionIsOpen)
{
    World w;
    // Both answers are switched on, yet with the question open only the press is answered 1; the
    // release gets its 1 after the question has closed.
    w.screen.rules.rightPressAnswered = true;
    w.screen.rules.rightReleaseAnswered = true;
    w.OpenBy(w.title);
    w.UntilInteracting();
    w.dialog = 1;
    // The right release neither leaves the screen nor is kept from others.
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 0);
    w.Frame();
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    // A press and a release: the button is let go, but nothing is clicked.
    w.Send(WM_LBUTTONDOWN);
    // Without pressGated a press is registered even under the question, unlike in the gated test
    // below.
    EXPECT_EQ(w.screen.GetHeld(), 1);
    w.Send(WM_LBUTTONUP);
    EXPECT_EQ(w.screen.GetHeld(), 0);
    w.Frame();
    EXPECT_EQ(w.screen.clicks, 0);
    w.dialog = 0;
    w.Send(WM_LBUTTONDOWN);
    w.Send(WM_LBUTTONUP);
    // The same press and release as before, now without the question; this frame hands the click
    // to Interact.
    w.Frame();
    EXPECT_EQ(w.screen.clicks, 1);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1);
}

// With pressGated set, the press is dropped while the question is open, so no button is ever held.
TEST(MenuScreen, GatedPressWhileAQuestionIsOpen)
{
    World w;
    w.screen.rules.pressGated = true;
    w.OpenBy(w.title);
    w.UntilInteracting();
    w.dialog = 1;
    w.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(w.screen.GetHeld(), 0);
}

} // namespace

namespace {

TEST(MenuScreen, ClosedDuringItsFadeItStaysClosed)
{
    World w;
    ASSERT_EQ(w.OpenBy(w.title), 1);
    w.Frame();
    ASSERT_FALSE(w.screen.IsLinked()) << "fading in";
    ASSERT_TRUE(w.screen.Running());
    // An unlinked screen can still be running, so a second opening has to be refused by Running
    // and not by the link.
    EXPECT_EQ(w.screen.Open(&w.interpreter, CBaseTask::Resume(&Opener::Resume)), 0) << "fading is running";
    // Closing releases the resources at once, without waiting for the fade, and does not resume
    // the opener.
    EXPECT_EQ(w.screen.Close(), 1);
    EXPECT_EQ(w.screen.releases, 1);
    EXPECT_FALSE(w.screen.Running());
    // The fade ends on its own; the screen it belonged to is not listed again.
    w.Frame(40);
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.screen.draws, 1) << "only the first picture, drawn before the fade";
    EXPECT_EQ(w.title.resumed, 0);
    // Closing again also answers 1, so the release count is what shows that nothing was done
    // twice.
    EXPECT_EQ(w.screen.Close(), 1);
    EXPECT_EQ(w.screen.releases, 1) << "a closed screen is not closed again";
    // And it opens again as usual.
    ASSERT_EQ(w.OpenBy(w.title), 1);
    // Time passing here means the second opening went through a fade of its own.
    EXPECT_GT(w.UntilInteracting(), 0u);
    EXPECT_TRUE(w.screen.IsLinked());
}

}  // namespace

/*
 * Exercises a task base class that lives in two lists at once: the task manager, which runs its
 * phases, and the receiver list, which sends it window messages. The tests drive frames by hand
 * and compare a log of "tag:phase" entries with the expected order. Leaving is delayed in both
 * lists, a task going at the frame's work and a listener at a message dispatch, so many checks
 * need a frame or a message first. Ending a task can call its owner back, which is how one task
 * resumes another.
 */
#include "game/runtime/task/CBaseTask.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/util/CLogFile.h"
#include "platform/win/WinMessages.h"
#include "tests/support/TestTaskHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;

using TestHost = testsupport::TestTaskHost;

// Logs its tag and the phase number at each run, as in "task:0". The log is held by reference and
// must outlive the task.
class TestTask : public CBaseTask {
public:
    TestTask(std::string tag, std::vector<std::string>& log) : m_tag(std::move(tag)), m_log(log)
    {
        SetNames("TestTask", "TestTask::【試験】");
        SetPhase(0, &TestTask::Main);
        SetPhase(1, &TestTask::Draw);
    }
    // Runs after the log entry is written, so a task that ends itself in here still shows up in
    // the log for that phase.
    std::function<void()> onMain;
    int resumed = 0;
    // Meant to be bound as a callback: when another task ends, its owner puts itself back into the
    // list through this method.
    void Resumed()
    {
        ++resumed;
        Start(kDefaultPriority);
    }

private:
    void Main()
    {
        m_log.push_back(m_tag + ":0");
        if (onMain)
            onMain();
    }
    void Draw() { m_log.push_back(m_tag + ":1"); }
    std::string m_tag;
    std::vector<std::string>& m_log;
};

// Tasks are declared after the host, so they die first, as in the game.
class BaseTaskTest : public ::testing::Test {
protected:
    // Phase 0 runs for the whole list before phase 1 starts, so a task linked during phase 0 can
    // still draw in the same frame.
    void Frame()
    {
        host.tasks.BeginFrame();
        host.tasks.Run(0);
        host.tasks.Run(1);
        host.tasks.EndFrame();
    }
    // A dispatch also purges the listeners that asked to go. Tests send WM_NULL when they want the
    // purge and no other effect.
    void Send(UINT msg, WPARAM wParam = 0) { host.receivers.Dispatch(nullptr, msg, wParam, 0); }
    // A listener that asked to be removed stays in its list until the next dispatch, so being in
    // the list is not enough to count as listening.
    bool Listening(const CBaseTask& t) const { return t.GetList() != nullptr && !t.GetRemoveRequest(); }

    TestHost host;
    std::vector<std::string> log;
};

// Each case gets a new host, a task under test and a driver, then compares list membership,
// listening and the number of owner callbacks at the end.
TEST_F(BaseTaskTest, Sequences)
{
    // Steps: start, end, s1, s0 (Suspend), frame, msg (one dispatch, which
    // purges), and "[ ... ]": the steps inside run during phase 0 of the next
    // frame, from a driver task that runs before the tested one.
    struct Case {
        const char* steps;
        bool linked;
        bool listening;
        int callbacks;
        // Without an owner and callback, End just ends the task and nothing is counted.
        bool withOwner = true;
    };
    // The second "end" in the second case adds no callback, because the first End already let go
    // of the owner. In "[ s1 s0 ]" the task is still linked when Suspend(0) comes, so nothing is
    // linked anew and the earlier request to leave wins. With a frame between the two, the task is
    // out of the list and comes back.
    const Case cases[] = {
        {"start frame msg", true, true, 0},
        {"start frame end frame end msg", false, false, 1},
        {"start frame end frame msg", false, false, 0, false},
        {"start frame s1 frame msg frame s0 frame msg", true, true, 0},
        {"start frame [ s1 s0 ] msg", false, false, 0},
        {"start frame s1 frame start msg", true, true, 0},
        // An End while unlinked leaves no stale end flag (nor removal
        // request) for the next Start.
        {"end start frame msg", true, true, 1},
        {"s1 s0 frame msg", true, true, 0},
        // Ended and started again in one pass: AddTask refuses, the task
        // leaves, and so does the listener.
        {"start frame [ end start ] msg", false, false, 1},
        {"start frame [ s1 start ] msg", false, false, 0},
        {"start start frame msg", true, true, 0},
    };
    for (const Case& c : cases) {
        TestHost h;
        std::vector<std::string> runs;
        // Serves as callback target and is not started, so it adds nothing to the log.
        TestTask owner("owner", runs);
        TestTask task("task", runs);
        int calls = 0;
        if (c.withOwner) {
            task.SetOwner(&owner);
            task.SetCallback([&calls](CBaseTask&) { ++calls; });
        }
        auto apply = [&task](const std::string& step) {
            // The start priority 0x80000000 sorts behind the driver's 1, which lets the driver's
            // steps reach the task before its own phase 0.
            if (step == "start")
                task.Start(0x80000000u);
            else if (step == "end")
                task.End();
            else if (step == "s1")
                task.Suspend(1);
            else if (step == "s0")
                task.Suspend(0);
        };
        auto frame = [&h] {
            h.tasks.BeginFrame();
            h.tasks.Run(0);
            h.tasks.Run(1);
            h.tasks.EndFrame();
        };
        std::vector<std::string> inPass;
        TestTask driver("driver", runs);
        driver.onMain = [&] {
            // Takes the steps out before applying them, so they happen in one frame and are not
            // repeated in the following ones.
            for (const std::string& step : std::exchange(inPass, {}))
                apply(step);
        };
        // Added to the task manager directly and not through Start, so the driver does not become
        // a listener and the listener count below belongs to the tested task.
        h.tasks.AddTask(&driver, 1);

        std::istringstream in(c.steps);
        std::string step;
        bool collecting = false;
        while (in >> step) {
            if (step == "[")
                collecting = true;
            else if (step == "]") {
                // The closing bracket runs the frame itself; a "frame" step after it would be a
                // second one.
                collecting = false;
                frame();
            } else if (collecting)
                inPass.push_back(step);
            else if (step == "frame")
                frame();
            else if (step == "msg")
                h.receivers.Dispatch(nullptr, WM_NULL, 0, 0);
            else
                apply(step);
        }
        EXPECT_EQ(h.tasks.Contains(&task) == 1, c.linked) << c.steps;
        EXPECT_EQ(Listening(task), c.listening) << c.steps;
        EXPECT_EQ(calls, c.callbacks) << c.steps;
        // Being in the list does not prove that the task works: a leftover pause or end flag would
        // keep it from running. One more pass shows that it does.
        if (c.linked) {
            runs.clear();
            h.tasks.Run(0);
            EXPECT_THAT(runs, ElementsAre("driver:0", "task:0")) << c.steps << ": a linked task runs";
        }
        EXPECT_EQ(h.receivers.GetCount(), c.listening ? 1u : 0u) << c.steps << ": one listener entry at most";
    }
}

TEST_F(BaseTaskTest, SuspendAnswersAndKeepsOwnerPriorityAndClicked)
{
    TestTask owner("owner", log);
    TestTask task("task", log);
    int calls = 0;
    task.SetOwner(&owner);
    task.SetCallback([&](CBaseTask& o) {
        EXPECT_EQ(&o, &owner);
        ++calls;
    });
    // Through this test Suspend answers whether the task was linked when called: 0 here, 1 while
    // it is in the list, and 0 again after the frame has removed it.
    EXPECT_EQ(task.Suspend(1), 0u) << "not linked";
    EXPECT_EQ(task.Start(0x90000000u), 0u);
    EXPECT_EQ(task.Suspend(0), 1u) << "already linked";
    task.SetClicked(1);
    EXPECT_EQ(task.Suspend(1), 1u);
    // Suspend(1) takes effect over the frame; before it the task would still be found in the list.
    Frame();
    EXPECT_EQ(host.tasks.Contains(&task), 0);
    // Links the task again without being given a priority: the one from Start was kept, as were
    // the owner and the clicked flag. End, below, clears both of those.
    EXPECT_EQ(task.Suspend(0), 0u);
    EXPECT_EQ(task.GetPriority(), 0x90000000u);
    EXPECT_EQ(task.GetOwner(), &owner);
    EXPECT_EQ(task.GetClicked(), 1);
    task.End();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(task.GetOwner(), nullptr);
    EXPECT_EQ(task.GetClicked(), 0);
}

TEST_F(BaseTaskTest, StartAnswersAddTasksResult)
{
    TestTask task("task", log);
    // Three answers of Start appear here: 1 for a priority that the list refuses, 0 for a task
    // newly linked, and 2 for one already in the list.
    EXPECT_EQ(task.Start(0xFFFFFFFFu), 1u);
    Send(WM_NULL);
    EXPECT_FALSE(Listening(task)) << "a refused task does not listen";
    EXPECT_EQ(task.Start(0x80000000u), 0u);
    EXPECT_EQ(task.Start(0x80000000u), 2u);
    EXPECT_EQ(task.GetStartPriority(), 0x80000000u);
}

// A pause or end flag set while the task was out of the list is stale: the
// next Start or Suspend(0) must give a task that runs.
TEST_F(BaseTaskTest, StaleFlagsOfAnUnlinkedTaskAreCleared)
{
    // The first round goes through Start, the second through Suspend(0), since both link a task
    // that was out of the list.
    for (int viaSuspend = 0; viaSuspend < 2; ++viaSuspend) {
        TestTask task("task", log);
        task.SetPause(1);
        task.SetEnd(1);
        EXPECT_EQ(viaSuspend ? task.Suspend(0) : task.Start(0x80000000u), 0u);
        log.clear();
        host.tasks.Run(0);
        EXPECT_THAT(log, ElementsAre("task:0")) << (viaSuspend ? "Suspend(0)" : "Start");
        task.End();
        host.tasks.Run(0);
    }
}

TEST_F(BaseTaskTest, ClickedFlagFromReleases)
{
    struct Case {
        UINT msg;
        WPARAM wParam;
        int clicked;
    };
    // A release sets the flag, a press does not. Enter counts among the keys, but not as a system
    // key, and Space does not; of the mouse buttons, left and right count and the middle one does
    // not.
    const Case cases[] = {
        {WM_KEYDOWN, VK_RETURN, 0},  {WM_KEYUP, VK_RETURN, 1},   {WM_KEYUP, VK_SPACE, 0},
        {WM_SYSKEYUP, VK_RETURN, 0}, {WM_LBUTTONDOWN, 0, 0},    {WM_LBUTTONUP, 0, 1},
        {WM_RBUTTONUP, 0, 1},        {WM_MBUTTONUP, 0, 0},      {WM_MOUSEMOVE, 0, 0},
    };
    TestTask task("task", log);
    // A second listener shows that the first does not swallow the message: both must end up with
    // the same flag.
    TestTask later("later", log);
    task.Start(0x80000000u);
    later.Start(0x90000000u);
    for (const Case& c : cases) {
        // The flag stays set until it is cleared, so without this a hit from one case would leak
        // into the next.
        task.SetClicked(0);
        later.SetClicked(0);
        Send(c.msg, c.wParam);
        EXPECT_EQ(task.GetClicked(), c.clicked) << std::hex << c.msg << " " << c.wParam;
        EXPECT_EQ(later.GetClicked(), c.clicked) << "the base handler lets messages through";
    }
    task.SetClicked(1);
    task.Start(0x80000000u);
    EXPECT_EQ(task.GetClicked(), 0) << "Start clears the flag even when refused";
}

TEST_F(BaseTaskTest, OpenAndResume)
{
    // The opener starts a child at its own priority and ends itself; the
    // child ends in its first phase 0 and calls the opener back.
    TestTask opener("opener", log);
    TestTask child("child", log);
    bool opened = false;
    // Opens the child once. After being resumed the opener runs phase 0 again, and the exchange
    // makes it return there instead of starting the child a second time.
    opener.onMain = [&] {
        if (std::exchange(opened, true))
            return;
        // Owner and callback are in place before the child starts, so they are ready when its End
        // needs them.
        child.SetOwner(&opener);
        child.SetCallback(&TestTask::Resumed);
        child.Start(CBaseTask::kDefaultPriority);
        opener.End();
    };
    child.onMain = [&] { child.End(); };
    opener.Start(CBaseTask::kDefaultPriority);

    // With equal priority the child is linked in front of the opener that is running, so pass 0
    // has already gone by its place. It still draws in pass 1, while the opener has ended and does
    // not.
    Frame();
    EXPECT_THAT(log, ElementsAre("opener:0", "child:1")) << "the child went before its opener";
    log.clear();
    // The child logs phase 0 and ends, which calls Resumed and links the opener again within the
    // same pass.
    Frame();
    // The resumed opener is linked before the ending child: it misses the
    // rest of pass 0 but draws in the same frame.
    EXPECT_THAT(log, ElementsAre("child:0", "opener:1"));
    EXPECT_EQ(opener.resumed, 1);
    EXPECT_EQ(host.tasks.Contains(&child), 0);
    log.clear();
    Frame();
    EXPECT_THAT(log, ElementsAre("opener:0", "opener:1"));
    Send(WM_NULL);
    EXPECT_TRUE(Listening(opener));
    EXPECT_FALSE(Listening(child));
}

TEST_F(BaseTaskTest, CallbackBoundToTheWrongOwnerClassIsNotCalled)
{
    // Derives from the same base but is unrelated to TestTask, so the owner set below cannot be
    // treated as an Other.
    class Other : public CBaseTask {
    public:
        void Go() { ++went; }
        int went = 0;
    };
    TestTask owner("owner", log);
    TestTask task("task", log);
    task.SetOwner(&owner);
    task.SetCallback(&Other::Go);
    task.Start(0x80000000u);
    // The mismatch shows when the callback is due and not when it is set. End reports it in the
    // log, skips the call and still lets go of the owner.
    task.End();
    EXPECT_NE(EngineLog().GetLast().find("CBaseTask::End"), std::string::npos);
    EXPECT_EQ(task.GetOwner(), nullptr);
}

TEST_F(BaseTaskTest, ACallbackMayHandTheTaskANewOwner)
{
    TestTask first("first", log);
    TestTask second("second", log);
    TestTask task("task", log);
    int secondCalls = 0;
    task.SetOwner(&first);
    // Replaces the owner and the callback while the old callback is running. End must not clear
    // them afterwards, or the new owner would be lost and the second End would call nobody.
    task.SetCallback([&](CBaseTask&) {
        task.SetOwner(&second);
        task.SetCallback([&](CBaseTask&) { ++secondCalls; });
    });
    task.End();
    EXPECT_EQ(task.GetOwner(), &second);
    task.End();
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(BaseTaskTest, NamesOfBothParts)
{
    CBaseTask plain;
    // Both base classes have a GetName of their own, so the calls name the base they mean.
    // SetNames passes its first argument to the receiver part and its second to the task part.
    EXPECT_EQ(plain.CTask::GetName(), "DefaultName");
    EXPECT_EQ(plain.CMessageReceiver::GetName(), "Default Name");
    EXPECT_EQ(plain.GetStartPriority(), 0x80000000u);
    TestTask task("task", log);
    EXPECT_EQ(task.CMessageReceiver::GetName(), "TestTask");
    EXPECT_EQ(task.CTask::GetName(), "TestTask::【試験】");
}

// A plain TEST on purpose: the fixture would create a host. Start then answers 1, as for a refused
// priority, and leaves a log entry.
TEST(BaseTaskHost, WithoutAHostNothingIsLinked)
{
    std::vector<std::string> log;
    TestTask task("task", log);
    EXPECT_EQ(GetTaskHost(), nullptr);
    EXPECT_EQ(task.Start(0x80000000u), 1u);
    EXPECT_NE(EngineLog().GetLast().find("CBaseTask::Start"), std::string::npos);
    EXPECT_EQ(task.IsLinked(), 0);
}

TEST(BaseTaskHost, TasksAndHostDieInEitherOrder)
{
    std::vector<std::string> log;
    auto host = std::make_unique<TestHost>();
    auto a = std::make_unique<TestTask>("a", log);
    auto b = std::make_unique<TestTask>("b", log);
    a->Start(1);
    b->Start(2);
    // Destroyed while linked and listening. The pass and the message that follow must find neither
    // of its entries, while b still gets the click.
    a.reset();
    host->tasks.Run(0);
    host->receivers.Dispatch(nullptr, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(b->GetClicked(), 1);
    // Now the host goes first, with b still linked. The destructor of b must cope with lists that
    // no longer exist.
    host.reset();
    EXPECT_EQ(GetTaskHost(), nullptr);
    b.reset();
}

} // namespace

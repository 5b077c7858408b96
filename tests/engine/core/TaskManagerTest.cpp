/*
 * Recording tasks write "name:phase" into a log, and the tests check in which order CTaskManager
 * runs them and when it unlinks or deletes them. A frame is BeginFrame, Run(0), Run(1), EndFrame.
 * SetEnd marks a task, and the pass then unlinks it; if the task is owned, it goes into a queue
 * that EndFrame deletes once the last pass has queued nothing new. Tasks without the owned mark
 * are unlinked and left to the test, which holds them in unique_ptr. Actions hooked into the
 * phases add, end or delete tasks while the pass is still walking the list.
 */
#include "engine/core/CTaskManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A task that records every phase it runs as "name:phase" and then runs a
// per-test action, which is where a scenario ends, adds or deletes tasks.
class RecordingTask : public CTask {
public:
    // The counter is optional. It is how a test learns that the manager deleted a task which the
    // test itself no longer holds.
    RecordingTask(std::string tag, std::vector<std::string>& log, int* destroyed = nullptr)
        : m_tag(std::move(tag)), m_log(log), m_destroyed(destroyed)
    {
        // Phases 0, 1 and 15 are set and the slots between stay unset, which lets the tests tell
        // an empty slot from a number outside the slots.
        SetPhase(0, &RecordingTask::Phase0);
        SetPhase(1, &RecordingTask::Phase1);
        SetPhase(15, &RecordingTask::Phase15);
    }
    ~RecordingTask() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    std::function<void()> on0;
    std::function<void()> on1;

private:
    void Record(int phase) { m_log.push_back(m_tag + ":" + std::to_string(phase)); }
    void Phase0()
    {
        // Recorded before the action, since the action may delete this task; nothing may touch a
        // member after on0 returns.
        Record(0);
        if (on0)
            on0();
    }
    void Phase1()
    {
        Record(1);
        if (on1)
            on1();
    }
    void Phase15() { Record(15); }

    std::string m_tag;
    std::vector<std::string>& m_log;
    int* m_destroyed;
};

class TaskManagerTest : public ::testing::Test {
protected:
    // Creates the task without linking it, so each test picks the priority and the moment of
    // AddTask.
    RecordingTask& Make(const std::string& tag)
    {
        m_tasks.push_back(std::make_unique<RecordingTask>(tag, log));
        return *m_tasks.back();
    }
    void Frame()
    {
        // EndFrame judges the queue by the last pass before it, so the order of the two Run calls
        // decides whether a task that ends is deleted in this frame or a later one.
        manager.BeginFrame();
        manager.Run(0);
        manager.Run(1);
        manager.EndFrame();
    }
    std::vector<std::string> Pass(unsigned phase)
    {
        // Runs one phase outside a frame, so no queued task is deleted here.
        log.clear();
        manager.Run(phase);
        return log;
    }
    // Tasks outlive the manager here, as the application's do.
    std::vector<std::unique_ptr<RecordingTask>> m_tasks;
    std::vector<std::string> log;
    CTaskManager manager;
};

TEST_F(TaskManagerTest, RunsInPriorityOrderAndEqualPrioritiesLastAddedFirst)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::uint32_t>> adds;
        std::vector<std::string> order;
    };
    // In the first case b goes before a, c before a as the newer of the two fives, d to the end
    // and e before b, which gives e, b, c, a, d. The second case needs unsigned comparison: read
    // as signed, 0x80000000 and 0xFFFFFFFE would be negative and sort before 1.
    const Case cases[] = {
        {"mixed", {{"a", 5}, {"b", 3}, {"c", 5}, {"d", 7}, {"e", 3}}, {"e:0", "b:0", "c:0", "a:0", "d:0"}},
        {"extremes", {{"last", 0xFFFFFFFEu}, {"first", 1}, {"mid", 0x80000000u}}, {"first:0", "mid:0", "last:0"}},
        {"all equal", {{"x", 0x90000000u}, {"y", 0x90000000u}, {"z", 0x90000000u}}, {"z:0", "y:0", "x:0"}},
    };
    for (const Case& c : cases) {
        CTaskManager m;
        std::vector<std::string> runs;
        std::vector<std::unique_ptr<RecordingTask>> tasks;
        for (const auto& [tag, priority] : c.adds) {
            tasks.push_back(std::make_unique<RecordingTask>(tag, runs));
            EXPECT_EQ(m.AddTask(tasks.back().get(), priority), 0u) << c.what;
        }
        m.Run(0);
        EXPECT_EQ(runs, c.order) << c.what;
    }
}

TEST_F(TaskManagerTest, AddTaskRefusals)
{
    RecordingTask& linked = Make("linked");
    ASSERT_EQ(manager.AddTask(&linked, 0x80000000u), 0u);
    CTaskManager other;
    RecordingTask& elsewhere = Make("elsewhere");
    // This priority is valid and unused in the first manager, so the later refusal can come only
    // from the link to the other manager.
    ASSERT_EQ(other.AddTask(&elsewhere, 0x90000000u), 0u);
    RecordingTask& fresh = Make("fresh");

    struct Case {
        const char* what;
        CTask* task;
        std::uint32_t priority;
        std::uint32_t result;
    };
    // Priorities 0 and 0xFFFFFFFF are reserved for the sentinels, which leaves 1 to 0xFFFFFFFE for
    // tasks. Sentinels count as listed, whichever manager they belong to. GetTail returns a const
    // pointer, hence the cast.
    const Case cases[] = {
        {"priority 0xFFFFFFFF", &fresh, 0xFFFFFFFFu, CTaskManager::kBadPriority},
        {"priority 0 (the head's)", &fresh, 0, CTaskManager::kBadPriority},
        {"already linked", &linked, 0x10u, CTaskManager::kAlreadyListed},
        {"head sentinel", manager.GetHead(), 0x10u, CTaskManager::kAlreadyListed},
        {"tail sentinel", const_cast<CTask*>(manager.GetTail()), 0x10u, CTaskManager::kAlreadyListed},
        {"another manager's sentinel", other.GetHead(), 0x10u, CTaskManager::kAlreadyListed},
        {"linked in another manager", &elsewhere, 0x10u, CTaskManager::kAlreadyListed},
    };
    for (const Case& c : cases) {
        // A refused call must not leave its priority behind: "linked" has to stay at 0x80000000
        // and not turn into 0x10, or the list would no longer be sorted by the values its tasks
        // report.
        const std::uint32_t before = c.task->GetPriority();
        EXPECT_EQ(manager.AddTask(c.task, c.priority), c.result) << c.what;
        EXPECT_EQ(c.task->GetPriority(), before) << c.what;
    }
    EXPECT_EQ(manager.Contains(&fresh), 0);
    EXPECT_EQ(manager.Contains(&elsewhere), 0);
    EXPECT_THAT(Pass(0), ElementsAre("linked:0"));
    EXPECT_THAT(Pass(0), ElementsAre("linked:0")) << "the list is unchanged";
}

TEST_F(TaskManagerTest, ContainsTheSentinels)
{
    EXPECT_EQ(manager.Contains(manager.GetHead()), 1);
    EXPECT_EQ(manager.Contains(manager.GetTail()), 1);
    EXPECT_EQ(manager.GetHead()->GetName(), "HeadTask");
    EXPECT_EQ(manager.GetTail()->GetName(), "TailTask");
    // An empty list is the head linked straight to the tail; later tests use this comparison as
    // their check for emptiness.
    EXPECT_EQ(manager.GetHead()->GetNext(), manager.GetTail());
    EXPECT_EQ(manager.GetTail()->GetPriority(), 0xFFFFFFFFu);
}

TEST_F(TaskManagerTest, EndingInPhaseZeroSkipsPhaseOneAndFreesTheTask)
{
    RecordingTask& a = Make("a");
    RecordingTask& b = Make("b");
    manager.AddTask(&a, 10);
    manager.AddTask(&b, 20);
    a.on0 = [&] {
        // Both marks are set to show that unlinking resets both. A pause left over would keep a
        // silent after it is added again at 30, and an end left over would remove it once more.
        a.SetEnd(1);
        a.SetPause(1);
    };
    manager.BeginFrame();
    // b still runs in the pass in which a ends; a is unlinked by the time Run returns, so phase 1
    // does not reach it.
    EXPECT_THAT(Pass(0), ElementsAre("a:0", "b:0"));
    EXPECT_EQ(manager.Contains(&a), 0);
    EXPECT_EQ(a.GetEnd(), 0);
    EXPECT_EQ(a.GetPause(), 0);
    EXPECT_THAT(Pass(1), ElementsAre("b:1"));
    manager.EndFrame();

    // Removed tasks can be added again at once and run normally.
    a.on0 = nullptr;
    EXPECT_EQ(manager.AddTask(&a, 30), 0u);
    EXPECT_THAT(Pass(0), ElementsAre("b:0", "a:0"));
}

TEST_F(TaskManagerTest, ReAddingAnEndingTaskInTheSamePassIsRefused)
{
    RecordingTask& a = Make("a");
    manager.AddTask(&a, 10);
    std::uint32_t result = 99;
    a.on0 = [&] {
        a.SetEnd(1);
        // An ending task is still linked while the pass goes on, so this is refused like a second
        // add, and the refusal does not cancel the end.
        result = manager.AddTask(&a, 10);
    };
    EXPECT_THAT(Pass(0), ElementsAre("a:0"));
    EXPECT_EQ(result, CTaskManager::kAlreadyListed);
    EXPECT_EQ(manager.Contains(&a), 0) << "it leaves the list at the end of the pass";
}

TEST_F(TaskManagerTest, TasksAddedDuringAPass)
{
    struct Case {
        const char* what;
        std::uint32_t priority;
        std::vector<std::string> firstPass;
    };
    // The runner has priority 50; "late" has 60 and runs after it.
    const Case cases[] = {
        {"greater: behind the runner, same pass", 55, {"runner:0", "new:0", "late:0"}},
        {"equal: linked before the runner, next pass", 50, {"runner:0", "late:0"}},
        {"smaller: next pass", 40, {"runner:0", "late:0"}},
        {"greater than the rest: same pass, last", 0xFFFFFFFEu, {"runner:0", "late:0", "new:0"}},
    };
    for (const Case& c : cases) {
        CTaskManager m;
        std::vector<std::string> runs;
        RecordingTask runner("runner", runs), late("late", runs), added("new", runs);
        m.AddTask(&runner, 50);
        m.AddTask(&late, 60);
        bool once = false;
        runner.on0 = [&] {
            // exchange returns the old value, so the add happens in the first pass and is not
            // tried again in the second.
            if (!std::exchange(once, true))
                m.AddTask(&added, c.priority);
        };
        m.Run(0);
        EXPECT_EQ(runs, c.firstPass) << c.what;
        runs.clear();
        m.Run(0);
        // Wherever the task was linked, the second pass must reach it exactly once.
        EXPECT_EQ(std::count(runs.begin(), runs.end(), "new:0"), 1) << c.what;
    }
}

TEST_F(TaskManagerTest, PausedTaskKeepsItsPlace)
{
    RecordingTask& a = Make("a");
    RecordingTask& b = Make("b");
    RecordingTask& c = Make("c");
    manager.AddTask(&a, 1);
    manager.AddTask(&b, 2);
    manager.AddTask(&c, 3);
    // Pausing skips the task but leaves it linked, so it returns between a and c without a new
    // AddTask.
    b.SetPause(1);
    EXPECT_THAT(Pass(0), ElementsAre("a:0", "c:0"));
    EXPECT_EQ(manager.Contains(&b), 1);
    b.SetPause(0);
    EXPECT_THAT(Pass(0), ElementsAre("a:0", "b:0", "c:0"));
}

TEST_F(TaskManagerTest, PhaseNumbersOutsideTheSlotsRunNothing)
{
    RecordingTask& a = Make("a");
    manager.AddTask(&a, 1);
    EXPECT_THAT(Pass(15), ElementsAre("a:15"));
    EXPECT_THAT(Pass(16), IsEmpty());
    // The largest unsigned value would turn into -1 in a signed comparison and slip under the
    // upper limit.
    EXPECT_THAT(Pass(0xFFFFFFFFu), IsEmpty());
    EXPECT_THAT(Pass(7), IsEmpty()) << "unset slots are the no-op";
}

TEST_F(TaskManagerTest, OwnedTasksAreDeletedAtTheEndOfAFrameThatQueuedNothingInItsLastPass)
{
    int destroyed = 0;
    auto* early = new RecordingTask("early", log, &destroyed);
    early->SetOwned(1);
    manager.AddTask(early, 10);
    // Queued in Run(0); Run(1) then queues nothing, so the EndFrame of the same frame may delete
    // it.
    early->on0 = [&] { early->SetEnd(1); };
    Frame();
    EXPECT_EQ(destroyed, 1) << "unlinked in Run(0): deleted by this EndFrame";

    auto* late = new RecordingTask("late", log, &destroyed);
    late->SetOwned(1);
    manager.AddTask(late, 10);
    // Ends one pass later than "early". Now the last pass before EndFrame is the one that queued
    // it, and the deletion has to wait.
    late->on1 = [&] { late->SetEnd(1); };
    Frame();
    EXPECT_EQ(destroyed, 1) << "unlinked in Run(1): kept past this EndFrame";
    EXPECT_EQ(manager.GetQueuedCount(), 1u);

    // Every frame whose Run(1) queues another owned task keeps the queue.
    for (int i = 0; i < 2; ++i) {
        auto* more = new RecordingTask("more", log, &destroyed);
        more->SetOwned(1);
        manager.AddTask(more, 20);
        more->on1 = [more] { more->SetEnd(1); };
        Frame();
        EXPECT_EQ(destroyed, 1);
    }
    // A frame with nothing to end releases the whole queue: "late" and the two "more" tasks raise
    // the counter from 1 to 4.
    Frame();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    EXPECT_EQ(manager.GetOpenFrames(), 0);
}

TEST_F(TaskManagerTest, AnOwnedTaskAddedAgainWhileQueuedIsNotDeleted)
{
    int destroyed = 0;
    auto* t = new RecordingTask("t", log, &destroyed);
    t->SetOwned(1);
    manager.AddTask(t, 10);
    t->on1 = [&] { t->SetEnd(1); };
    Frame();
    ASSERT_EQ(manager.GetQueuedCount(), 1u);
    // Without this the task would end again in the next Run(1) and go back into the queue.
    t->on1 = nullptr;
    ASSERT_EQ(manager.AddTask(t, 10), 0u);
    // Run(1) queues nothing here, so EndFrame deletes whatever is still queued; a count of 0 shows
    // that AddTask took t out of the queue.
    Frame();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(t->GetOwned(), 1);
    // The task kept its owned mark throughout, so clearing the list deletes it now.
    manager.RemoveAll();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(TaskManagerTest, RemoveAllUnlinksEverythingAndDeletesOwnedTasks)
{
    int destroyed = 0;
    RecordingTask& kept = Make("kept");
    auto* owned = new RecordingTask("owned", log, &destroyed);
    owned->SetOwned(1);
    manager.AddTask(&kept, 5);
    manager.AddTask(owned, 6);
    kept.SetEnd(1);
    // No pass is running, so the owned task is deleted within this call. "kept" is just unlinked
    // and loses its end mark, which lets it be added again below.
    manager.RemoveAll();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.Contains(&kept), 0);
    EXPECT_EQ(kept.GetEnd(), 0);
    EXPECT_EQ(manager.GetHead()->GetNext(), manager.GetTail());
    EXPECT_EQ(manager.AddTask(&kept, 5), 0u);
}

// An owned task whose own phase clears the list must outlive that phase:
// the queue is deleted by a later EndFrame instead.
TEST_F(TaskManagerTest, RemoveAllFromAnOwnedTasksPhaseDefersTheDeletion)
{
    int destroyed = 0;
    auto* owned = new RecordingTask("owned", log, &destroyed);
    owned->SetOwned(1);
    manager.AddTask(owned, 10);
    // Starts at -1, so a phase that did not run could not pass for one that saw no deletion.
    int seenInPhase = -1;
    owned->on0 = [&] {
        manager.RemoveAll();
        seenInPhase = destroyed;
        // Writes to the task after RemoveAll, which is valid only because the object still exists
        // at this point.
        owned->SetName("still alive");
    };
    Frame();
    EXPECT_EQ(seenInPhase, 0);
    EXPECT_EQ(manager.GetHead()->GetNext(), manager.GetTail());
    // The task is unlinked, so this frame runs no phase and queues nothing; by its end the
    // deletion must have happened.
    Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(TaskManagerTest, ListChangesInsideAPassKeepTheWalkOnLiveNodes)
{
    struct Case {
        const char* what;
        std::function<void(CTaskManager&, std::vector<std::unique_ptr<RecordingTask>>&)> inB;
        std::vector<std::string> pass;
    };
    // Tasks a, b, c, d at priorities 1-4; b's phase 0 changes the list.
    const Case cases[] = {
        {"b deletes itself", [](CTaskManager&, auto& t) { t[1].reset(); }, {"a:0", "b:0", "c:0", "d:0"}},
        {"b deletes c", [](CTaskManager&, auto& t) { t[2].reset(); }, {"a:0", "b:0", "d:0"}},
        {"b deletes itself and c",
         [](CTaskManager&, auto& t) {
             // Two neighbours vanish in one phase, the next task first and then the running one.
             t[2].reset();
             t[1].reset();
         },
         {"a:0", "b:0", "d:0"}},
        {"b deletes a", [](CTaskManager&, auto& t) { t[0].reset(); }, {"a:0", "b:0", "c:0", "d:0"}},
        {"b ends itself and c, then removes the killed",
         [](CTaskManager& m, auto& t) {
             // Unlinks the running task and the next one in mid-pass without destroying either, so
             // c must be skipped although its object is still valid.
             t[1]->SetEnd(1);
             t[2]->SetEnd(1);
             m.RemoveKilled();
         },
         {"a:0", "b:0", "d:0"}},
        {"b removes all", [](CTaskManager& m, auto&) { m.RemoveAll(); }, {"a:0", "b:0"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> runs;
        std::vector<std::unique_ptr<RecordingTask>> tasks;
        CTaskManager m;
        for (const char* tag : {"a", "b", "c", "d"}) {
            tasks.push_back(std::make_unique<RecordingTask>(tag, runs));
            // The size is read after the push, so a to d get priorities 1 to 4.
            m.AddTask(tasks.back().get(), static_cast<std::uint32_t>(tasks.size()));
        }
        auto change = c.inB;
        tasks[1]->on0 = [&m, &tasks, change] { change(m, tasks); };
        m.Run(0);
        EXPECT_EQ(runs, c.pass) << c.what;
    }
}

TEST(TaskManagerDestruction, TasksFirstThenManager)
{
    std::vector<std::string> log;
    auto manager = std::make_unique<CTaskManager>();
    auto a = std::make_unique<RecordingTask>("a", log);
    auto b = std::make_unique<RecordingTask>("b", log);
    auto c = std::make_unique<RecordingTask>("c", log);
    manager->AddTask(a.get(), 1);
    manager->AddTask(b.get(), 2);
    manager->AddTask(c.get(), 3);
    // A linked task that dies unlinks itself, joining its neighbours: the next pass goes from a
    // straight to c.
    b.reset();
    manager->Run(0);
    EXPECT_THAT(log, ElementsAre("a:0", "c:0"));
    a.reset();
    c.reset();
    EXPECT_EQ(manager->GetHead()->GetNext(), manager->GetTail());
    manager.reset();
}

TEST(TaskManagerDestruction, ManagerFirstThenLinkedTasks)
{
    std::vector<std::string> log;
    int destroyed = 0;
    auto a = std::make_unique<RecordingTask>("a", log);
    auto b = std::make_unique<RecordingTask>("b", log);
    {
        CTaskManager manager;
        manager.AddTask(a.get(), 1);
        manager.AddTask(b.get(), 2);
        // An owned task waiting in the queue goes with the manager.
        auto* owned = new RecordingTask("owned", log, &destroyed);
        owned->SetOwned(1);
        manager.AddTask(owned, 3);
        owned->on1 = [owned] { owned->SetEnd(1); };
        manager.BeginFrame();
        manager.Run(0);
        manager.Run(1);
        manager.EndFrame();
        // Makes sure that the queue really holds the task, so its deletion below is the work of
        // the manager's destructor.
        ASSERT_EQ(manager.GetQueuedCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
    // The destructor unlinks the tasks it does not own and leaves them alive. Otherwise their own
    // destructors would later write to neighbours or sentinels that no longer exist.
    EXPECT_EQ(a->GetNext(), nullptr);
    // The detached tasks can join another manager and die in any order.
    CTaskManager next;
    EXPECT_EQ(next.AddTask(b.get(), 7), 0u);
    a.reset();
    b.reset();
    EXPECT_EQ(next.GetHead()->GetNext(), next.GetTail());
}

TEST(TaskManagerDestruction, QueuedOwnedTaskDeletedByItsCreator)
{
    std::vector<std::string> log;
    CTaskManager manager;
    auto* t = new RecordingTask("t", log);
    t->SetOwned(1);
    manager.AddTask(t, 1);
    t->on1 = [t] { t->SetEnd(1); };
    manager.BeginFrame();
    manager.Run(0);
    manager.Run(1);
    manager.EndFrame();
    ASSERT_EQ(manager.GetQueuedCount(), 1u);
    // The dying task has to strike itself off the queue. The next frame queues nothing, so its
    // EndFrame would otherwise delete the same pointer a second time.
    delete t;
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    manager.BeginFrame();
    manager.Run(0);
    manager.Run(1);
    manager.EndFrame();
}

} // namespace

namespace {

// An owned task that takes a partner with it when it dies, as a parent
// task would its child.
class ParentTask : public CTask {
public:
    // The child is held as a reference to the caller's own pointer, so clearing it in the
    // destructor is visible there too.
    ParentTask(CTask*& child, int& destroyed) : m_child(child), m_destroyed(destroyed) {}
    ~ParentTask() override
    {
        ++m_destroyed;
        delete m_child;
        m_child = nullptr;
    }

private:
    CTask*& m_child;
    int& m_destroyed;
};

class CountedTask : public CTask {
public:
    explicit CountedTask(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedTask() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(TaskManagerDestruction, QueuedTaskWhoseDestructorDeletesAnotherQueuedTask)
{
    int destroyed = 0;
    CTask* child = new CountedTask(destroyed);
    auto* parent = new ParentTask(child, destroyed);
    CTaskManager manager;
    // The parent runs first, so it is queued (and deleted) first.
    std::uint32_t priority = 10;
    // Both elements need the same type for the braced list, hence the cast. The parent gets
    // priority 10 and the child 11.
    for (CTask* t : {static_cast<CTask*>(parent), child}) {
        t->SetOwned(1);
        ASSERT_EQ(manager.AddTask(t, priority++), 0u);
        t->SetEnd(1);
    }
    // Queued in pass 0; pass 1 queues nothing, so EndFrame deletes both.
    manager.Run(0);
    ASSERT_EQ(manager.GetQueuedCount(), 2u);
    manager.Run(1);
    // Deleting the parent deletes the child, which must not be deleted again.
    manager.EndFrame();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

// A queued task's destructor that puts another queued task back in the list
// keeps it alive and linked.
TEST(TaskManagerDestruction, QueuedTaskRelinkedByAnotherQueuedTasksDestructor)
{
    int destroyed = 0;
    CTaskManager manager;
    auto* survivor = new CountedTask(destroyed);
    // Its destructor calls back into the manager while EndFrame is working through the queue.
    // AddTask must take the survivor off that queue at once, or the loop would go on to delete a
    // task that is linked again.
    struct Reviver : CTask {
        CTaskManager& manager;
        CTask* other;
        Reviver(CTaskManager& m, CTask* o) : manager(m), other(o) {}
        ~Reviver() override { manager.AddTask(other, 20); }
    };
    auto* reviver = new Reviver(manager, survivor);
    // The reviver runs first, so it is queued (and deleted) first.
    std::uint32_t priority = 10;
    for (CTask* t : {static_cast<CTask*>(reviver), static_cast<CTask*>(survivor)}) {
        t->SetOwned(1);
        ASSERT_EQ(manager.AddTask(t, priority++), 0u);
        t->SetEnd(1);
    }
    manager.Run(0);
    manager.Run(1);
    manager.EndFrame();
    // Reviver has no counter, so 0 speaks for the survivor alone. RemoveAll then brings it to 1,
    // as the survivor is still owned.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(manager.Contains(survivor), 1);
    manager.RemoveAll();
    EXPECT_EQ(destroyed, 1);
}

} // namespace

/*
 * Checks one timer contract on two clocks: ManualTimer, which runs callbacks inside Advance when
 * the test moves time, and ThreadTimer, which runs them on its own thread in real time. Callbacks
 * are plain functions, so each finds its test's state through a global pointer that must be set
 * before the event is armed. The contract covers firing order, arming from inside a callback, and
 * cancelling. A kill from another thread returns only after a running callback has finished, while
 * a callback may kill itself without waiting. The timeSetEvent family is checked on top of a
 * ManualTimer.
 */
#include "platform/timer/ManualTimer.h"
#include "platform/timer/MmTimer.h"
#include "platform/timer/ThreadTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The mutex guards calls, because a ThreadTimer adds to it from its own thread while the test
// waits or reads.
struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<UINT, std::uintptr_t>> calls;

    void Add(UINT id, std::uintptr_t user)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(id, user);
        changed.notify_all();
    }
    // The condition is checked before sleeping, so calls that have already arrived count. There is
    // no time limit: too few calls would hang the test.
    void WaitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return calls.size() >= n; });
    }
};

Record* g_record = nullptr;
void Recorder(UINT id, std::uintptr_t user) { g_record->Add(id, user); }

TEST(ManualTimer, RunsDueEventsInOrderWithTheirIds)
{
    // Declared before the timer, so it is destroyed after it and a late callback never finds it
    // gone.
    Record record;
    g_record = &record;
    platform::ManualTimer timer;
    const UINT late = timer.SetEvent(500, Recorder, 1);
    const UINT early = timer.SetEvent(100, Recorder, 2);
    const UINT killed = timer.SetEvent(200, Recorder, 3);
    EXPECT_NE(late, 0u);
    EXPECT_NE(early, late);
    EXPECT_TRUE(timer.KillEvent(killed));
    EXPECT_FALSE(timer.KillEvent(killed));
    std::uint64_t due = 0;
    ASSERT_TRUE(timer.GetNextDue(&due));
    EXPECT_EQ(due, 100u);
    // Advance returns how many callbacks ran. Nothing is due at 99, the event for 100 runs one
    // step later, and the one for 500 runs on the way to 1100.
    EXPECT_EQ(timer.Advance(99), 0);
    EXPECT_EQ(timer.Advance(1), 1);
    EXPECT_EQ(timer.Advance(1000), 1);
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[0], std::make_pair(early, std::uintptr_t(2)));
    EXPECT_EQ(record.calls[1], std::make_pair(late, std::uintptr_t(1)));
    EXPECT_EQ(timer.GetNowMs(), 1100u);
    EXPECT_EQ(timer.GetPendingCount(), 0u);
}

platform::Timer* g_chainTimer = nullptr;
std::vector<std::uint64_t> g_chainTimes;
// The user value is the number of calls wanted in all: each call notes the time and arms another
// until that many are noted.
void Chain(UINT, std::uintptr_t user)
{
    g_chainTimes.push_back(static_cast<platform::ManualTimer*>(g_chainTimer)->GetNowMs());
    if (g_chainTimes.size() < user)
        g_chainTimer->SetEvent(500, Chain, user);
}

TEST(ManualTimer, CallbacksMayArmTheNextEvent)
{
    platform::ManualTimer timer;
    g_chainTimer = &timer;
    g_chainTimes.clear();
    timer.SetEvent(500, Chain, 4);
    // A single Advance also runs events armed during it. Inside a callback the clock shows that
    // event's due time, not the target of 1700, so the chain runs at 500, 1000 and 1500. The
    // fourth is due at 2000, 300 later.
    EXPECT_EQ(timer.Advance(1700), 3);
    EXPECT_EQ(g_chainTimes, (std::vector<std::uint64_t>{500, 1000, 1500}));
    EXPECT_EQ(timer.Advance(300), 1);
    EXPECT_EQ(timer.GetPendingCount(), 0u);
}

TEST(MmTimer, CallsGoToTheCurrentTimer)
{
    Record record;
    g_record = &record;
    platform::ManualTimer timer;
    // Sends the global time functions to this timer for the length of the test.
    platform::ScopedTimer scope(timer);
    platform::TIMECAPS caps;
    EXPECT_EQ(platform::timeGetDevCaps(&caps, sizeof caps), platform::TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    const UINT id = platform::timeSetEvent(500, caps.wPeriodMin, Recorder, 7, platform::TIME_ONESHOT);
    EXPECT_EQ(timer.GetPendingCount(), 1u);
    EXPECT_EQ(platform::timeKillEvent(id), platform::TIMERR_NOERROR);
    EXPECT_EQ(platform::timeKillEvent(id), platform::TIMERR_NOCANDO);
    EXPECT_EQ(platform::timeSetEvent(500, 1, Recorder, 7, 1), 0u); // periodic events are not offered
}

// A callback that holds until the test lets it go.
struct Latch {
    // The mutex guards entered and released. The returned flag is atomic because the killing
    // thread reads it without the lock.
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    std::atomic<bool> returned{false};
};
Latch* g_latch = nullptr;
void Holding(UINT, std::uintptr_t)
{
    std::unique_lock<std::mutex> lock(g_latch->mutex);
    g_latch->entered = true;
    g_latch->cv.notify_all();
    // Waiting gives up the mutex, which lets the test see entered and the releaser set released.
    // The returned flag is set last, so it is true only once the hold is over.
    g_latch->cv.wait(lock, [] { return g_latch->released; });
    g_latch->returned = true;
}

// A ManualTimer runs callbacks on the thread that calls Advance, so it needs a second thread to be
// stuck in one while this thread kills. A ThreadTimer has its own, and manual is null.
void KillWaitsForARunningCallback(platform::Timer& timer, bool byUser, platform::ManualTimer* manual)
{
    Latch latch;
    g_latch = &latch;
    const UINT id = timer.SetEvent(1, Holding, 42);
    std::thread runner;
    if (manual)
        runner = std::thread([&] { manual->Advance(10); });
    {
        // Without this wait the kill could remove the event before it started, and there would be
        // nothing to wait for.
        std::unique_lock<std::mutex> lock(latch.mutex);
        latch.cv.wait(lock, [&] { return latch.entered; });
    }
    // This thread is about to block in the kill, so another must release the callback. The 20 ms
    // delay makes a kill that returns too early show up as returned still being false.
    std::thread releaser([&] {
        usleep(20000);
        std::lock_guard<std::mutex> lock(latch.mutex);
        latch.released = true;
        latch.cv.notify_all();
    });
    if (byUser)
        timer.KillUser(42);
    else
        EXPECT_TRUE(timer.KillEvent(id));
    EXPECT_TRUE(latch.returned.load());
    // Both threads use the local latch, so they must end before it goes out of scope.
    releaser.join();
    if (runner.joinable())
        runner.join();
}

TEST(ThreadTimer, FiresAfterItsDelayOnItsOwnThread)
{
    Record record;
    g_record = &record;
    platform::ThreadTimer timer;
    // The longer delay is armed first, so the order recorded must follow due times, not the order
    // of the calls.
    const UINT a = timer.SetEvent(30, Recorder, 1);
    const UINT b = timer.SetEvent(5, Recorder, 2);
    const UINT c = timer.SetEvent(2000, Recorder, 3);
    EXPECT_TRUE(timer.KillEvent(c));
    record.WaitFor(2);
    // Leaves time for an unwanted extra call to arrive before the count is checked.
    usleep(20000);
    std::lock_guard<std::mutex> lock(record.mutex);
    ASSERT_EQ(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[0], std::make_pair(b, std::uintptr_t(2)));
    EXPECT_EQ(record.calls[1], std::make_pair(a, std::uintptr_t(1)));
}

TEST(ThreadTimer, KillingWaitsForTheRunningCallback)
{
    platform::ThreadTimer timer;
    KillWaitsForARunningCallback(timer, false, nullptr);
    KillWaitsForARunningCallback(timer, true, nullptr);
}

TEST(ManualTimer, KillingFromAnotherThreadWaitsForTheRunningCallback)
{
    platform::ManualTimer timer;
    KillWaitsForARunningCallback(timer, false, &timer);
    KillWaitsForARunningCallback(timer, true, &timer);
}

platform::Timer* g_selfTimer = nullptr;
std::atomic<int> g_selfRuns{0};
void KillsItself(UINT id, std::uintptr_t)
{
    // Never waits for itself.
    g_selfTimer->KillEvent(id);
    g_selfTimer->KillUser(5);
    // Counted last, so once the test sees 1, both kills have already been made.
    g_selfRuns.fetch_add(1);
}

TEST(ThreadTimer, ACallbackMayKillItselfAndCancelsOthers)
{
    platform::ThreadTimer timer;
    g_selfTimer = &timer;
    g_selfRuns = 0;
    // Both events share user value 5, so KillUser in the first callback also removes the second.
    timer.SetEvent(1, KillsItself, 5);
    timer.SetEvent(200, KillsItself, 5);
    // However late the first callback runs, it runs first and cancels the
    // second: once it has run nothing is left to fire.
    for (int i = 0; i < 10000 && g_selfRuns.load() == 0; ++i)
        usleep(1000);
    EXPECT_EQ(timer.GetPendingCount(), 0u);
    usleep(1000);
    EXPECT_EQ(g_selfRuns.load(), 1);
}

} // namespace

// The refill chain against Stop, Release and destruction on another thread,
// with a decoder that holds a refill in the middle until the test lets go.
#include "SoundBufferTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

#include "platform/timer/ThreadTimer.h"

namespace {

using soundtest::FakeDecoderBuffer;
using soundtest::FakeSource;
using soundtest::SoundEnv;

const BYTE kAnyBytes[4] = {1, 2, 3, 4};

// Makes the next Decode block on whichever thread calls it. CreateBuffer primes the ring through
// Decode, so call this after it, or the test thread blocks itself.
void Hold(FakeSource& src)
{
    std::lock_guard<std::mutex> lock(src.mutex);
    src.hold = true;
}

// Lets the held refill go a little later, from its own thread.
std::thread ReleaseLater(FakeSource& src)
{
    // The calling thread is about to wait for the held refill inside Stop, Release or the
    // destructor, so another thread has to let it go. The lambda refers to src, which must live
    // until this thread is joined.
    return std::thread([&src] {
        usleep(20000);
        src.Release();
    });
}

enum class Ending { Stop, Release, Destroy };

// Starts a refill on a second thread, holds it inside Decode, ends the buffer from the test thread
// in the given way, and then checks that no event and no further refill survive.
void EndWhileARefillRuns(Ending ending)
{
    SoundEnv env;
    FakeSource src;
    // A minute of sound, so the stream cannot run out and stop by itself during the test.
    src.totalFrames = 44100 * 60;
    auto b = std::make_unique<FakeDecoderBuffer>(src);
    ASSERT_EQ(env.manager->CreateBuffer(b.get(), kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b->Play(1), 0);

    Hold(src);
    // The first refill is due 500 ms after Play and runs on the thread that advances the timer,
    // which then stays stuck in Decode.
    std::thread timerThread([&] { env.timer.Advance(500); });
    src.WaitUntilHolding();
    std::thread releaser = ReleaseLater(src);
    switch (ending) {
    case Ending::Stop:
        b->Stop();
        break;
    case Ending::Release:
        b->Release();
        break;
    case Ending::Destroy:
        b.reset();
        break;
    }
    // Whatever the refill did, nothing of its chain is left.
    const int refills = src.decodesOnOtherThreads.load();
    // Decode counts a call before it blocks, so the held refill is already included.
    EXPECT_EQ(refills, 1);
    releaser.join();
    timerThread.join();
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
    if (b) {
        EXPECT_EQ(b->GetId(), 0u);
    }
    // Six refill periods of 500 ms, on another thread because decodes on the test thread are not
    // counted.
    std::thread later([&] { env.timer.Advance(3000); });
    later.join();
    EXPECT_EQ(src.decodesOnOtherThreads.load(), refills);
    if (b) {
        EXPECT_EQ(b->IsPlaying(), 0);
    }
}

TEST(SoundBufferRace, StopWhileARefillRuns) { EndWhileARefillRuns(Ending::Stop); }
TEST(SoundBufferRace, ReleaseWhileARefillRuns) { EndWhileARefillRuns(Ending::Release); }
TEST(SoundBufferRace, DestructionWhileARefillRuns) { EndWhileARefillRuns(Ending::Destroy); }

TEST(SoundBufferRace, RapidStopAndPlayLeaveOneChain)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 44100 * 60;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    std::atomic<bool> done{false};
    std::thread timerThread([&] {
        while (!done.load())
            env.timer.Advance(100);
    });
    // In the rounds where i is not a multiple of 3 the buffer is left playing, so the next round's
    // first Play meets a running chain; in the others it meets a stopped one.
    for (int i = 0; i < 300; ++i) {
        b.Play(1);
        b.Stop();
        b.Play(0);
        b.Pause();
        b.Play(1);
        if (i % 3 == 0)
            b.Stop();
    }
    b.Stop();
    const int afterStop = src.decodesOnOtherThreads.load();
    // The timer thread is still advancing, which gives a leftover event 20 ms of real time to show
    // itself.
    usleep(20000);
    EXPECT_EQ(src.decodesOnOtherThreads.load(), afterStop); // no refill after Stop returned
    ASSERT_EQ(b.Play(1), 0);
    // Must be set before the join, since the timer thread loops until it sees it.
    done = true;
    timerThread.join();
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    EXPECT_NE(b.GetId(), 0u);
    b.Stop();
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
}

TEST(SoundBufferRace, StoppedChainIsNotRevivedByItsOldEvent)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 44100 * 60;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b.Play(1), 0);
    env.timer.Advance(300);
    b.Stop();
    ASSERT_EQ(b.Play(1), 0);
    // One chain, counted from the second Play: its first refill at 800 ms.
    const std::size_t primed = src.decodes.size();
    // Moves from 300 to 799 ms, past the 500 ms at which the first Play's event was due.
    env.timer.Advance(499);
    EXPECT_EQ(src.decodes.size(), primed);
    env.timer.Advance(1);
    EXPECT_EQ(src.decodes.size(), primed + 1);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
}

TEST(SoundBufferRace, RealTimerThreadDrivesTheChain)
{
    platform::ThreadTimer timer;
    SoundEnv env;
    // Has to come after env, whose constructor installs the manual timer, and is undone before env
    // is destroyed.
    platform::ScopedTimer scope(timer); // over the environment's manual timer
    FakeSource src;
    src.totalFrames = 44100 * 60;
    auto b = std::make_unique<FakeDecoderBuffer>(src);
    ASSERT_EQ(env.manager->CreateBuffer(b.get(), kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b->Play(1), 0);
    // Waits at most 2000 * 5 ms = 10 s for a refill due after half a second.
    for (int i = 0; i < 2000 && src.decodesOnOtherThreads.load() == 0; ++i)
        usleep(5000);
    // One refill or more: the poll above may oversleep a period.
    EXPECT_GE(src.decodesOnOtherThreads.load(), 1);
    Hold(src);
    // Bounded, unlike WaitUntilHolding, so a chain that never arrives cannot hang the test. The
    // inner scope frees the mutex before the sleep, because Decode needs it to report that it
    // holds.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard<std::mutex> lock(src.mutex);
            if (src.holding)
                break;
        }
        usleep(5000);
    }
    std::thread releaser = ReleaseLater(src);
    b.reset();
    releaser.join();
    EXPECT_EQ(timer.GetPendingCount(), 0u);
}

} // namespace

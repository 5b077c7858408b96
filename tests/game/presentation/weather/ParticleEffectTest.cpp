/*
 * Checks two weather effects step by step: a snow effect that runs the particles on its own task
 * list, and a manager that plays sprite animations for a set of instances. The snow tests hang
 * logging particles on the effect's list, set the time by hand and read from the log and the end
 * flags what one Process call did. The manager tests fill the frames of one kind, start it on an
 * 800 by 600 target and follow instance 0 from spawn to its last frame. In the timing tests the
 * manual clock is installed through ScopedClock before the effect is built, so no step depends on
 * real time.
 */
#include "game/presentation/weather/CEffectObjectManager.h"
#include "game/presentation/weather/CParticleTask.h"
#include "game/presentation/weather/CSnowEffect.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/util/StdRandom.h"
#include "platform/display/PixelFormat.h"
#include "platform/time/Clock.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each phase it runs as tag and phase number, so a test can compare the exact calls and their
// order. It keeps a reference to the caller's log, so the log has to be declared before the
// particle and outlive it.
class CountingParticle : public CParticleTask {
public:
    explicit CountingParticle(std::vector<std::string>& log, std::string tag) : m_log(log), m_tag(std::move(tag))
    {
        SetPhase(0, &CountingParticle::Logic);
        SetPhase(1, &CountingParticle::Draw);
    }

private:
    void Logic() { m_log.push_back(m_tag + ":0"); }
    void Draw() { m_log.push_back(m_tag + ":1"); }
    std::vector<std::string>& m_log;
    std::string m_tag;
};

TEST(SnowEffect, LogicEvery32MsAndDrawingInBetween)
{
    platform::ManualClock clock(1000);
    platform::ScopedClock scope(clock);
    CSnowEffect effect;
    EXPECT_EQ(effect.GetName(), "CSnowEffect");
    std::vector<std::string> log;
    CountingParticle p(log, "p");
    ASSERT_EQ(effect.GetParticles().AddTask(&p, CSnowEffect::kParticlePriority), 0u);

    // The first call runs the logic at once. After that 1031 is 31 ms on and just draws, 1032 is
    // 32 ms on and does both, and 1040 is 8 ms after that. At 1100, 68 ms have passed, more than
    // two intervals, yet the logic runs once and does not catch up.
    const std::pair<std::uint32_t, std::vector<std::string>> steps[] = {
        {1000, {"p:0", "p:1"}}, {1010, {"p:1"}}, {1031, {"p:1"}}, {1032, {"p:0", "p:1"}}, {1040, {"p:1"}},
        {1100, {"p:0", "p:1"}}};
    for (const auto& [now, expected] : steps) {
        clock.Set(now);
        log.clear();
        effect.Process();
        EXPECT_EQ(log, expected) << now;
    }
    effect.SetEnabled(0);
    // Far past the 32 ms interval, so an empty log must come from the effect being disabled.
    clock.Set(2000);
    log.clear();
    effect.Process();
    EXPECT_TRUE(log.empty());
}

TEST(SnowEffect, EndsFinishedParticlesWhileItsCountLasts)
{
    platform::ManualClock clock(0);
    platform::ScopedClock scope(clock);
    CSnowEffect effect;
    std::vector<std::string> log;
    CountingParticle a(log, "a"), b(log, "b"), c(log, "c"), other(log, "o");
    effect.GetParticles().AddTask(&a, CSnowEffect::kParticlePriority);
    effect.GetParticles().AddTask(&b, CSnowEffect::kParticlePriority);
    effect.GetParticles().AddTask(&c, CSnowEffect::kParticlePriority);
    // Finished like a and c but at another priority, so it must survive the ending.
    effect.GetParticles().AddTask(&other, 0x70000000u);
    a.SetState(0);
    c.SetState(0);
    other.SetState(0);
    b.SetState(1);
    EXPECT_EQ(CSnowEffect::GetParticleState(&a), 0);
    EXPECT_EQ(CSnowEffect::GetParticleState(&b), 1);
    // One end to spend while two particles, a and c, are finished. The count falls to 0 with the
    // one that ends.
    effect.SetEndCount(1);
    clock.Set(100);
    effect.Process();
    EXPECT_EQ(effect.GetEndCount(), 0);
    // Only the first finished particle of the list at the particle priority.
    const int ended = a.GetEnd() + c.GetEnd();
    // The sum accepts either a or c, so the test does not fix the order of tasks of equal
    // priority.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(other.GetEnd(), 0);
    EXPECT_EQ(b.GetEnd(), 0);
    clock.Set(200);
    effect.Process();
    // Whichever of a and c was ended must be gone from the list after the second Process.
    EXPECT_EQ(effect.GetParticles().Contains(a.GetEnd() ? &a : &c), 0);
    EXPECT_EQ(effect.GetParticles().Contains(&other), 1);
}

TEST(SnowEffect, ViewFollowsTheCamera)
{
    CSnowEffect effect;
    effect.Process();
    // The camera at (0, 0, -2), unturned: the view moves the world by +2 in z.
    EXPECT_FLOAT_EQ(effect.GetView().Get(3, 2), 2.0f);
    EXPECT_FLOAT_EQ(effect.GetView().Get(0, 0), 1.0f);
    // Row 3 holds the translation, which is the camera position negated, so (1, 2, 3) gives -1,
    // -2, -3.
    effect.SetView(CVector3(1, 2, 3), CVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(effect.GetView().Get(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(effect.GetView().Get(3, 1), -2.0f);
    EXPECT_FLOAT_EQ(effect.GetView().Get(3, 2), -3.0f);
}

using TestHost = testsupport::TestTaskHost;

TEST(EffectObjectManager, ScaleGrowsDownTheScreen)
{
    // The values fit (y - 300) / 3 cut to a whole number: 301 gives 0, 303 gives 1 and 599 gives
    // 99.
    const std::pair<double, int> cases[] = {{300, 0}, {301, 0}, {303, 1}, {450, 50}, {599, 99}, {330, 10}};
    for (const auto& [y, scale] : cases)
        EXPECT_EQ(CEffectObjectManager::ScaleAt(y), scale) << y;
}

TEST(EffectObjectManager, DrawsNothingUnlessStartedWithATarget)
{
    TestHost host;
    CEffectObjectManager m;
    EXPECT_EQ(m.CMessageReceiver::GetName(), "CEffectObjectManager");
    EXPECT_EQ(m.GetInUse(), 500);
    m.Process();
    EXPECT_EQ(m.GetInstance(0).active, 0);
    m.SetRunning(1);
    m.Process(); // still no target
    EXPECT_EQ(m.GetInstance(0).active, 0);
}

TEST(EffectObjectManager, InstancesCycleThroughTheirFramesWithinTheirKind)
{
    TestHost host;
    CDirectDrawSurface target;
    ASSERT_EQ(target.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888), 0);
    target.Fill(0, 0, 0);
    CEffectObjectManager m;
    for (int f = 0; f < 10; ++f) {
        CDirectDrawSurface* s = m.GetFrameSurface(4, f);
        ASSERT_EQ(s->Create(40, 40, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888), 0);
        s->Fill(200, 100, 50);
        s->GetAlphaPlane().Create(40, 40);
        for (int y = 0; y < 40; ++y)
            std::fill_n(s->GetAlphaPlane().GetLine(y), 40, std::uint8_t(255));
    }
    // The first index past either range, kinds 0 to 4 and frames 0 to 9, gives null.
    EXPECT_EQ(m.GetFrameSurface(5, 0), nullptr);
    EXPECT_EQ(m.GetFrameSurface(0, 10), nullptr);
    m.SetKind(4, 30, 0); // kept within its ten frames, one frame each
    EXPECT_EQ(m.GetKind(4).frameCount, 10);
    EXPECT_EQ(m.GetKind(4).frameDuration, 1);
    // Three frames of two steps make a life of six steps, counted out below.
    m.SetKind(4, 3, 2);
    m.SetInUse(4);
    // Kind 9 is brought down to 4, the kind whose frames were filled above.
    for (int i = 0; i < 4; ++i)
        m.SetInstanceKind(i, 9);
    EXPECT_EQ(m.GetInstance(0).kind, 4);
    m.GetInstance(3).kind = -2; // a kind set behind its back is kept in range too
    m.SetTarget(&target);
    m.SetRunning(1);
    StdSrand(4);
    // The first running Process spawns the instances, with y from 300 up to but not including 600.
    m.Process();
    for (int i = 0; i < 4; ++i) {
        const auto& o = m.GetInstance(i);
        ASSERT_EQ(o.active, 1);
        EXPECT_GE(o.y, 300);
        EXPECT_LT(o.y, 600);
        EXPECT_EQ(o.scale, CEffectObjectManager::ScaleAt(o.y));
        EXPECT_GE(o.kind, 0);
        EXPECT_LE(o.kind, 4);
    }
    EXPECT_EQ(m.GetInstance(0).frameCount, 3);
    // 3 frames of 2 steps each, then inactive.
    for (int step = 0; step < 6; ++step) {
        // Steps 0 and 1 show frame 0, steps 2 and 3 frame 1, steps 4 and 5 frame 2; the sixth
        // Process ends the instance.
        EXPECT_EQ(m.GetInstance(0).active, 1) << step;
        EXPECT_EQ(m.GetInstance(0).frame, step / 2);
        m.Process();
    }
    EXPECT_EQ(m.GetInstance(0).active, 0);
    EXPECT_EQ(m.GetInstance(0).delay, 0);
    // Something was drawn: the sprites are opaque and not black.
    const std::uint8_t* p = target.Lock();
    // Counts pixels whose byte 2, the red one, is not 0. Sprites carry 200 there and the target
    // was filled with 0.
    int lit = 0;
    for (int y = 300; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            lit += p[y * target.GetPitch() + 4 * x + 2] != 0;
    target.Unlock();
    EXPECT_GT(lit, 0);
}

} // namespace

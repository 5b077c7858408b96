// Shared pieces of the transition tests: a task host without a window, a
// fake clock, an owner that counts its callbacks, and small surfaces.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/engine/pixels/BlitFixture.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

namespace transitiontest {

using TestHost = testsupport::TestTaskHost;

class Owner : public CBaseTask {
public:
    Owner() { SetNames("Owner", "Owner::【試験】"); }
    int calls = 0;
    std::function<void()> onResume;
    void Resumed()
    {
        ++calls;
        if (onResume)
            onResume();
    }
    CBaseTask::Callback Callback() { return CBaseTask::Resume(&Owner::Resumed); }
};

// The host, the clock at 1000 and an owner; tasks die before the host.
class TransitionTest : public ::testing::Test {
protected:
    TransitionTest() : scope(clock) {}
    void Frame()
    {
        host.tasks.BeginFrame();
        host.tasks.Run(0);
        host.tasks.Run(1);
        host.tasks.EndFrame();
    }
    void Click() { host.receivers.Dispatch(nullptr, WM_LBUTTONUP, 0, 0); }
    // Frames one millisecond apart until the owner is called back; the
    // milliseconds it took, or limit + 1.
    std::uint32_t RunUntilCalled(std::uint32_t limit)
    {
        const int before = owner.calls;
        for (std::uint32_t t = 1; t <= limit; ++t) {
            clock.Advance(1);
            Frame();
            if (owner.calls != before)
                return t;
        }
        return limit + 1;
    }

    platform::ManualClock clock{1000};
    platform::ScopedClock scope;
    TestHost host;
    Owner owner;
};

inline std::unique_ptr<CDirectDrawSurface> Solid(int code, int w, int h, std::uint8_t r, std::uint8_t g,
                                                 std::uint8_t b)
{
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    s->Fill(r, g, b);
    return s;
}

inline std::unique_ptr<CDirectDrawSurface> Copy(CDirectDrawSurface& from)
{
    auto s = std::make_unique<CDirectDrawSurface>();
    EXPECT_EQ(s->Create(from.GetWidth(), from.GetHeight(), CDirectDrawSurface::kCapsSystemMemory,
                        from.GetPixelFormat()),
              0);
    s->Blt(0, 0, from.GetWidth(), from.GetHeight(), &from, 0, 0, 0);
    return s;
}

// Only the colour pixels: the transitions never touch the planes.
inline bool SamePixels(CDirectDrawSurface& got, CDirectDrawSurface& want, std::string* where = nullptr)
{
    blittest::Pic g = blittest::SnapVisible(got), w = blittest::SnapVisible(want);
    g.alpha = w.alpha;
    if (g == w)
        return true;
    if (where)
        *where = blittest::FirstDifference(g, w);
    return false;
}

// The blue byte of pixel (x, y) (8888 and 888 and code 0 keep blue first).
inline int Blue(CDirectDrawSurface& s, int x, int y)
{
    const std::uint8_t* bits = s.Lock();
    const int v = bits[y * s.GetPitch() + x * blittest::Bpp(s.GetPixelFormat())];
    s.Unlock();
    return v;
}

}  // namespace transitiontest

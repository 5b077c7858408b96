/*
 * Runs a panic task in a host's task list and compares raw surface bytes before and after its flag
 * is set.
 */
#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/panic/CPanicManager.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Host : testsupport::TestTaskHost {
    // Empties the task list while the base class is still whole, since a derived destructor's body
    // runs before its base's.
    ~Host() override { tasks.RemoveAll(); }
};

std::vector<std::uint8_t> Bytes(CDirectDrawSurface& s)
{
    const std::uint8_t* p = s.Lock();
    // The copy is made before Unlock, as the pointer belongs to the lock. Pitch times height takes
    // in any row padding too, so comparisons cover whole rows.
    std::vector<std::uint8_t> out(p, p + static_cast<std::size_t>(s.GetPitch()) * s.GetHeight());
    s.Unlock();
    return out;
}

TEST(PanicManager, CoversTheScreenOnlyWhileItsFlagIsSet)
{
    Host host;
    CDirectDrawSurface screen, picture;
    ASSERT_EQ(screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    ASSERT_EQ(picture.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    screen.Fill(1, 2, 3);
    picture.Fill(200, 100, 50);
    const auto before = Bytes(screen);

    CPanicManager panic;
    panic.Start(&screen, &picture);
    EXPECT_EQ(host.tasks.Contains(&panic), 1);
    EXPECT_EQ(panic.GetPriority(), CPanicManager::kPriority);
    EXPECT_EQ(panic.GetPanic(), 0);
    // Three runs, so that a later frame is checked as well as the first.
    for (int i = 0; i < 3; ++i)
        host.tasks.Run(1);
    EXPECT_EQ(Bytes(screen), before) << "with the flag clear the screen is never touched";

    panic.SetPanic(1);
    host.tasks.Run(1);
    EXPECT_EQ(Bytes(screen), Bytes(picture));
}

} // namespace

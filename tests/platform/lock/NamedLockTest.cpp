/*
 * Checks a lock identified by name and backed by a file, within one process and between two. The
 * fixture points XDG_RUNTIME_DIR at a fresh folder, so the tests do not meet locks held by real
 * programs. Acquiring has three outcomes: acquired, held elsewhere and failed. The lock file
 * itself outlives the lock, so its existence says nothing about whether the lock is held.
 */
#include "platform/lock/NamedLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::NamedLock;

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The last argument replaces an existing value, including one left by the previous test,
        // whose folder is gone.
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string m_dir;
};

TEST_F(NamedLockTest, LivesInTheRuntimeFolderOrTmp)
{
    EXPECT_EQ(platform::LockFilePath("moriha2_app"), m_dir + "/moriha2_app.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::LockFilePath("moriha2_app"), "/tmp/moriha2_app.lock");
}

TEST_F(NamedLockTest, OneHolderAtATimeAndReleaseFreesIt)
{
    NamedLock first;
    EXPECT_FALSE(NamedLock::IsHeldElsewhere("moriha2_app"));
    ASSERT_EQ(first.TryAcquire("moriha2_app"), NamedLock::Result::Acquired);
    EXPECT_TRUE(first.IsHeld());
    // A holder in the same process counts too: the lock belongs to the NamedLock object, not to
    // the process.
    EXPECT_TRUE(NamedLock::IsHeldElsewhere("moriha2_app"));
    EXPECT_TRUE(NamedLock::IsHeldElsewhere("moriha2_app")) << "the test itself takes nothing";
    EXPECT_FALSE(NamedLock::IsHeldElsewhere("moriha2_menu")) << "names are separate";

    NamedLock second;
    EXPECT_EQ(second.TryAcquire("moriha2_app"), NamedLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    EXPECT_FALSE(NamedLock::IsHeldElsewhere("moriha2_app"));
    // The same object can try again after a refusal.
    EXPECT_EQ(second.TryAcquire("moriha2_app"), NamedLock::Result::Acquired);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/moriha2_app.lock")) << "lock files stay";
}

// A process that dies holding the lock frees it; while it lives, others see it.
TEST_F(NamedLockTest, HeldByAnotherProcessUntilItEnds)
{
    // One pipe for each direction: the child reports its result through toParent, then waits on
    // toChild while holding the lock.
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        NamedLock lock;
        const char ok = lock.TryAcquire("moriha2_app") == NamedLock::Result::Acquired ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char c;
        (void)!read(toChild[0], &c, 1);
        _exit(0); // no destructor runs: the kernel has to free the lock
    }
    char ok = 0;
    // Blocks until the child has tried the lock, so the attempt below cannot run too early.
    ASSERT_EQ(read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    NamedLock mine;
    EXPECT_EQ(mine.TryAcquire("moriha2_app"), NamedLock::Result::HeldElsewhere);
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    // Waiting for the child's end comes before the next attempt, because the kernel frees the lock
    // only when the process goes away.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(mine.TryAcquire("moriha2_app"), NamedLock::Result::Acquired);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

TEST_F(NamedLockTest, AnUnusableFolderFailsWithoutClaimingTheLockIsHeld)
{
    setenv("XDG_RUNTIME_DIR", (m_dir + "/missing").c_str(), 1);
    NamedLock lock;
    // The folder does not exist, so no lock file can be made. A caller can tell this from another
    // running copy.
    EXPECT_EQ(lock.TryAcquire("moriha2_app"), NamedLock::Result::Failed);
    EXPECT_FALSE(NamedLock::IsHeldElsewhere("moriha2_app"));
}

} // namespace

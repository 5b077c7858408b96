/*
 * Checks which boxes the patcher shows and what it leaves on disk, for success, refusal and
 * failure. The fixture lays out an installed and an updated copy of two files in a temporary root,
 * and most tests run RunPatcher over a scripted set of services that records boxes and registry
 * reads. The run goes from lock checks to the question, then to the registry, the file checks, the
 * copies and the replacement. RunPatcher returns 0 in success and failure alike, so the tests
 * judge by boxes and file contents. The last group uses real locks, a real registry file and the
 * built program.
 */
#include "patcher/Patcher.h"
#include "patcher/PatcherServices.h"
#include "patcher/PatcherTexts.h"
#include "platform/lock/NamedLock.h"
#include "platform/msgbox/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace patcher;
using platform::IDCANCEL;
using platform::IDOK;
using platform::MB_ICONERROR;
using platform::MB_ICONINFORMATION;
using platform::MB_OK;
using platform::MB_OKCANCEL;

// The order matters: files are copied in table order, so "the first copy" in the tests below is
// moriha2 and the second is msg.arc. The empty names end the table.
const std::vector<std::string> kFiles = {"moriha2", "msg.arc", "", "", ""};

// Yields an empty string for a file that can't be opened, which differs from the contents the
// tests write.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, because a stream won't. The unnamed stream is closed at the
// end of its statement, so the contents are on disk before the permissions are set, and setting
// them explicitly makes them independent of the umask.
void Write(const fs::path& path, const std::string& contents, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    fs::permissions(path, perms);
}

// Standard error shows the boxes' texts as UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// One message box as shown: text plus the flag word with its buttons and icon. The defaulted
// comparison lets whole sequences of boxes be compared, so an extra, missing or reordered box
// fails a test.
struct Box {
    std::string text;
    unsigned type;
    friend bool operator==(const Box&, const Box&) = default;
};
// GoogleTest uses this to print boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& b) { return out << "[" << b.type << "] " << b.text; }

// The system's services with the outside world scripted: which locks are
// held, the player's answer, the registry key and the copy that fails.
class FakeServices : public PatcherServices {
public:
    // Names of locks that appear to be held by another process. ShowBox can add to it in the
    // middle of a run.
    std::set<std::string> held;
    bool ownLockTaken = false;
    int answer = IDOK;
    bool gameStartsAfterTheQuestion = false;
    // Empty means that the key itself is missing; a RegistryFile without the path value is a
    // separate case with its own error text.
    std::optional<platform::RegistryFile> key;
    // Lets a test prove that the registry was not consulted before the player agreed.
    int keyReads = 0;
    std::string own;
    int failCopy = 0; // 1-based; 0: none fails
    int copies = 0;
    std::vector<Box> boxes;
    bool ownLockReleased = false;

    bool IsLockHeld(std::string_view name) override { return held.count(std::string(name)) > 0; }
    platform::NamedLock::Result AcquireOwnLock(std::string_view name) override
    {
        EXPECT_EQ(name, kPatcherLock);
        return ownLockTaken ? platform::NamedLock::Result::HeldElsewhere : platform::NamedLock::Result::Acquired;
    }
    void ReleaseOwnLock() override { ownLockReleased = true; }
    // Records the box first, then answers. The low four bits of the type select the buttons, so a
    // box with a lone OK button gets IDOK and the scripted answer is kept for the question.
    int ShowBox(std::string_view text, unsigned type) override
    {
        boxes.push_back({std::string(text), type});
        if ((type & 0x0F) != MB_OKCANCEL)
            return IDOK;
        // The lock appears only once the question is up: the check before the question passes, and
        // just a second check after it can notice the game.
        if (gameStartsAfterTheQuestion)
            held.insert(kGameLock);
        return answer;
    }
    std::optional<platform::RegistryFile> OpenKey() override
    {
        ++keyReads;
        return key;
    }
    std::string OwnFolder() override { return own; }
    std::optional<std::string> CopyToTemporary(const std::string& source, const std::string& folder) override
    {
        // The count starts at 1 with the first call, so a failCopy of 0 never matches. With
        // failCopy at 2 the first call makes a real copy and the second reports failure without
        // touching the disk.
        if (++copies == failCopy)
            return std::nullopt;
        return PatcherServices::CopyToTemporary(source, folder);
    }
};

class PatcherTest : public ::testing::Test {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-fix-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_install = m_root / "game";
        m_update = m_root / "update";
        // The installed program has no execute bit and the updated one has, so a test can tell
        // whose permissions the result carries.
        Write(m_install / "moriha2", "old program", fs::perms::owner_read | fs::perms::owner_write);
        Write(m_install / "msg.arc", "old scripts");
        Write(m_update / "moriha2", "new program", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        Write(m_update / "msg.arc", "new scripts");
        // A new object for each setup resets the counters, the recorded boxes and the scripted
        // answers.
        m_fake = std::make_unique<FakeServices>();
        m_fake->own = m_update.string() + "/";
        SetInstallPath(m_install.string() + "/");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Replaces the whole key, so earlier values don't linger. The path is stored as given, with or
    // without its final separator.
    void SetInstallPath(const std::string& path)
    {
        platform::RegistryFile key;
        key.SetString(kInstallPathValue, path);
        m_fake->key = key;
    }

    // Counts the directory entries as well as comparing contents: a leftover temporary or renamed
    // file would make it three instead of two.
    bool Untouched() const
    {
        return ReadAll(m_install / "moriha2") == "old program" && ReadAll(m_install / "msg.arc") == "old scripts" &&
               std::distance(fs::directory_iterator(m_install), fs::directory_iterator()) == 2;
    }

    const Box kConfirmBox{kConfirm, MB_ICONINFORMATION | MB_OKCANCEL};
    const Box kDoneBox{kDone, MB_ICONINFORMATION | MB_OK};
    static Box Error(const std::string& text) { return {text, MB_ICONERROR | MB_OK}; }

    fs::path m_root, m_install, m_update;
    std::unique_ptr<FakeServices> m_fake;
};

TEST_F(PatcherTest, RefusalsBeforeTheQuestion)
{
    struct Row {
        const char* what;
        std::set<std::string> held;
        bool ownLockTaken;
        std::vector<Box> boxes;
    };
    // With both locks held the game's message wins, and just one box is shown. A second patcher
    // leaves without any box.
    const Row rows[] = {
        {"the game runs", {kGameLock}, false, {Error(kGameRuns)}},
        {"the menu program runs", {kMenuLock}, false, {Error(kMenuRuns)}},
        {"the game and the menu run", {kGameLock, kMenuLock}, false, {Error(kGameRuns)}},
        {"another patcher runs", {}, true, {}},
    };
    for (const Row& r : rows) {
        // A fresh object per row keeps boxes from one refusal out of the next; key and folder are
        // valid, so nothing but the locks can stop the run.
        FakeServices services;
        services.held = r.held;
        services.ownLockTaken = r.ownLockTaken;
        services.key = m_fake->key;
        services.own = m_fake->own;
        EXPECT_EQ(RunPatcher(services, kFiles), 0) << r.what;
        EXPECT_EQ(services.boxes, r.boxes) << r.what;
        EXPECT_EQ(services.keyReads, 0) << r.what;
        EXPECT_TRUE(Untouched()) << r.what;
    }
}

TEST_F(PatcherTest, CancelReadsNoRegistryAndCopiesNothing)
{
    m_fake->answer = IDCANCEL;
    EXPECT_EQ(RunPatcher(*m_fake, kFiles), 0);
    EXPECT_EQ(m_fake->boxes, std::vector<Box>{kConfirmBox});
    EXPECT_EQ(m_fake->keyReads, 0);
    // The patcher takes its own lock before asking, so declining has to give it back too.
    EXPECT_TRUE(m_fake->ownLockReleased);
    EXPECT_TRUE(Untouched());
}

TEST_F(PatcherTest, SuccessReplacesBothFilesKeepingTheirPermissionBits)
{
    EXPECT_EQ(RunPatcher(*m_fake, kFiles), 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_fake->boxes, (std::vector<Box>{kConfirmBox, kDoneBox}));
    EXPECT_EQ(ReadAll(m_install / "moriha2"), "new program");
    EXPECT_EQ(ReadAll(m_install / "msg.arc"), "new scripts");
    // These are the bits of the updated file; the replaced program could not be executed.
    EXPECT_EQ(fs::status(m_install / "moriha2").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec)
        << "the program stays executable";
    EXPECT_EQ(std::distance(fs::directory_iterator(m_install), fs::directory_iterator()), 2)
        << "no temporary or old file is left behind";
    EXPECT_EQ(ReadAll(m_update / "moriha2"), "new program") << "the sources stay";
    EXPECT_TRUE(m_fake->ownLockReleased);
}

TEST_F(PatcherTest, FailuresAfterTheQuestionLeaveTheInstallationAsItWas)
{
    struct Row {
        const char* what;
        // Breaks one thing in a freshly built fixture, just before the run.
        std::function<void(PatcherTest&)> arrange;
        std::vector<Box> after; // the boxes after the question
    };
    // The row where the second copy fails shows the order that protects an installation: both
    // files are copied to temporaries before either is replaced. Replacing moriha2 right after its
    // own copy would leave a new program beside old scripts. That row also requires the finished
    // first temporary to be removed.
    const Row rows[] = {
        {"key missing", [](PatcherTest& t) { t.m_fake->key.reset(); }, {Error(kNotInstalled)}},
        {"value missing", [](PatcherTest& t) { t.m_fake->key = platform::RegistryFile(); }, {Error(kNoInstallPath)}},
        {"value longer than the path buffer",
         [](PatcherTest& t) { t.SetInstallPath(t.m_install.string() + "/" + std::string(300, 'x') + "/"); },
         {Error(kNoInstallPath)}},
        {"msg.arc missing beside the patcher", [](PatcherTest& t) { fs::remove(t.m_update / "msg.arc"); },
         {Error(std::string("msg.arc") + kFileMissing)}},
        {"a folder in place of an updated file",
         [](PatcherTest& t) {
             // The name still exists afterwards, so a plain existence test would accept it; the
             // expected error shows that a regular file is required.
             fs::remove(t.m_update / "moriha2");
             fs::create_directory(t.m_update / "moriha2");
         },
         {Error(std::string("moriha2") + kFileMissing)}},
        {"the installed program missing", [](PatcherTest& t) { fs::remove(t.m_install / "moriha2"); },
         {Error(kNotInstalled)}},
        {"the installation folder missing", [](PatcherTest& t) { t.SetInstallPath((t.m_root / "gone").string() + "/"); },
         {Error(kNotInstalled)}},
        {"the second copy fails", [](PatcherTest& t) { t.m_fake->failCopy = 2; },
         {Error(std::string("msg.arc") + kCopyFailed)}},
        {"the first copy fails", [](PatcherTest& t) { t.m_fake->failCopy = 1; },
         {Error(std::string("moriha2") + kCopyFailed)}},
        {"the game starts while the question is open",
         [](PatcherTest& t) { t.m_fake->gameStartsAfterTheQuestion = true; }, {Error(kGameRuns)}},
    };
    for (const Row& r : rows) {
        // GoogleTest runs these once per test, not once per row, so the loop rebuilds the folders
        // and the fake itself.
        TearDown();
        SetUp();
        r.arrange(*this);
        // Taken before the run, because Untouched expects both installed files and would be false
        // for the row that removed one. There the check is limited to the scripts.
        const bool programMissing = !fs::exists(m_install / "moriha2");
        EXPECT_EQ(RunPatcher(*m_fake, kFiles), 0) << r.what;
        std::vector<Box> expected{kConfirmBox};
        expected.insert(expected.end(), r.after.begin(), r.after.end());
        EXPECT_EQ(m_fake->boxes, expected) << r.what;
        if (programMissing)
            EXPECT_EQ(ReadAll(m_install / "msg.arc"), "old scripts") << r.what;
        else
            EXPECT_TRUE(Untouched()) << r.what;
        // Holds for each failure in the table: no error path may keep the patcher's lock.
        EXPECT_TRUE(m_fake->ownLockReleased) << r.what;
    }
}

// Joining folder and name without a separator would turn ".../game" and "msg.arc" into
// ".../gamemsg.arc", a file beside the installation. The last check looks for exactly that file.
TEST_F(PatcherTest, AnInstallPathWithoutItsSeparatorStillReceivesTheFilesInside)
{
    SetInstallPath(m_install.string());
    RunPatcher(*m_fake, kFiles);
    EXPECT_EQ(m_fake->boxes.back(), kDoneBox);
    EXPECT_EQ(ReadAll(m_install / "msg.arc"), "new scripts");
    EXPECT_FALSE(fs::exists(m_root / "gamemsg.arc"));
}

TEST_F(PatcherTest, RunFromTheInstallationItselfLeavesItsFilesIntact)
{
    // Source and target are now the same files. The run stops at the first name with a copy error,
    // and the file must not be emptied or removed on the way.
    m_fake->own = m_install.string() + "/";
    RunPatcher(*m_fake, kFiles);
    EXPECT_EQ(m_fake->boxes, (std::vector<Box>{kConfirmBox, Error(std::string("moriha2") + kCopyFailed)}));
    EXPECT_TRUE(Untouched());
}

TEST_F(PatcherTest, TheTableEndsAtItsFirstEmptyName)
{
    // "moriha2" stands after the empty name, so it is not processed although an updated copy is
    // available; msg.arc before it is replaced as usual.
    RunPatcher(*m_fake, {"msg.arc", "", "moriha2"});
    EXPECT_EQ(m_fake->boxes.back(), kDoneBox);
    EXPECT_EQ(ReadAll(m_install / "msg.arc"), "new scripts");
    EXPECT_EQ(ReadAll(m_install / "moriha2"), "old program");
}

// The real services against a real registry file and real locks, with the
// player's answers given through the box answerer.
class RealServicesTest : public PatcherTest {
protected:
    // The base setup comes first, since it creates the root folder and the key that is saved here.
    // The variables reach both this process and the programs started from it.
    void SetUp() override
    {
        PatcherTest::SetUp();
        m_registry = (m_root / "MORIHA2.reg").string();
        ASSERT_TRUE(m_fake->key->Save(m_registry));
        ASSERT_EQ(setenv("MORIHA2_REGISTRY", m_registry.c_str(), 1), 0);
        ASSERT_EQ(setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1), 0);
    }
    void TearDown() override
    {
        // Unset before the folder goes, so later tests in the process don't look for a registry
        // file or runtime folder that no longer exists.
        unsetenv("MORIHA2_REGISTRY");
        unsetenv("XDG_RUNTIME_DIR");
        PatcherTest::TearDown();
    }
    std::string m_registry;
};

// Overrides one service, so that the updated files come from the fixture's folder while the others
// do their real work.
class OwnFolderServices : public PatcherServices {
public:
    explicit OwnFolderServices(std::string own) : m_own(std::move(own)) {}
    std::string OwnFolder() override { return m_own; }

private:
    std::string m_own;
};

TEST_F(RealServicesTest, RepairsAnInstallationThroughTheRegistryFile)
{
    std::vector<Box> boxes;
    // The answerer receives the title as well, which ShowBox of the fake never sees, so the
    // caption is checked here.
    platform::ScopedMessageBoxAnswerer answerer([&](const std::string& title, const std::string& text, unsigned type) {
        EXPECT_EQ(title, kCaption);
        boxes.push_back({text, type});
        return IDOK;
    });
    OwnFolderServices services(m_update.string() + "/");
    EXPECT_EQ(RunPatcher(services, kFiles), 0);
    EXPECT_EQ(boxes, (std::vector<Box>{kConfirmBox, kDoneBox}));
    EXPECT_EQ(ReadAll(m_install / "moriha2"), "new program");
    // The services object is still alive at this point, so the lock must have been released by the
    // run itself and not by a destructor.
    EXPECT_FALSE(platform::NamedLock::IsHeldElsewhere(kPatcherLock)) << "the patcher's lock is given back";
}

TEST_F(RealServicesTest, TheRealProgramRefusesWhileTheGameRuns)
{
    // Held by this process until the test ends, so the program started below finds it taken by
    // another process.
    platform::NamedLock game;
    ASSERT_EQ(game.TryAcquire(kGameLock), platform::NamedLock::Result::Acquired);
    // Without a display the box goes to standard error.
    const std::string out = (m_root / "stderr.txt").string();
    // The dummy video driver rules out a window, and the empty standard input gives no answer. The
    // output goes to the root folder, not into the installation, where it would upset the entry
    // count of Untouched.
    const std::string command = std::string("SDL_VIDEODRIVER=dummy ") + MORIHA2_FIX_BINARY + " </dev/null 2>" + out;
    const int status = std::system(command.c_str());
    // std::system returns a wait status; the exit code in it is valid only after a normal exit, so
    // that is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll(out).find(Utf8(u8"終了後に再度当プログラムを実行して下さい")), std::string::npos) << ReadAll(out);
    EXPECT_TRUE(Untouched());
}

TEST_F(RealServicesTest, TheRealProgramWithNobodyToAnswerDoesNothing)
{
    const std::string out = (m_root / "stderr.txt").string();
    // With no lock held the program gets as far as the question. The end of input must not count
    // as agreement: the question appears in the output, the program exits with 0 and the files
    // stay as they were.
    const std::string command = std::string("SDL_VIDEODRIVER=dummy ") + MORIHA2_FIX_BINARY + " </dev/null 2>" + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadAll(out).find(Utf8(u8"不具合修正作業を開始しても宜しいでしょうか")), std::string::npos);
    EXPECT_TRUE(Untouched());
}

} // namespace

/*
 * Runs the game from start-up to its end inside a FrameRunner and checks what each environment
 * leads to. A test first arranges registry values, held locks, fake services or the display, then
 * calls Run, whose callback receives the started app and steps it frame by frame. That order
 * matters, because start-up reads what was arranged. The outcome shows in the value Run returns,
 * in the message boxes the runner collected and in the calls the fakes recorded; the effects of
 * the shutdown, such as saving and freeing the lock, are checked once Run has returned.
 */
#include "FakeServices.h"

#include "game/runtime/app/QuitSignal.h"
#include "engine/app/CEngineGlobals.h"
#include "platform/display/ScreenDirectDraw.h"
#include "platform/lock/NamedLock.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "tests/support/FrameRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using framerunner::FrameRunner;
using platform::NamedLock;

// A box compares as a pair of title and text. Many different registry problems below all end in
// this same box.
const FrameRunner::Box kNotInstalled{CAdvApp::kTitle, CAdvApp::kNotInstalled};

// The start-up checks: which lock another program holds × what the
// registry file says. Either the game starts (no box) or it shows the
// case's box and opens no window.
TEST(AppStartup, LocksAndRegistryCases)
{
    struct Row {
        const char* what;
        const char* heldLock; // null: none
        std::function<void(FrameRunner&)> change;
        // No value means that the game must start without a box, so this one field settles the
        // expected run, window, lock and box results.
        std::optional<FrameRunner::Box> box;
    };
    auto remove = [](const char* name) {
        // The name is captured by value, because the returned function runs later, when the row is
        // tried and this call has long ended.
        return [name](FrameRunner& r) {
            // The key is rebuilt without the named value. Each value is copied by its kind, since
            // dwords and strings are stored through different setters.
            platform::RegistryFile key;
            for (const auto& v : r.Registry().Values())
                if (v.name != name) {
                    if (v.kind == platform::RegistryFile::Kind::Dword)
                        key.SetDword(v.name, v.dword);
                    else
                        key.SetString(v.name, v.text);
                }
            r.Registry() = key;
        };
    };
    const std::string longName(240, 'a');
    // The size rows sit close to the limits. INSTALL_TYPE counts its ending zero, so "12345" is 6
    // bytes and refused while "123" is 4 and accepted. An INSTALL_PATH of 259 bytes is refused
    // when a separator still has to be added, which would make it 260. The SOUND_ARC row is itself
    // 1 + 251 + 6 = 258 bytes, but the path derived from it swaps "/s.arc" for "/snd2.arc" and
    // reaches 261.
    const std::vector<Row> rows = {
        {"complete", nullptr, nullptr, std::nullopt},
        {"menu program runs", CAdvApp::kMenuLock, nullptr,
         FrameRunner::Box{CAdvApp::kTitle, CAdvApp::kMenuRunning}},
        {"game runs", CAdvApp::kAppLock, nullptr, FrameRunner::Box{CAdvApp::kTitle, CAdvApp::kAlreadyRunning}},
        {"menu program and game", CAdvApp::kMenuLock, [](FrameRunner&) {}, FrameRunner::Box{CAdvApp::kTitle, CAdvApp::kMenuRunning}},
        {"no registry file", nullptr, [](FrameRunner& r) { r.RemoveRegistryFile(); }, kNotInstalled},
        {"no INSTALL_PATH", nullptr, remove("INSTALL_PATH"), kNotInstalled},
        {"no PICT_ARC", nullptr, remove("PICT_ARC"), kNotInstalled},
        {"no SCRIPT_ARC", nullptr, remove("SCRIPT_ARC"), kNotInstalled},
        {"no SOUND_ARC", nullptr, remove("SOUND_ARC"), kNotInstalled},
        {"no DATA_ARC", nullptr, remove("DATA_ARC"), kNotInstalled},
        {"no LIB_ARC", nullptr, remove("LIB_ARC"), kNotInstalled},
        {"no MEDIA_TYPE", nullptr, remove("MEDIA_TYPE"), kNotInstalled},
        {"no INSTALL_TYPE", nullptr, remove("INSTALL_TYPE"), kNotInstalled},
        {"INSTALL_TYPE of 6 bytes", nullptr, [](FrameRunner& r) { r.Registry().SetString("INSTALL_TYPE", "12345"); },
         kNotInstalled},
        {"INSTALL_TYPE of 4 bytes", nullptr, [](FrameRunner& r) { r.Registry().SetString("INSTALL_TYPE", "123"); },
         std::nullopt},
        {"INSTALL_PATH a dword", nullptr, [](FrameRunner& r) { r.Registry().SetDword("INSTALL_PATH", 1); },
         kNotInstalled},
        {"INSTALL_PATH empty", nullptr, [](FrameRunner& r) { r.Registry().SetString("INSTALL_PATH", ""); },
         kNotInstalled},
        {"INSTALL_PATH of 259 bytes without separator", nullptr,
         [](FrameRunner& r) { r.Registry().SetString("INSTALL_PATH", "/" + std::string(258, 'p')); },
         kNotInstalled},
        {"INSTALL_PATH of 261 bytes", nullptr,
         [](FrameRunner& r) { r.Registry().SetString("INSTALL_PATH", "/" + std::string(259, 'p') + "/"); },
         kNotInstalled},
        {"archive path of 260 bytes", nullptr,
         [](FrameRunner& r) { r.Registry().SetString("PICT_ARC", "/" + std::string(259, 'p')); }, kNotInstalled},
        {"sound folder too long for snd2.arc", nullptr,
         [&](FrameRunner& r) { r.Registry().SetString("SOUND_ARC", "/" + std::string(251, 'p') + "/s.arc"); },
         kNotInstalled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FrameRunner runner;
        // Both locks live until the end of the loop body, so they stay held through Run and are
        // released before the next row starts.
        NamedLock held;
        NamedLock alsoGame;
        if (row.heldLock) {
            ASSERT_EQ(held.TryAcquire(row.heldLock), NamedLock::Result::Acquired);
        }
        if (row.change)
            row.change(runner);
        // A row has room for one lock, so the case with both takes the second one here. Its
        // expected box is the menu program's, which shows that this check comes before the one for
        // a running game.
        if (std::string(row.what) == "menu program and game") {
            ASSERT_EQ(alsoGame.TryAcquire(CAdvApp::kAppLock), NamedLock::Result::Acquired);
        }
        // Both flags are set inside the run, so a refused start has to leave them false.
        bool window = false;
        bool lockHeld = false;
        const bool ran = runner.Run([&](FrameRunner& r) {
            window = r.App().GetWindow().GetHandle() != nullptr;
            // The lock is checked from two sides: the app's own answer, and a probe of the named
            // lock as another program would see it.
            lockHeld = r.App().HoldsInstanceLock() && NamedLock::IsHeldElsewhere(CAdvApp::kAppLock);
            r.Frames(2);
        });
        EXPECT_EQ(ran, !row.box.has_value());
        EXPECT_EQ(window, !row.box.has_value());
        EXPECT_EQ(lockHeld, !row.box.has_value()) << "the instance lock is held while the game runs";
        if (row.box) {
            // Exactly one box is expected, so the first failing check must end the start-up
            // without further messages. The assertion also guards the index below.
            ASSERT_EQ(runner.Boxes().size(), 1u);
            EXPECT_EQ(runner.Boxes()[0], *row.box);
        } else {
            EXPECT_TRUE(runner.Boxes().empty()) << runner.Boxes().front().second;
        }
        if (ran) {
            EXPECT_FALSE(runner.App().HoldsInstanceLock()) << "the end of the run gives the lock up";
        }
    }
}

// Registry files with broken lines beside the values: lines that do not
// read are passed over (and reported), values of other keys and unknown
// value names mean nothing, and a file with no usable key is an absent one.
TEST(AppStartup, BrokenRegistryFiles)
{
    struct Row {
        const char* what;
        std::string extra;   // lines added after the game's values
        bool keepValues;
        bool starts;
    };
    // In the second row the foreign key's INSTALL_PATH is empty, which would prevent the start if
    // it were taken for the game's own. The noise row passes its length of 9, because a string
    // built from the bare literal would end at the leading zero byte.
    const Row rows[] = {
        {"garbage lines", "INSTALL_PATH=/x\n\"A\"=\"no end\n\"B\"=hex:00\n\"C\"\n[broken\n", true, true},
        {"unknown names and other keys",
         "\"UNKNOWN\"=\"x\"\n[HKEY_CURRENT_USER\\Software\\Other]\n\"INSTALL_PATH\"=\"\"\n", true, true},
        {"values under another key only", "[HKEY_CURRENT_USER\\Software\\Other]\n\"INSTALL_PATH\"=\"/x/\"\n",
         false, false},
        {"binary noise", std::string("\x00\xFF\xFE[\n\"\"=\n", 9), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FrameRunner runner;
        // The runner's own file is taken out of the way so that start-up reads the raw text
        // written below. The values in memory remain and can still be serialized.
        runner.RemoveRegistryFile();
        std::string text = row.keepValues ? *runner.Registry().Serialize() : std::string();
        text += row.extra;
        // Binary mode writes the bytes unchanged, without translating line ends.
        std::ofstream(runner.RegistryFilePath(), std::ios::binary) << text;
        const bool ran = runner.Run([](FrameRunner& r) { r.Frames(1); });
        EXPECT_EQ(ran, row.starts);
        if (row.starts) {
            EXPECT_TRUE(runner.Boxes().empty());
        } else {
            ASSERT_EQ(runner.Boxes().size(), 1u);
            EXPECT_EQ(runner.Boxes()[0], kNotInstalled);
        }
    }
}

TEST(AppStartup, RegistryValuesReachTheGame)
{
    FrameRunner runner;
    runner.Registry().SetString("INSTALL_PATH", runner.Folder()); // no separator: one is added
    runner.Registry().SetString("SOUND_ARC", runner.Folder() + "/snd.arc");
    runner.Registry().SetString("MEDIA_TYPE", "CD");
    runner.Run([&](FrameRunner& r) {
        // The added separator is a backslash, even where the folder itself is written with
        // slashes.
        EXPECT_EQ(r.App().GetInstallPath(), runner.Folder() + "\\");
        // No registry value was set for this path: it is SOUND_ARC's folder with the file name
        // snd2.arc put in place of snd.arc.
        EXPECT_EQ(r.App().GetArchivePaths()[kArchiveSound2], runner.Folder() + "/snd2.arc");
        EXPECT_EQ(r.App().GetArchivePaths()[kArchiveScript], runner.Folder() + "/msg.arc");
        EXPECT_EQ(r.App().GetMediaType(), "CD");
        // The length is given because the value holds zero bytes; without it the expected string
        // would end after its first byte.
        EXPECT_EQ(r.App().GetInstallType(), std::string("\x01\0\0\0", 4));
        EXPECT_EQ(r.App().GetErrorLog().GetPath(), runner.Folder() + "/GameErrorLog.txt")
            << "the log lies in the folder the added separator ends";
    });
}

// The game as it comes up: its window and title, its menu, a black back
// surface, the sample's input table, the read-state table built.
TEST(AppStartup, TheGameComesUp)
{
    FrameRunner runner;
    runner.Run([](FrameRunner& r) {
        // Asserted first, so that everything below looks at a game that has really run three
        // frames.
        ASSERT_EQ(r.Frames(3), 3);
        EXPECT_EQ(GetAdvApp(), &r.App());
        HWND hwnd = r.App().GetWindow().GetHandle();
        EXPECT_EQ(hwnd->title, CAdvApp::kTitle);
        EXPECT_EQ(hwnd->className, CAdvApp::kClassName);
        HMENU bar = platform::GetMenu(hwnd);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->items.size(), 1u);
        EXPECT_EQ(bar->items[0].text, CAdvApp::kMenuFile);
        // The popup handle is kept, and the later checks read the live items through it, so
        // changes to the menu show without fetching it again.
        HMENU file = bar->items[0].popup;
        ASSERT_EQ(file->items.size(), 3u);
        EXPECT_EQ(file->items[0].text, CAdvApp::kMenuTitle);
        EXPECT_EQ(file->items[0].id, CAdvApp::kCommandTitle);
        EXPECT_TRUE(file->items[1].IsSeparator());
        EXPECT_EQ(file->items[2].text, CAdvApp::kMenuExit);
        EXPECT_EQ(file->items[2].id, CAdvApp::kCommandQuit);

        r.App().EnableTitleMenu(0);
        EXPECT_FALSE(file->items[0].IsEnabled());
        r.App().EnableTitleMenu(1);
        EXPECT_TRUE(file->items[0].IsEnabled());
        // A number chooses one of two built-in captions, 1 for the return to the menu and 0 for
        // the return to the title, while a string is used as it stands.
        r.App().SetTitleMenuText(1);
        EXPECT_EQ(file->items[0].text, "メニューに戻る(&M)");
        r.App().SetTitleMenuText(0);
        EXPECT_EQ(file->items[0].text, "タイトルに戻る(&T)");
        r.App().SetTitleMenuText("別の文字");
        EXPECT_EQ(file->items[0].text, "別の文字");

        tools::Picture picture = r.BackPicture();
        EXPECT_EQ(picture.width, 800);
        EXPECT_EQ(picture.height, 600);
        // The number of zero bytes has to equal the size of the picture, so a single byte that is
        // not black fails the check.
        EXPECT_EQ(std::count(picture.bgr.begin(), picture.bgr.end(), 0), static_cast<long>(picture.bgr.size()));
        // The runner reads the picture in the display's format.
        CDirectDrawSurface* back = r.App().GetDraw().GetBackSurface();
        back->FillRect(10, 20, 3, 2, 255, 128, 7);
        std::uint8_t want[3] = {};
        // The expected colour is passed through the surface's own pixel format, because a format
        // with five bits per channel cannot hold a value such as 7 exactly. The bytes are stored
        // as blue, green, red to match the picture.
        ASSERT_TRUE(VisitSurfaceFormat(back->GetPixelFormat(), [&](auto t) {
            using T = decltype(t);
            const std::uint32_t v = T::FromRgb(255, 128, 7);
            want[0] = static_cast<std::uint8_t>(T::Blue(v));
            want[1] = static_cast<std::uint8_t>(T::Green(v));
            want[2] = static_cast<std::uint8_t>(T::Red(v));
            return true;
        }));
        // The earlier picture was taken before the fill, so the surface has to be read again.
        picture = r.BackPicture();
        // The fill covers x 10 to 12 and y 20 to 21. Two of the points are its opposite corners;
        // (13, 20) and (10, 22) are the first pixels beyond its right and lower edges.
        for (const auto& [x, y, inside] : {std::tuple{10, 20, true}, std::tuple{12, 21, true}, std::tuple{13, 20, false},
                                          std::tuple{10, 22, false}}) {
            const std::uint8_t* p = picture.Pixel(x, y);
            const std::vector<std::uint8_t> got(p, p + 3);
            EXPECT_EQ(got, inside ? std::vector<std::uint8_t>(want, want + 3) : std::vector<std::uint8_t>(3, 0))
                << x << "," << y;
        }

        EXPECT_EQ(r.App().GetInputTable().Get(kInputEnter), kActionDecide);
        EXPECT_EQ(r.App().GetInputTable().Get(kInputWheelForward), kActionBacklog);
        // A count above zero shows that the read-state table was filled and not just created.
        EXPECT_GT(r.App().GetReadState().EntryCount(), 0);
        EXPECT_EQ(r.App().GetDraw().GetFrameRate().GetTimer().GetFps(), 30);
        EXPECT_EQ(r.App().GetWorkSurface(0).GetWidth(), 800);
        EXPECT_EQ(r.App().GetWorkSurface(1).GetHeight(), 600);
    });
    EXPECT_TRUE(runner.Boxes().empty());
}

// A display that gives no off-screen surface: drawing falls back to a
// plain DIB, which the game does not run on.
class NoSurfaceDirectDraw final : public platform::ScreenDirectDraw {
public:
    std::int32_t CreateSurface(int w, int h, std::uint32_t caps, int format,
                               std::unique_ptr<platform::DrawSurface>* out) override
    {
        // The primary surface is still created as usual and any other request fails with a
        // negative result, so the failure arises at the off-screen surfaces and not at the display
        // itself.
        if (!(caps & platform::kCapsPrimarySurface))
            return -1;
        return ScreenDirectDraw::CreateSurface(w, h, caps, format, out);
    }
};

TEST(AppStartup, WithoutDirectDrawTheGameSaysSoAndEnds)
{
    FrameRunner runner;
    apptest::FakePlay play;
    runner.App().SetPlayServices(&play);
    // The replacement has to be in place before Run, which sets up drawing. Ownership passes to
    // the manager through the unique_ptr.
    EngineDirectDrawManager()->SetDirectDrawForTest(std::make_unique<NoSurfaceDirectDraw>());
    EXPECT_FALSE(runner.Run([](FrameRunner&) {}));
    ASSERT_FALSE(runner.Boxes().empty());
    // The last box is compared, so other messages may come before it, but none may follow.
    EXPECT_EQ(runner.Boxes().back(), (FrameRunner::Box{"ERROR", "DirectDrawに対応していません。"}));
    EXPECT_TRUE(play.calls.empty()) << "play never starts";
}

TEST(AppStartup, MissingSystem2LibShowsItsBoxAndNoKeyActs)
{
    FrameRunner runner;
    apptest::FakePlay play;
    runner.App().SetPlayServices(&play);
    // The value is present and well formed, so this gets past the check that refuses a missing
    // LIB_ARC. The problem shows up later, when the archive is opened and its tables are looked
    // for.
    runner.Registry().SetString("LIB_ARC", runner.Folder() + "/none.arc");
    runner.Run([&](FrameRunner& r) {
        r.Key(VK_RETURN);
        r.Click(10, 10);
    });
    EXPECT_EQ(play.Count("Decide"), 0);
    // The archive's own box first, then the tables it should have held,
    // system2.lib before system1.lib.
    const std::vector<FrameRunner::Box>& boxes = runner.Boxes();
    // The boxes are searched for rather than indexed, since others may lie between them. Just
    // their relative order is fixed, along with at least one box ahead of system2.lib.
    const auto system2 = std::find(boxes.begin(), boxes.end(), FrameRunner::Box{"ERROR", "system2.lib がありません。"});
    const auto system1 = std::find(boxes.begin(), boxes.end(), FrameRunner::Box{"ERROR", "system1.lib がありません。"});
    ASSERT_NE(system2, boxes.end());
    ASSERT_NE(system1, boxes.end());
    EXPECT_NE(system2, boxes.begin());
    EXPECT_LT(system2, system1);
}

// The end of the run: option.dat, then play's close (kidoku.dat), and the
// instance lock given up only after both.
TEST(AppStartup, TheRunEndsInOrderAndFreesTheLockLast)
{
    FrameRunner runner;
    apptest::FakePlay play;
    bool heldAtClose = false;
    // The lock is probed from within play's close, the one moment that shows it is still held
    // then; after Run it can only be seen as free.
    play.onClose = [&] { heldAtClose = NamedLock::IsHeldElsewhere(CAdvApp::kAppLock); };
    runner.App().SetPlayServices(&play);
    runner.Run([](FrameRunner& r) { r.Frames(2); });
    // The first two calls are fixed by position. The closing calls are found by name and compared
    // by order, so other calls may come between them.
    EXPECT_EQ(play.calls.front(), "InitSystem");
    EXPECT_EQ(play.calls[1], "StartFirstScreen");
    const auto save = std::find(play.calls.begin(), play.calls.end(), "SaveSettings");
    const auto close = std::find(play.calls.begin(), play.calls.end(), "Close");
    ASSERT_NE(save, play.calls.end());
    ASSERT_NE(close, play.calls.end());
    EXPECT_LT(save, close);
    EXPECT_TRUE(heldAtClose);
    EXPECT_FALSE(NamedLock::IsHeldElsewhere(CAdvApp::kAppLock));
}

TEST(AppStartup, QuitQuestionNoKeepsTheGameYesEndsIt)
{
    FrameRunner runner;
    apptest::FakePlay play;
    apptest::FakeYesNo yesNo;
    runner.App().SetPlayServices(&play);
    runner.App().SetYesNoServices(&yesNo);
    runner.Run([&](FrameRunner& r) {
        // The close request opens the question and marks the quit as pending, but the loop goes
        // on: Frame keeps returning true until an answer arrives.
        r.Post(WM_SYSCOMMAND, SC_CLOSE);
        ASSERT_TRUE(r.Frame());
        EXPECT_EQ(yesNo.shown, std::vector<int>{0});
        EXPECT_EQ(r.App().GetQuitPending(), 1);
        r.Post(WM_SYSCOMMAND, SC_CLOSE); // while the question is open: nothing
        EXPECT_TRUE(r.Frame());
        EXPECT_EQ(yesNo.shown.size(), 1u);
        // The next frame picks the answer up. A No clears the pending quit, and the command below
        // can then open a second question.
        yesNo.Answer(0);
        ASSERT_TRUE(r.Frame());
        EXPECT_EQ(r.App().GetQuitPending(), 0);

        r.Command(CAdvApp::kCommandQuit); // asks again
        EXPECT_EQ(yesNo.shown.size(), 2u);
        EXPECT_EQ(r.Frames(3), 3);
        // With a Yes, the frame that reads the answer is also the one that ends the loop, so it
        // returns false. Resetting the result keeps an old Yes from answering a later question.
        yesNo.Answer(1);
        EXPECT_FALSE(r.Frame());
        EXPECT_EQ(yesNo.result, 0) << "the answer is reset";
    });
    EXPECT_EQ(play.Count("Close"), 1);
}

TEST(AppStartup, QuitWhenTheQuestionCannotOpenKeepsRunning)
{
    FrameRunner runner;
    apptest::FakeYesNo yesNo;
    yesNo.canOpen = false;
    // If the quit were marked as pending although no question opened, this old Yes would end the
    // game on a following frame. GetQuitPending must therefore stay 0.
    yesNo.result = 1; // left over from an earlier question
    runner.App().SetYesNoServices(&yesNo);
    runner.Run([&](FrameRunner& r) {
        r.Command(CAdvApp::kCommandQuit);
        EXPECT_EQ(r.App().GetQuitPending(), 0);
        EXPECT_EQ(r.Frames(3), 3);
    });
}

// With no dialog installed, the menu's Exit ends the game at once.
TEST(AppStartup, WithoutTheDialogExitEndsTheRun)
{
    FrameRunner runner;
    runner.App().SetYesNoServices(nullptr);
    runner.Run([&](FrameRunner& r) {
        EXPECT_EQ(r.Frames(5), 5);
        // Post leaves the command in the queue, so the Frame below is the one that handles it and
        // can report the end of the run.
        r.Post(WM_COMMAND, CAdvApp::kCommandQuit);
        EXPECT_FALSE(r.Frame());
        EXPECT_FALSE(r.Running());
    });
}

TEST(AppStartup, TerminationSignalEndsTheRunThroughItsTail)
{
    FrameRunner runner;
    apptest::FakePlay play;
    apptest::FakeYesNo yesNo; // a close request would only ask
    runner.App().SetPlayServices(&play);
    runner.App().SetYesNoServices(&yesNo);
    // The handler has to be installed before the signal is raised, since the default action of
    // SIGTERM would end the whole test process.
    InstallQuitSignals();
    runner.Run([&](FrameRunner& r) {
        EXPECT_TRUE(r.Frame());
        // raise returns after the handler has run, so the very next frame already sees the request
        // and ends the loop.
        std::raise(SIGTERM);
        EXPECT_FALSE(r.Frame());
    });
    // The recorded signal and the handler both outlive this runner. Clearing them keeps later runs
    // in the same process from ending at once.
    ResetQuitSignal();
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(play.Count("SaveSettings"), 1);
    EXPECT_EQ(play.Count("Close"), 1);
    EXPECT_TRUE(yesNo.shown.empty()) << "the signal ends the run without the quit question";
}

// A run without its scripts must not wipe what the player has read.
TEST(AppStartup, ReadStateIsNotWrittenWithoutScripts)
{
    struct Row {
        bool scripts;
        bool written;
    };
    for (const Row row : {Row{true, true}, Row{false, false}}) {
        FrameRunner runner;
        const fs::path kidoku = fs::path(runner.Folder()) / "sys" / "kidoku.dat";
        // The old content is 3 bytes long, so a size other than 3 after the run shows that the
        // file was written anew. Without scripts it must still be 3, both after the explicit
        // SaveReadState and after the end of the run.
        std::ofstream(kidoku) << "old";
        if (!row.scripts)
            runner.Registry().SetString("SCRIPT_ARC", runner.Folder() + "/none.arc");
        runner.Run([](FrameRunner& r) { r.App().SaveReadState(); });
        EXPECT_EQ(fs::file_size(kidoku) != 3, row.written) << row.scripts;
    }
}

TEST(AppStartup, VariablesLoadOnlyFromTheirList)
{
    for (const bool present : {true, false}) {
        FrameRunner runner;
        if (!present)
            runner.Registry().SetString("DATA_ARC", runner.Folder() + "/none.arc");
        runner.Run([&](FrameRunner& r) {
            // The return value and the state kept by the app have to agree: 1 and true with the
            // data archive, 0 and false without it.
            EXPECT_EQ(r.App().LoadVariables(), present ? 1 : 0);
            EXPECT_EQ(r.App().VariablesLoaded(), present);
        });
    }
}

} // namespace

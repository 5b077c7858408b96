/*
 * Exercises the viewer classes without opening windows: script text is loaded from memory, and
 * what the viewers hold is read back through their getters. The script tests run from loading to
 * line starts, then to lookup and selection by byte offset, and one goes through an archive on
 * disk to the conversion of a table. The remaining tests check the limits of the registration
 * lists, the viewers' answers without a window and the order of the task list. The tests share no
 * state, since each builds its own viewers.
 */
#include "engine/core/CTask.h"
#include "engine/core/CTaskManager.h"
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/viewer/CViewerNumList.h"
#include "game/screens/viewer/CViewerScript.h"
#include "game/screens/viewer/CViewerSound.h"
#include "game/screens/viewer/CViewerSurf.h"
#include "game/screens/viewer/CViewerTask.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Ties a directory to a scope. Objects declared after it are destroyed first, so files they hold
// open are closed before the directory is deleted.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array, and it holds the real path only after the call.
        char pattern[] = "/tmp/moriha2-viewer-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_path = pattern;
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The script text in a block of exactly its size, so a read past the end is
// caught by ASan.
void Load(CViewerScript& viewer, const std::string& text, const char* name = "main.txt")
{
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.get());
    ASSERT_EQ(viewer.LoadFile(bytes.get(), text.size(), name), 1);
}

TEST(ViewerScript, LineStartsAndTheListedLines)
{
    // Offsets count bytes from the start of the text, line ends included. For "ab\r\ncd\r\n" the
    // second line starts at 2 + 2 = 4; with bare line feeds it starts at 3. A line end that closes
    // the text opens no further line, and an empty text has no lines at all. In the two-byte row
    // the trail byte 0x5C equals an ASCII backslash and must survive as part of its character.
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::uint32_t> starts;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"CR LF lines", "ab\r\ncd\r\n", {0, 4}, {"ab", "cd"}},
        {"the last line without a line feed", "ab\r\ncd", {0, 4}, {"ab", "cd"}},
        {"LF-only lines keep their last character", "ab\ncd\n", {0, 3}, {"ab", "cd"}},
        {"empty lines", "\r\n\r\nx", {0, 2, 4}, {"", "", "x"}},
        {"a two-byte character before the line end", "\x83\x5C\r\n\x81\x5B", {0, 4}, {"\x83\x5C", "\x81\x5B"}},
        {"no text", "", {}, {}},
    };
    CFileAccess files;
    for (const Row& r : rows) {
        CViewerScript viewer(files);
        Load(viewer, r.text);
        ASSERT_EQ(viewer.GetLineCount(), static_cast<int>(r.starts.size())) << r.what;
        for (std::size_t i = 0; i < r.starts.size(); ++i)
            EXPECT_EQ(viewer.GetLineOffset(static_cast<int>(i)), r.starts[i]) << r.what << " line " << i;
        EXPECT_EQ(viewer.GetLines(), r.lines) << r.what;
    }
}

TEST(ViewerScript, ALongScriptKeepsItsFirstLineStartsOnly)
{
    CFileAccess files;
    CViewerScript viewer(files);
    std::string text;
    // One line more than the table can hold, at three bytes a line, so line i starts at 3 * i and
    // the last one kept starts at 3 * (kMaxLines - 1).
    for (std::size_t i = 0; i < CViewerScript::kMaxLines + 1; ++i)
        text += "x\r\n";
    Load(viewer, text);
    EXPECT_EQ(viewer.GetLineCount(), static_cast<int>(CViewerScript::kMaxLines));
    EXPECT_EQ(viewer.GetLineOffset(static_cast<int>(CViewerScript::kMaxLines) - 1), 3 * (CViewerScript::kMaxLines - 1));
    EXPECT_EQ(viewer.GetLines().size(), CViewerScript::kMaxLines);
    // A position in the dropped tail belongs to the last recorded line.
    EXPECT_EQ(viewer.FindLine(static_cast<std::uint32_t>(text.size() - 1)), viewer.GetLineCount() - 1);
}

TEST(ViewerScript, FindLineAtTheLineBoundaries)
{
    CFileAccess files;
    CViewerScript viewer(files);
    Load(viewer, "ab\r\ncd\r\n\r\nef"); // lines start at 0, 4, 8, 10
    const std::pair<std::uint32_t, int> rows[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 3}, {11, 3}, {500, 3}};
    for (const auto& [offset, line] : rows)
        EXPECT_EQ(viewer.FindLine(offset), line) << "offset " << offset;
}

TEST(ViewerScript, LoadingTitlesTheWindowAndSelectsTheFirstLine)
{
    CFileAccess files;
    CViewerScript viewer(files);
    Load(viewer, "a\r\nb\r\nc\r\n", "sub.txt");
    EXPECT_EQ(viewer.GetTitle(), "現在読み込み中のファイル[sub.txt]");
    EXPECT_EQ(viewer.GetFileName(), "sub.txt");
    EXPECT_EQ(viewer.GetLineNumberText(), "行番号[00001]");

    // The argument is a byte offset, not a line number. The lines start at 0, 3 and 6, so 6
    // selects index 2, which the caption shows counted from one as 00003.
    EXPECT_EQ(viewer.SelectLine(6), 1);
    EXPECT_EQ(viewer.GetSelectedLine(), 2);
    EXPECT_EQ(viewer.GetLineNumberText(), "行番号[00003]");

    viewer.SetNoTracking(true);
    EXPECT_EQ(viewer.SelectLine(0), 0);
    EXPECT_EQ(viewer.GetSelectedLine(), 2) << "an untracked run leaves the selection";
}

TEST(ViewerScript, ConvertFileScramblesWhatTheScriptArchiveHolds)
{
    TempFolder dir;
    const std::string plain = "0,1,決定\r\n";
    const auto archive = tools::BuildArchive({{"table.txt", std::vector<std::uint8_t>(plain.begin(), plain.end())}},
                                             {true, kDataArchiveKey});
    ASSERT_TRUE(archive);
    ASSERT_TRUE(tools::WriteFileBytes(dir.Path() + "/msg.arc", *archive));
    CFileAccess files;
    // An empty sink takes the reports of CFileAccess, so the failing lookup further down stays
    // quiet.
    files.SetReportSink([](std::string_view, std::string_view) {});
    ASSERT_EQ(files.OpenArchive(kArchiveScript, dir.Path() + "/msg.arc", kDataArchiveKey), 1);
    CViewerScript viewer(files);

    const std::string out = dir.Path() + "/table.lib";
    // The source name is looked up in the archive opened as kArchiveScript, while the output is a
    // plain path on disk.
    ASSERT_EQ(viewer.ConvertFile("table.txt", out, kLibKey), 1);
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), plain.size());
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), plain);
    // Works in place and takes no key, so getting the plain text back also proves that kLibKey
    // matches the scrambling the game undoes. The length is the same both ways.
    DescrambleIfLib("table.lib", bytes.data(), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain) << "the game's descrambler undoes it";

    // A source that can't be found must fail before the output is created. The last case has a
    // good source but a folder that doesn't exist.
    EXPECT_EQ(viewer.ConvertFile("absent.txt", dir.Path() + "/absent.lib", kLibKey), 0);
    EXPECT_FALSE(fs::exists(dir.Path() + "/absent.lib"));
    EXPECT_EQ(viewer.ConvertFile("table.txt", dir.Path() + "/no/such/folder.lib", kLibKey), 0);
}

TEST(ViewerSurf, TheHundredAndFirstRegistrationIsRefused)
{
    CViewerSurf viewer;
    // The pointers are made-up, distinct addresses that serve as values to compare; nothing in
    // this test may follow them.
    for (std::size_t i = 0; i < CViewerSurf::kMaxObjects; ++i)
        ASSERT_EQ(viewer.AddObject(reinterpret_cast<CObjectSurface*>(0x1000 + i)), 1);
    EXPECT_EQ(viewer.AddObject(reinterpret_cast<CObjectSurface*>(0x9999)), 0);
    EXPECT_EQ(viewer.GetObjectCount(), CViewerSurf::kMaxObjects);
    // With 100 entries the last index is 99. Reading one past it gives null, which also shows that
    // the refused 0x9999 was not stored.
    EXPECT_EQ(viewer.GetObject(99), reinterpret_cast<CObjectSurface*>(0x1000 + 99));
    EXPECT_EQ(viewer.GetObject(100), nullptr);

    for (std::size_t i = 0; i < CViewerSurf::kMaxSurfaces; ++i)
        ASSERT_EQ(viewer.AddSurface(reinterpret_cast<CDirectDrawSurface*>(0x2000 + i), "bg" + std::to_string(i)), 1);
    EXPECT_EQ(viewer.AddSurface(nullptr, "extra"), 0);
    EXPECT_EQ(viewer.GetSurfaceCount(), CViewerSurf::kMaxSurfaces);
    EXPECT_EQ(viewer.GetSurfaceName(99), "bg99");

    viewer.ClearObjects();
    viewer.ClearSurfaces();
    EXPECT_EQ(viewer.GetObjectCount(), 0u);
    EXPECT_EQ(viewer.GetSurfaceCount(), 0u);
    // Null is accepted as an entry, so the result depends on free room alone.
    EXPECT_EQ(viewer.AddObject(nullptr), 1) << "room again after clearing";
}

TEST(Viewers, WithoutWindowsTheyShowNothingAndKeepNoRows)
{
    CViewerSurf surf;
    CViewerSound sound;
    CViewerNumList numbers;
    // Asking to be shown is harmless without a window: the request is dropped and the visible
    // state stays 0.
    surf.Show(1);
    sound.Show(1);
    EXPECT_EQ(surf.IsVisible(), 0);
    EXPECT_EQ(sound.IsVisible(), 0);
    EXPECT_EQ(numbers.AddRow(), 0);
    // The qualified call reads the name kept by the CTask base, the one a task list shows.
    EXPECT_EQ(numbers.CTask::GetName(), "CViewerNumList::【変数ビュア】");
    EXPECT_EQ(sound.CTask::GetName(), "CViewerSound::【サウンドビュア】");
    EXPECT_FALSE(surf.IsLinked()) << "never started";
    EXPECT_EQ(sound.TestPlay("bgm01.ogg"), 0) << "a channel without a sound manager loads nothing";
    // Stopping succeeds even though the test play before it failed and nothing is playing.
    EXPECT_EQ(sound.StopTest(), 1);
}

// A task with nothing but a name, enough to appear in the list.
class NamedTask : public CTask {
public:
    explicit NamedTask(const char* name) { SetName(name); }
};

TEST(ViewerTask, RefreshListsTheTasksInRunOrder)
{
    CTaskManager tasks;
    NamedTask draw("CDraw::【描画】");
    NamedTask main("CGameMain::【メイン】");
    // The larger number is added first on purpose: the expected list has 80000000 ahead of
    // FFFFFFFE, so the order must come from the numbers and not from the order of adding.
    ASSERT_EQ(tasks.AddTask(&draw, 0xFFFFFFFEu), 0u);
    ASSERT_EQ(tasks.AddTask(&main, 0x80000000u), 0u);
    CFileAccess files;
    CViewerTask viewer(tasks, files);
    viewer.Refresh();
    // The heading takes the first row; the rows after it show the number as eight uppercase hex
    // digits, then the name.
    const std::vector<std::string> expected = {"【タスクリスト】", "80000000 CGameMain::【メイン】", "FFFFFFFE CDraw::【描画】"};
    EXPECT_EQ(viewer.GetTaskLines(), expected);
    EXPECT_EQ(viewer.GetModeText(), "実行形式：アーカイブ");
    // The tasks were declared after the manager and are destroyed before it, so they are taken out
    // while they still exist.
    tasks.RemoveAll();
}

} // namespace

// Clipboard, open-file dialog and the grey filter, through the desktop
// pieces the game uses: SDL's clipboard (dummy video keeps the text) and a
// dialog program of our own that records how it was started.
#include "game/runtime/data/DesktopUtil.h"

#include "engine/graphics/CDirectDrawSurface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// SDL's clipboard belongs to the video subsystem, so each test starts it and shuts it down again.
// SDL counts these starts, and the balanced stop is what lets ClipboardWithoutVideo find video off
// in the same process.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

std::string ClipboardNow()
{
    // SDL hands over an allocated copy that the caller must release with SDL_free, so the text is
    // copied into r first. A null answer counts as empty text.
    char* text = SDL_GetClipboardText();
    std::string r = text ? text : "";
    SDL_free(text);
    return r;
}

TEST_F(Clipboard, TakesAtMostTheFirst1024Bytes)
{
    std::string text(2000, 'a');
    // Byte 1024 of the text is 'z' and byte 1025 is 'y', so a limit that is off by one in either
    // direction changes the result.
    text[1023] = 'z';
    text[1024] = 'y';
    EXPECT_EQ(SetClipboardText(nullptr, text), 0);
    EXPECT_EQ(ClipboardNow(), text.substr(0, 1024));

    // The text arrives as UTF-8, and a pair straddling the limit goes whole.
    std::string kana(1023, 'b');
    // The text is now 1025 bytes: the lead byte 83 is the 1024th and its trail byte falls outside.
    // Half a pair has no UTF-8 form, so 1023 bytes are expected, not 1024.
    kana += "\x83\x5C";
    EXPECT_EQ(SetClipboardText(nullptr, kana), 0);
    EXPECT_EQ(ClipboardNow(), std::string(1023, 'b'));
    EXPECT_EQ(SetClipboardText(nullptr, "\x8C\x88\x92\xE8"), 0);
    EXPECT_EQ(ClipboardNow(), std::string(reinterpret_cast<const char*>(u8"決定")));
}

TEST(ClipboardWithoutVideo, IsBusy)
{
    // If video were still running here, the call below could succeed and the busy answer would go
    // untested.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SetClipboardText(nullptr, "text"), -2);
}

// A dialog program that writes its arguments, one a line, next to itself
// and answers with the path in `answer` (or fails when there is none).
class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        m_dir = fs::temp_directory_path() / ("moriha2-dialog-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_program = m_dir / "dialog";
        // The stream is a temporary, so the script is flushed and closed when this statement ends.
        // A program file still open for writing cannot be started on Linux.
        std::ofstream(m_program) << "#!/bin/sh\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                                    "[ -f \"$(dirname \"$0\")/answer\" ] || exit 1\n"
                                    "cat \"$(dirname \"$0\")/answer\"\n";
        // A newly written file has no execute permission, and without it the dialog could not be
        // started.
        fs::permissions(m_program, fs::perms::owner_all);
        ::setenv("MORIHA2_FILE_DIALOG", m_program.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("MORIHA2_FILE_DIALOG");
        fs::remove_all(m_dir);
    }
    void Answer(const std::string& utf8) { std::ofstream(m_dir / "answer") << utf8 << "\n"; }
    std::string Args()
    {
        std::ifstream in(m_dir / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    fs::path m_program;
};

TEST_F(FileDialog, ChosenPathComesBackAsCp932WithTheDefaultExtension)
{
    // ソ becomes 83 5C in CP932, and its trail byte equals a backslash. The name has no dot, so the
    // default extension is expected after the complete pair.
    Answer(reinterpret_cast<const char*>(u8"/tmp/シナリオ/ソ"));
    std::string path;
    // Descriptions and patterns alternate, each ended by a NUL; the literal's own terminator
    // supplies the second NUL that closes the list.
    const char filter[] = "Script (*.txt)\0*.txt;*.csv\0All\0*.*\0";
    EXPECT_EQ(ShowOpenFileDialog(nullptr, path, filter, "\x8C\x88\x92\xE8", "txt", "script"), 1);
    EXPECT_EQ(path, "/tmp/\x83\x56\x83\x69\x83\x8A\x83\x49/\x83\x5C.txt");

    const std::string cwd = fs::current_path().string();
    // The relative folder "script" is expected as an absolute path with a trailing slash, which
    // tells the program it is a folder to start in. Each filter pair becomes one argument, with
    // the semicolon between patterns turned into a space.
    const std::string expected = std::string("--file-selection\n--title=") +
                                 reinterpret_cast<const char*>(u8"決定") + "\n--filename=" + cwd +
                                 "/script/\n--file-filter=Script (*.txt) | *.txt *.csv\n--file-filter=All | *.*\n";
    EXPECT_EQ(Args(), expected);
}

TEST_F(FileDialog, NameWithExtensionIsKept)
{
    // The default extension is txt, yet .csv must stay: the default is for names without an
    // extension, not a replacement.
    Answer("/tmp/a.csv");
    std::string path;
    EXPECT_EQ(ShowOpenFileDialog(nullptr, path, nullptr, "", "txt", ""), 1);
    EXPECT_EQ(path, "/tmp/a.csv");
}

TEST_F(FileDialog, CancelOrNoProgramChoosesNothing)
{
    // No answer file exists yet, so the script exits with 1, as a cancelled dialog does. The
    // second call below points at a program that does not exist; both must leave path alone.
    std::string path = "unchanged";
    EXPECT_EQ(ShowOpenFileDialog(nullptr, path, nullptr, "t", "txt", ""), 0);
    ::setenv("MORIHA2_FILE_DIALOG", (m_dir / "missing").c_str(), 1);
    EXPECT_EQ(ShowOpenFileDialog(nullptr, path, nullptr, "t", "txt", ""), 0);
    EXPECT_EQ(path, "unchanged");
}

TEST(SurfaceMonoTone, GreysSurfacesWithAFormatOnly)
{
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(4, 2, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    // The three channels average to (30 + 60 + 120) / 3 = 70, the value expected in each colour
    // byte below.
    surface.FillRect(0, 0, 4, 2, 30, 60, 120);
    EXPECT_EQ(SurfaceMonoTone(&surface), 1);
    const std::uint8_t* p = surface.Lock();
    surface.Unlock();
    EXPECT_EQ(p[0], 70);
    EXPECT_EQ(p[1], 70);
    EXPECT_EQ(p[2], 70);

    // Create was not called on this one, so it has no pixel format to work with; it is refused
    // with 0, just like a null pointer.
    CDirectDrawSurface dib;
    EXPECT_EQ(SurfaceMonoTone(&dib), 0);
    EXPECT_EQ(SurfaceMonoTone(nullptr), 0);
}

} // namespace

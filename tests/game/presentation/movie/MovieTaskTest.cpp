/*
 * Runs a movie task frame by frame against temporary files, a memory surface and a clock that
 * moves only when told to. A test writes an encoded movie into the scratch folder, calls Play,
 * then steps frames: the task host runs the movie, which copies due pictures to the back surface,
 * and the clock advances afterwards. The tests read back surface pixels, the dirty rectangle,
 * caught message boxes, window message results and the finished and ended flags. Because time is
 * simulated, the picture due in a frame follows from the steps taken so far, not from the speed of
 * the machine.
 */
#include "game/presentation/movie/CMovieDxShow.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/display/PixelFormat.h"
#include "platform/movie/MovieClock.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/win/WinMessages.h"
#include "tests/platform/movie/MovieFixture.h"
#include "tools/movie/MovieDisguiser.h"
#include "tools/picture/BmpWriter.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using TestHost = testsupport::TestTaskHost;

// Builds the small 24-bit picture that disguised movies hide behind. The middle colour component
// runs from 0 to 240 (15 * 16), so it fits a byte without wrapping.
Bytes Cover()
{
    tools::Picture picture(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            picture.SetPixel(x, y, 10, static_cast<std::uint8_t>(x * 16), 200);
    return tools::EncodeBmp(picture, tools::BmpKind::Rgb24);
}

// A file that can't be opened gives an empty vector, because the failed stream's iterator equals
// the end iterator at once.
Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The assertion needs a function returning void. When it fails it leaves only this helper: the
// test is marked as failed but carries on.
void WriteFile(const fs::path& path, const Bytes& bytes) { ASSERT_TRUE(tools::WriteBytes(path.string(), bytes)); }

// Gives each test its own installation folder, screen, clock and movie, so no flag or file carries
// over from one test to the next.
class MovieTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/moriha2-movie-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir / "movie");
        // The install path ends in a backslash because script names such as "movie\op.mpg" are
        // appended to it; the GetPath checks expect exactly that joined form.
        files.SetInstallPath(dir.string() + "\\");
        ASSERT_EQ(back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888), 0);
        // The fill gives untouched pixels the known value 0x010203. The dirty rectangle is then
        // cleared so that whatever a test finds in it was marked after the set-up.
        back.Fill(1, 2, 3);
        back.ClearDirtyRect();
        movie.SetFileAccess(&files);
        movie.SetBackSurface(&back);
        // The lambda reads the field at each call, so a test opens or closes the dialog in
        // mid-movie by assigning to it.
        movie.SetDialogQuery([this] { return dialog; });
        movie.GetStream().SetClock(&clock);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs one game frame: both task passes, then the purge of receivers that asked to leave. The
    // clock moves last, so the first frame after Play still sees the starting time. The default
    // step of 40 ms is one picture at 25 per second.
    void Frame(int stepMs = 40)
    {
        host.tasks.BeginFrame();
        host.tasks.Run(0);
        host.tasks.Run(1);
        host.tasks.EndFrame();
        host.receivers.Purge();
        clock.AdvanceMs(stepMs);
    }
    // Frames until the movie finishes; how many it took (limit + 1 if never).
    int PlayOut(int limit = 200)
    {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (movie.GetEnded())
                return i;
        }
        return limit + 1;
    }
    bool Listed() { return host.tasks.Contains(&movie) != 0; }
    // A receiver that has asked for its removal counts as gone, even while it is still linked in
    // the list.
    bool Listening() { return movie.GetList() != nullptr && !movie.GetRemoveRequest(); }
    // The result tells whether the message was taken: 1 when the movie used it to skip, 0 when it
    // is left for others.
    LRESULT Send(UINT msg, WPARAM wParam = 0) { return host.receivers.Dispatch(nullptr, msg, wParam, 0); }
    // Reads one pixel as 0xRRGGBB. Rows are a pitch apart and pixels four bytes; the mask drops
    // the unused top byte, so the set-up's fill reads as 0x010203.
    std::uint32_t BackPixel(int x, int y)
    {
        const std::uint8_t* p = back.Lock();
        std::uint32_t v = platform::PixelTraits<platform::kPixelFormat8888>::Load(p + y * back.GetPitch() + x * 4);
        back.Unlock();
        return v & 0xFFFFFF;
    }

    fs::path dir;
    TestHost host;
    CFileAccess files;
    CDirectDrawSurface back;
    platform::FakeMovieClock clock;
    // Nonzero stands for an open yes/no dialog, which blocks skipping.
    int dialog = 0;
    // Title and text of each box, in the order shown. Tests that call Play repeatedly clear it
    // first so that a count of one belongs to the latest call.
    std::vector<std::pair<std::string, std::string>> boxes;
    // Catches the boxes for as long as the fixture lives; it writes to the vector above and so has
    // to be declared after it.
    platform::ScopedMessageBoxSink sink{[this](const std::string& title, const std::string& text) {
        boxes.emplace_back(title, text);
    }};
    // Declared last and therefore destroyed first, while the host, files, surface and clock it was
    // given pointers to still exist.
    CMovieDxShow movie;
};

// Expected when a file is missing, its name is rejected, or a disguised file can't be restored.
const std::pair<std::string, std::string> kNotFound{"ERROR", "ムービーファイルが見当たりません。"};
// Expected when the file was found but can't be set up for playing.
const std::pair<std::string, std::string> kInitError{"ERROR.DxShow", "ムービー再生で初期化エラーが発生しました。"};

TEST_F(MovieTaskTest, PlaysToTheScreenAndFinishesAtTheEndOfTheStream)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 1, nullptr));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(movie.GetFinished(), 0);
    EXPECT_EQ(movie.GetEnded(), 0);
    EXPECT_TRUE(Listed());
    EXPECT_TRUE(Listening());
    // Runs at time 0, so the first picture is due.
    Frame();
    // The frame's own 160 x 120 were copied and marked; the rest of the
    // screen keeps what it had.
    RECT dirty{};
    back.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty.right, 160);
    EXPECT_EQ(dirty.bottom, 120);
    const auto c = tools::kBlockColours[1];
    // (120, 26) lies in the top right quarter of the 160 x 120 picture, well away from the block
    // edges. Lossy coding shifts the colours slightly, hence the tolerance of 2.
    const std::uint32_t px = BackPixel(120, 26);
    EXPECT_NEAR(int((px >> 16) & 0xFF), c.r, 2);
    EXPECT_NEAR(int((px >> 8) & 0xFF), c.g, 2);
    EXPECT_NEAR(int(px & 0xFF), c.b, 2);
    // These two are the first pixels beyond the right and the bottom edge, so a copy that is one
    // column or row too large shows up here.
    EXPECT_EQ(BackPixel(160, 0), 0x010203u);
    EXPECT_EQ(BackPixel(0, 120), 0x010203u);
    // 25 frames of 40 ms, every one shown: the container's estimate of the
    // duration is lower, and does not cut the movie.
    int frames = 1;
    // The count starts at 1 for the frame already run. The limit of 200 keeps a movie that never
    // ends from hanging the test.
    while (!movie.GetEnded() && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(movie.GetEnded(), 1);
    EXPECT_EQ(movie.GetFinished(), 1);
    EXPECT_GE(frames, 25);
    // By the time the ended flag is set, the movie has left the task list, stopped receiving
    // messages and closed its stream.
    EXPECT_FALSE(Listed());
    EXPECT_FALSE(Listening());
    EXPECT_EQ(movie.GetStream().IsOpen(), 0);
}

// A picture goes to the screen when it is new, and again when something
// drew over it in this frame; otherwise the screen is left as presented.
TEST_F(MovieTaskTest, ScreenGetsNewPicturesAndRepairsOverdrawing)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 1, nullptr));
    // Shows the first picture at time 0 and keeps a pixel of it as the reference. Steps of 10 ms
    // leave several frames before the second picture falls due at 40 ms.
    const std::uint32_t frameColour = [&] {
        Frame(10);
        return BackPixel(5, 5);
    }();
    EXPECT_TRUE(back.IsDirty());
    // Presented: the dirty rectangle is gone. Someone draws this frame.
    back.ClearDirtyRect();
    // The rectangle covers (5, 5) and marks the surface as drawn on, which is what makes the movie
    // copy a picture it has already shown.
    back.FillRect(0, 0, 10, 10, 255, 0, 255);
    Frame(10);
    EXPECT_EQ(BackPixel(5, 5), frameColour);
    RECT dirty{};
    back.GetDirtyRect(&dirty);
    // The repair copies the whole picture and not just the 10 x 10 that was overdrawn, so the
    // dirty area reaches 160 again.
    EXPECT_EQ(dirty.right, 160);
    // Nothing new and nothing drawn: the movie leaves the screen alone.
    back.ClearDirtyRect();
    // Changes the pixel through the raw pointer, which leaves the dirty rectangle empty. The movie
    // can't notice this change, so the altered pixel proves that nothing was copied.
    std::uint8_t* p = back.Lock();
    p[5 * back.GetPitch() + 5 * 4] ^= 0xFF;
    back.Unlock();
    const std::uint32_t marked = BackPixel(5, 5);
    Frame(10);
    EXPECT_EQ(BackPixel(5, 5), marked);
    EXPECT_FALSE(back.IsDirty());
    // The next picture (at 40 ms) replaces everything.
    clock.Set(400'000);
    // The clock counts in units of 100 ns, so 400,000 is 40 ms. The three 10 ms steps before it
    // had only reached 30 ms.
    Frame(10);
    EXPECT_NE(BackPixel(5, 5), marked);
    EXPECT_NEAR(int(BackPixel(5, 5) & 0xFF), int(frameColour & 0xFF), 2);
    EXPECT_TRUE(back.IsDirty());
    PlayOut();
}

// A stall (the clock far ahead of the decoded pictures) does not end the
// movie: the pictures catch up over the next frames.
TEST_F(MovieTaskTest, ClockJumpsDoNotEndTheMovie)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 1, nullptr));
    // The first picture is shown at time 0, and only then does the clock jump to 800 ms. The two
    // frames that follow don't move it any further.
    Frame(800);
    Frame(0);
    EXPECT_EQ(movie.GetEnded(), 0);
    Frame(0);
    EXPECT_EQ(movie.GetEnded(), 0);
    const auto& player = movie.GetStream().GetPlayer();
    // At 800 ms the pictures due are those at 0, 40, ... 800, which makes 800 / 40 + 1 = 21. A
    // late picture may be dropped instead of shown, so only the sum is fixed.
    EXPECT_EQ(player.GetShownFrames() + player.GetDroppedFrames(), 21);
    // Four of the 25 pictures are left, so a movie that has caught up ends within a few frames.
    EXPECT_LE(PlayOut(), 10);
}

// The movie itself is playable, so the refusal comes from movie.ini being there; its content is a
// single meaningless byte. The finished flag is set all the same, which lets code waiting for the
// movie go on, and no box appears.
TEST_F(MovieTaskTest, MovieIniStopsEveryMovieAndTouchesNothing)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    WriteFile(dir / "movie.ini", Bytes{'x'});
    EXPECT_FALSE(movie.Play("movie\\op.mpg", 1, nullptr));
    EXPECT_EQ(movie.GetFinished(), 1);
    EXPECT_FALSE(Listed());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(movie.GetStream().IsOpen(), 0);
}

TEST_F(MovieTaskTest, MissingAndUnplayableFilesShowTheirBoxes)
{
    // One byte repeated 5000 times: the file exists but holds no movie, which separates the two
    // kinds of box.
    WriteFile(dir / "movie" / "bad.mpg", Bytes(5000, 0x47));
    WriteFile(dir / "movie" / "ok.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    struct Case {
        const char* path;
        std::pair<std::string, std::string> box;
    } cases[] = {
        {"movie\\none.mpg", kNotFound},
        {"movie\\bad.mpg", kInitError},
        // Names from scripts stay inside the installation.
        {"..\\movie\\ok.mpg", kNotFound},
        {"\\movie\\ok.mpg", kNotFound},
    };
    // The first round runs with the finished flag still 0. Playing ok.mpg to its end sets it to 1,
    // and the second round checks that failures keep that value too.
    for (int finished : {0, 1}) {
        for (const auto& c : cases) {
            boxes.clear();
            EXPECT_FALSE(movie.Play(c.path, 1, nullptr)) << c.path;
            ASSERT_EQ(boxes.size(), 1u) << c.path;
            EXPECT_EQ(boxes[0], c.box) << c.path;
            // A failed Play leaves the finished flag as it was.
            EXPECT_EQ(movie.GetFinished(), finished) << c.path;
            EXPECT_FALSE(Listed());
        }
        // The clock has to go back to 0 before each Play, or the new movie would start with the
        // time left over from the last one.
        clock.Set(0);
        ASSERT_TRUE(movie.Play("movie\\ok.mpg", 1, nullptr));
        EXPECT_GT(PlayOut(), 20);
    }
}

TEST_F(MovieTaskTest, DisguisedMoviePlaysFromMemoryAndTheFileStaysAsShipped)
{
    // Puts the movie behind the cover picture, so the file on disk begins like a bitmap.
    const Bytes disguised = tools::DisguiseMovie(movietest::Movie(movietest::SmallRecipe(false)), Cover(), nullptr);
    ASSERT_FALSE(disguised.empty());
    const fs::path file = dir / "movie" / "op.bmp";
    WriteFile(file, disguised);
    const auto before = fs::last_write_time(file);
    ASSERT_TRUE(movie.Play("movie\\op.bmp", 1, nullptr));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(movie.IsConcealed(), 1);
    // The path is reported with the .mpg extension although no such file is ever written; the
    // check after the first frame confirms that.
    EXPECT_EQ(movie.GetPath(), dir.string() + "\\movie\\op.mpg");
    Frame();
    EXPECT_FALSE(fs::exists(dir / "movie" / "op.mpg"));
    const auto c = tools::kBlockColours[2];
    // (40, 78) lies in the bottom left quarter, whose colour has index 2.
    const std::uint32_t px = BackPixel(40, 78);
    EXPECT_NEAR(int((px >> 16) & 0xFF), c.r, 2);
    EXPECT_NEAR(int(px & 0xFF), c.b, 2);
    EXPECT_LE(PlayOut(), 30);
    EXPECT_EQ(movie.GetFinished(), 1);
    EXPECT_EQ(ReadFile(file), disguised);
    EXPECT_EQ(fs::last_write_time(file), before);
    // The folder still holds one entry, so playing left no temporary copy behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "movie"), fs::directory_iterator()), 1);
}

// The extension is compared with its case. Both outcomes of Play are accepted, as long as the file
// isn't treated as concealed and no restored copy appears.
TEST_F(MovieTaskTest, OnlyALowerCaseBmpExtensionMeansDisguised)
{
    const Bytes disguised = tools::DisguiseMovie(movietest::Movie(movietest::SmallRecipe(false)), Cover(), nullptr);
    WriteFile(dir / "movie" / "op.BMP", disguised);
    // Taken as a movie as it stands: the demuxer finds what it can behind
    // the cover's bytes (or gives up); nothing is restored.
    const bool played = movie.Play("movie\\op.BMP", 1, nullptr);
    EXPECT_EQ(movie.IsConcealed(), 0);
    if (played) {
        EXPECT_EQ(movie.GetPath(), dir.string() + "\\movie\\op.BMP");
        PlayOut();
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], kInitError);
    }
    EXPECT_FALSE(fs::exists(dir / "movie" / "op.mpg"));
}

TEST_F(MovieTaskTest, WrongCoversAndShortFilesAreRefused)
{
    const Bytes plain = movietest::Movie(movietest::SmallRecipe(false));
    Bytes wrongCover = tools::DisguiseMovie(plain, Cover(), nullptr);
    // Byte 2 is the low byte of the file size stored in a bitmap header, so the cover now declares
    // two bytes more than it has.
    wrongCover[2] = static_cast<std::uint8_t>(wrongCover[2] + 2);  // a cover of another size
    const Bytes cover = Cover();
    Bytes shortFile = cover;
    // A whole cover followed by only 20 bytes of movie, too few to restore from.
    shortFile.insert(shortFile.end(), plain.begin(), plain.begin() + 20);
    WriteFile(dir / "movie" / "a.bmp", wrongCover);
    WriteFile(dir / "movie" / "b.bmp", shortFile);
    // A bare movie under a .bmp name: here the cover is missing altogether.
    WriteFile(dir / "movie" / "c.bmp", plain);
    for (const char* path : {"movie\\a.bmp", "movie\\b.bmp", "movie\\c.bmp"}) {
        boxes.clear();
        EXPECT_FALSE(movie.Play(path, 1, nullptr)) << path;
        ASSERT_EQ(boxes.size(), 1u) << path;
        EXPECT_EQ(boxes[0], kNotFound) << path;
        // The box is the same as for a missing file, so the log entry is what shows that the file
        // was found and then refused while being restored.
        EXPECT_NE(EngineLog().GetLast().find("CMovieDxShow::RestoreMovieFile"), std::string::npos) << path;
    }
    EXPECT_EQ(ReadFile(dir / "movie" / "a.bmp"), wrongCover);
}

// Goes through the conditions for a skip in turn: the movie must be skippable, no dialog may be
// open, and the message must be the release of the left button or of Enter.
TEST_F(MovieTaskTest, SkipRules)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 1, nullptr));
    Frame();
    // Not skippable: clicks and Enter go on to others.
    EXPECT_EQ(Send(WM_LBUTTONUP), 0);
    EXPECT_EQ(Send(WM_KEYUP, VK_RETURN), 0);
    Frame();
    EXPECT_EQ(movie.GetFinished(), 0);
    movie.SetSkippable(1);
    // The yes/no dialog holds the movie.
    dialog = 1;
    EXPECT_EQ(Send(WM_LBUTTONUP), 0);
    // A direct call is held back by the dialog just as the messages are.
    movie.Skip();
    Frame();
    EXPECT_EQ(movie.GetFinished(), 0);
    dialog = 0;
    // Other keys and presses do nothing.
    EXPECT_EQ(Send(WM_KEYUP, 'A'), 0);
    EXPECT_EQ(Send(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Send(WM_KEYDOWN, VK_RETURN), 0);
    EXPECT_EQ(Send(WM_DISPLAYCHANGE), 0);
    Frame();
    EXPECT_EQ(movie.GetFinished(), 0);
    EXPECT_EQ(movie.GetEnded(), 0);
    // Enter's release skips: finished at once, ended in the next frame.
    EXPECT_EQ(Send(WM_KEYUP, VK_RETURN), 1);
    EXPECT_EQ(movie.GetFinished(), 1);
    EXPECT_EQ(movie.GetEnded(), 0);
    Frame();
    EXPECT_EQ(movie.GetEnded(), 1);
    EXPECT_FALSE(Listed());
    // A click skips too.
    clock.Set(0);
    // Play works again on the same object after a skip and clears the ended flag; the movie also
    // stays skippable.
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 1, nullptr));
    Frame();
    EXPECT_EQ(Send(WM_LBUTTONUP), 1);
    Frame();
    EXPECT_EQ(movie.GetEnded(), 1);
}

// With 0 as the second argument and a surface as the third, the pictures stay off the screen and
// the caller copies parts of them where it wants.
TEST_F(MovieTaskTest, TargetModeKeepsTheFrameForTheCaller)
{
    WriteFile(dir / "movie" / "op.mpg", movietest::Movie(movietest::SmallRecipe(false)));
    CDirectDrawSurface target;
    ASSERT_EQ(target.Create(32, 32, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888), 0);
    // Volumes run from -10000 to 0, so -20000 is held at the lower end. It can be set before a
    // movie is open.
    movie.SetVolume(-20000);
    EXPECT_EQ(movie.GetStream().GetVolume(), -10000);
    ASSERT_TRUE(movie.Play("movie\\op.mpg", 0, &target));
    // The target is made again at the frame's size.
    EXPECT_EQ(target.GetWidth(), 160);
    EXPECT_EQ(target.GetHeight(), 120);
    Frame();
    // Nothing went to the screen.
    EXPECT_FALSE(back.IsDirty());
    EXPECT_EQ(BackPixel(0, 0), 0x010203u);
    // The caller composes: the top right block to (0, 0) of a 565 surface.
    CDirectDrawSurface mine;
    ASSERT_EQ(mine.Create(64, 64, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat565), 0);
    // Copies 20 x 20 pixels starting at (110, 16) of the picture.
    EXPECT_EQ(movie.BlitToSurface(&mine, 0, 0, 20, 20, 110, 16), 1);
    const std::uint8_t* p = mine.Lock();
    // A 565 pixel takes two bytes, so an offset of 20 bytes is column 10. Pixel (10, 10) of the
    // copy comes from (110 + 10, 16 + 10) = (120, 26) of the picture.
    const std::uint32_t v = platform::PixelTraits<platform::kPixelFormat565>::Load(p + 10 * mine.GetPitch() + 20);
    mine.Unlock();
    // Green has only six bits here, or steps of about 4 in 255, so the tolerance is wider than for
    // 8888.
    EXPECT_NEAR(int(platform::PixelTraits<platform::kPixelFormat565>::Green(v)), tools::kBlockColours[1].g, 6);
    // A surface that was never created and a null pointer are both answered with 0.
    CDirectDrawSurface empty;
    EXPECT_EQ(movie.BlitToSurface(&empty, 0, 0, 20, 20, 0, 0), 0);
    EXPECT_EQ(movie.BlitToSurface(nullptr, 0, 0, 20, 20, 0, 0), 0);
    PlayOut();
    EXPECT_EQ(movie.GetFinished(), 1);
}

TEST_F(MovieTaskTest, LargeFramesAreCutToTheScreen)
{
    tools::MovieRecipe recipe;
    // 832 x 624 is 32 columns and 24 rows more than the screen. The copy has to be clipped, or it
    // would write beyond the surface.
    recipe.width = 832;
    recipe.height = 624;
    recipe.frames = 2;
    recipe.audio = false;
    WriteFile(dir / "movie" / "big.mpg", movietest::Movie(recipe));
    ASSERT_TRUE(movie.Play("movie\\big.mpg", 1, nullptr));
    Frame();
    RECT dirty{};
    back.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty.right, 800);
    EXPECT_EQ(dirty.bottom, 600);
    PlayOut();
}

// Eight damaged inputs: two cut short and six with altered bytes. Play may refuse one with the
// initialisation box, but once it accepts, the movie has to end by itself.
TEST_F(MovieTaskTest, DamagedAndTruncatedMoviesEndWithoutHanging)
{
    const Bytes& good = movietest::Movie(movietest::SmallRecipe(true));
    std::vector<Bytes> inputs;
    inputs.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3));
    inputs.emplace_back(good.begin(), good.begin() + 3000);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Bytes bytes = good;
        // Positions and values follow from the seed alone, so each run damages the same bytes. The
        // value runs from 37 (seed 1, i 0) to 6 * 37 + 29 = 251, so it is never 0 and every step
        // changes its byte.
        for (unsigned i = 0; i < 30; ++i)
            bytes[(seed * 7919u + i * 104729u) % bytes.size()] ^= static_cast<std::uint8_t>(seed * 37 + i);
        inputs.push_back(std::move(bytes));
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        WriteFile(dir / "movie" / "d.mpg", inputs[i]);
        boxes.clear();
        clock.Set(0);
        if (!movie.Play("movie\\d.mpg", 1, nullptr)) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], kInitError);
            continue;
        }
        // PlayOut returns 201 for a movie that never ends, which fails here and names the input.
        EXPECT_LE(PlayOut(), 200) << "input " << i;
        EXPECT_EQ(movie.GetFinished(), 1);
    }
}

}  // namespace

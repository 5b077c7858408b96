// The sample game's two movies, plain and disguised, play through to their
// ends from the built installation folder.
#include "game/presentation/movie/CMovieDxShow.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/movie/MovieClock.h"
#include "platform/msgbox/MessageBox.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using TestHost = testsupport::TestTaskHost;

// Reads the whole file as bytes, so that the disguised movie can be compared before and after
// playing.
std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays both movies through one task object, so the second Play also shows that the first left
// nothing behind that gets in its way.
TEST(SampleMovieTest, PlainAndDisguisedMoviesPlayToTheirEnds)
{
    TestHost host;
    CFileAccess files;
    files.SetInstallPath(std::string(MORIHA2_SAMPLE_DIR) + "\\");
    CDirectDrawSurface back;
    // A 16-bit screen, so the decoded pictures have to be converted to 565 as they are copied.
    ASSERT_EQ(back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat565), 0);
    int boxes = 0;
    // Boxes are only counted: a correct run shows none, and their texts don't matter here.
    platform::ScopedMessageBoxSink sink([&](const std::string&, const std::string&) { ++boxes; });
    platform::FakeMovieClock clock;
    CMovieDxShow movie;
    movie.SetFileAccess(&files);
    movie.SetBackSurface(&back);
    movie.GetStream().SetClock(&clock);
    const std::string disguised = std::string(MORIHA2_SAMPLE_DIR) + "/movie/ed.bmp";
    const auto before = ReadFile(disguised);
    for (const char* name : {"movie\\op.mpg", "movie\\ed.bmp"}) {
        clock.Set(0);
        ASSERT_TRUE(movie.Play(name, 1, nullptr)) << name;
        EXPECT_EQ(movie.GetStream().GetWidth(), 320);
        int frames = 0;
        // 400 frames of 33 ms allow 13.2 seconds of movie time; a movie that runs longer fails the
        // finished check instead of hanging the test.
        while (!movie.GetEnded() && frames < 400) {
            host.tasks.BeginFrame();
            host.tasks.Run(0);
            host.tasks.Run(1);
            host.tasks.EndFrame();
            clock.AdvanceMs(33);
            ++frames;
        }
        EXPECT_EQ(movie.GetFinished(), 1) << name;
        // More than 50 frames means over 1.6 seconds of playing, which rules out a movie that ends
        // as soon as it starts.
        EXPECT_GT(frames, 50) << name;
        EXPECT_EQ(movie.GetStream().GetPlayer().GetShownFrames(), 0);  // released at the end
    }
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(ReadFile(disguised), before);
    // The disguised movie must not leave a restored copy in the installation folder.
    EXPECT_FALSE(std::filesystem::exists(std::string(MORIHA2_SAMPLE_DIR) + "/movie/ed.mpg"));
}

}  // namespace

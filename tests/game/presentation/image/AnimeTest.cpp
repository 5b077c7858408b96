/*
 * Checks how animation files are loaded, stepped and drawn. Load fills a record from the file and
 * puts its picture into a surface supplied by the caller; Step advances the record's tick and
 * frame, and Draw does so too when its last argument is 1. The fixture writes one good file, one
 * with a single frame and several damaged ones into an archive. Play state lives in the record, so
 * the tests watch its frame and tick directly.
 */
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CObjectSurface.h"
#include "tests/game/presentation/image/ImageFixture.h"
#include "tools/anime/AnimeWriter.h"

#include <gtest/gtest.h>

namespace {

using imagetest::Archives;

// Frames 0-2 of non-zero width with durations 2, 0, 5; frames 3-39 empty.
std::vector<tools::AnimeFrame> ThreeFrames()
{
    return {{0, 0, 4, 4, 2}, {4, 0, 4, 4, 0}, {8, 0, 4, 4, 5}};
}

class AnimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twelve pixels wide, which is just enough for the three 4 by 4 frames side by side.
        m_archives.AddPicture("eyes.bmp", imagetest::Ramp(12, 4, true), tools::BmpKind::Rgb24Alpha);
        m_archives.AddData("blink.ani", tools::EncodeAnime(ThreeFrames(), "eyes.bmp"));
        m_archives.AddData("one.ani", tools::EncodeAnime({{0, 0, 4, 4, 1}}, "eyes.bmp"));
        m_archives.AddData("nopicture.ani", tools::EncodeAnime(ThreeFrames(), "absent.bmp"));
        std::vector<std::uint8_t> shortFile = tools::EncodeAnime(ThreeFrames(), "eyes.bmp");
        // Sixty bytes are enough for frame 1's source x but end before frame 2's width, which the
        // failure test relies on.
        shortFile.resize(60);
        m_archives.AddData("short.ani", shortFile);
        // The picture name is longer than its field, so the field holds no terminating zero.
        m_archives.AddData("unterminated.ani", tools::EncodeAnime(ThreeFrames(), std::string(300, 'e')));
        m_archives.Open();
        ASSERT_EQ(m_target.Create(32, 32, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    }

    // Notes the frame before each Draw, because the step flag may move the record on during the
    // call.
    std::vector<int> Frames(AnimeRecord& record, int draws)
    {
        std::vector<int> seen;
        for (int i = 0; i < draws; ++i) {
            seen.push_back(record.frame);
            EXPECT_EQ(m_anime.Draw(record, &m_target, 0, 0, 1), 1);
        }
        return seen;
    }

    Archives m_archives;
    CAnimeManager m_anime{m_archives.Files()};
    // Draw is not given the picture, so the surface passed to Load has to stay alive while the
    // record is drawn. The same surface goes to Release.
    CDirectDrawSurface m_picture;
    CDirectDrawSurface m_target;
};

TEST_F(AnimeTest, EachFrameIsShownItsDurationPlusOneTimes)
{
    AnimeRecord record;
    ASSERT_EQ(m_anime.Load(record, &m_picture, "blink.ani"), 1);
    ASSERT_EQ(record.loaded, 1);
    // Durations 2, 0 and 5 give 3 + 1 + 6 = 10 draws. Frame 3 has no width, so the eleventh draw
    // starts again at frame 0.
    EXPECT_EQ(Frames(record, 12), (std::vector<int>{0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 0, 0}));

    AnimeRecord single;
    ASSERT_EQ(m_anime.Load(single, &m_picture, "one.ani"), 1);
    EXPECT_EQ(Frames(single, 6), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "frames 1-39 empty: back to frame 0";
    EXPECT_EQ(single.tick, 0) << "frame 0 of duration 1: the tick runs 1, 0, 1, 0";
}

TEST_F(AnimeTest, DrawingWithoutTheStepFlagKeepsTheFrame)
{
    AnimeRecord record;
    m_anime.Load(record, &m_picture, "blink.ani");
    // Frame 0 has duration 2, so it takes three steps to reach frame 1, with the tick back at 0.
    m_anime.Step(record);
    m_anime.Step(record);
    m_anime.Step(record);
    ASSERT_EQ(record.frame, 1);
    for (int i = 0; i < 5; ++i)
        m_anime.Draw(record, &m_target, 0, 0, 0);
    EXPECT_EQ(record.frame, 1);
    EXPECT_EQ(record.tick, 0);
    m_anime.Reset(record);
    EXPECT_EQ(record.frame, 0);
}

TEST_F(AnimeTest, DrawsTheFrameRectangleByThePicturesAlpha)
{
    AnimeRecord record;
    m_anime.Load(record, &m_picture, "blink.ani");
    m_anime.Step(record);
    m_anime.Step(record);
    m_anime.Step(record); // frame 1: (4, 0, 4, 4)
    CDirectDrawSurface expected;
    ASSERT_EQ(expected.Create(32, 32, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    // The expected image is blitted straight from source x 4, where frame 1 begins. Comparing the
    // whole surface also catches pixels changed outside the rectangle.
    expected.Blt(10, 20, 4, 4, &m_picture, 4, 0, 2);
    EXPECT_EQ(m_anime.Draw(record, &m_target, 10, 20, 0), 1);
    const std::uint8_t* got = m_target.Lock();
    const std::uint8_t* want = expected.Lock();
    EXPECT_TRUE(std::equal(got, got + 32 * m_target.GetPitch(), want));
    m_target.Unlock();
    expected.Unlock();
    // A frame far outside the target is clipped away.
    EXPECT_EQ(m_anime.Draw(record, &m_target, 5000, -5000, 0), 1);
}

TEST_F(AnimeTest, LoadFailures)
{
    AnimeRecord record;
    EXPECT_EQ(m_anime.Load(record, &m_picture, "absent.ani"), 0);
    EXPECT_EQ(record.loaded, 0);

    EXPECT_EQ(m_anime.Load(record, &m_picture, "nopicture.ani"), 1) << "a missing picture is no failure";
    // Load's result and the loaded flag say different things: 1 means that the file was read,
    // while the flag also needs the picture. Draw goes by the flag and returns 0 here.
    EXPECT_EQ(record.loaded, 0);
    EXPECT_EQ(m_anime.Draw(record, &m_target, 0, 0, 1), 0);

    // A short file keeps the bytes it has; the rest (the name too) is zero.
    EXPECT_EQ(m_anime.Load(record, &m_picture, "short.ani"), 1);
    EXPECT_EQ(record.GetFrame(1).sourceX, 4);
    EXPECT_EQ(record.GetFrame(2).width, 0);
    EXPECT_EQ(record.loaded, 0);

    // A name that fills its field reads no further than the field.
    EXPECT_EQ(m_anime.Load(record, &m_picture, "unterminated.ani"), 1);
    EXPECT_EQ(record.loaded, 0);

    EXPECT_EQ(m_anime.Draw(record, nullptr, 0, 0, 1), 0);
}

TEST_F(AnimeTest, ReleaseKeepsTheDrawOffset)
{
    AnimeRecord record;
    m_anime.Load(record, &m_picture, "blink.ani");
    record.offsetX = 7;
    record.offsetY = 9;
    // One step makes the tick non-zero, so the zero after Release shows a real reset.
    m_anime.Step(record);
    EXPECT_EQ(m_anime.Release(record, &m_picture), 0);
    EXPECT_EQ(record.loaded, 0);
    EXPECT_EQ(record.tick, 0);
    // The offsets are set by the caller, not by the file, and must survive a release while the
    // play state and the picture do not.
    EXPECT_EQ(record.offsetX, 7);
    EXPECT_EQ(record.offsetY, 9);
    EXPECT_EQ(m_picture.GetWidth(), 0) << "the picture is released";
    EXPECT_EQ(m_anime.Draw(record, &m_target, 0, 0, 1), 0);
}

} // namespace

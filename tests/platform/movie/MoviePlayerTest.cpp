/*
 * Plays small generated MPEG movies through MoviePlayer and checks the result by reading pixels
 * back. A test opens a movie from bytes in memory, moves a clock by hand and calls Advance, which
 * writes a due frame into a Picture and returns whether there was one. ShownFrame then recovers
 * the frame number from the grey strip, and ExpectColour compares single pixels with the known
 * block colours. Time comes from the fixture's movie clock, from the engine clock, or from the
 * sound the fake device has rendered, so results don't depend on the speed of the machine. Movie
 * times count 100 ns units: 40 ms is 400,000.
 */
#include "platform/movie/DisguisedMovie.h"
#include "platform/movie/MoviePlayer.h"
#include "platform/display/PixelFormat.h"
#include "platform/sound/FakeSoundDevice.h"
#include "platform/time/Clock.h"
#include "tests/platform/movie/MovieFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

using platform::MoviePlayer;

// Open takes the source over, so each call of Open needs a new one made from the bytes.
std::unique_ptr<platform::ByteSource> Source(const std::vector<std::uint8_t>& bytes)
{
    return std::make_unique<platform::MemoryByteSource>(bytes);
}

// A picture buffer in one format, as a frame surface holds it.
struct Picture {
    // The 12 spare bytes keep the pitch apart from the row's pixels: 160 pixels of 8888 take 640
    // bytes, the pitch is 652, and a writer that steps by the width alone lands in the wrong
    // place. The 0xAB fill shows which bytes were written.
    Picture(int w, int h, int format)
        : pitch(w * platform::BytesPerPixel(format) + 12), bytes(static_cast<std::size_t>(pitch) * h, 0xAB)
    {
        view.bits = bytes.data();
        view.pitch = pitch;
        view.width = w;
        view.height = h;
        view.format = format;
    }
    tools::MovieColour At(int x, int y) const
    {
        tools::MovieColour c{};
        // The visitor passes a type for the format, whose Load and channel functions undo the
        // packing, so one reader serves the five formats tested.
        platform::VisitPixelFormat(view.format, [&](auto t) {
            using T = decltype(t);
            const std::uint32_t v = T::Load(view.Row(y) + x * T::kBytes);
            c = tools::MovieColour{static_cast<std::uint8_t>(T::Red(v)), static_cast<std::uint8_t>(T::Green(v)),
                                   static_cast<std::uint8_t>(T::Blue(v))};
        });
        return c;
    }
    // Must stay declared before bytes, whose size is computed from it: members are initialised in
    // this order. The view points into bytes, so pass a Picture by reference and don't copy it.
    int pitch;
    std::vector<std::uint8_t> bytes;
    platform::PixelView view;
};

// ±2 for the byte formats; the 16-bit formats also lose their low bits
// (and libswscale dithers them), so one step of the channel more.
int Tolerance(int format, char channel)
{
    // Green has six bits here and steps by 4, red and blue have five and step by 8, which allows 6
    // levels on green and 10 on the others.
    if (format == platform::kPixelFormat565)
        return channel == 'g' ? 2 + 4 : 2 + 8;
    if (format == platform::kPixelFormat555)
        return 2 + 8;
    return 2;
}

void ExpectColour(const Picture& p, int x, int y, tools::MovieColour want, const char* what)
{
    const tools::MovieColour got = p.At(x, y);
    const int f = p.view.format;
    EXPECT_NEAR(got.r, want.r, Tolerance(f, 'r')) << what << " format " << f << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, Tolerance(f, 'g')) << what << " format " << f << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, Tolerance(f, 'b')) << what << " format " << f << " at " << x << "," << y;
}

// The bottom strip's grey tells the frame.
int ShownFrame(const Picture& p)
{
    // The two rows of blocks are 52 pixels high each, so the strip covers rows 104 to 119 and 112
    // is its middle. The greys repeat after 24 frames: frame 24 reads as 0. The result is -1 if no
    // grey lies within 3 levels, a margin for 8888 pictures, which the callers use.
    const int grey = p.At(80, 112).g;
    for (int i = 0; i < 24; ++i)
        if (std::abs(grey - tools::FrameGrey(i)) <= 3)
            return i;
    return -1;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void OpenMovie(const std::vector<std::uint8_t>& bytes, platform::SoundDevice* device = nullptr)
    {
        std::string why;
        // A failed open leaves this helper before the clock is set, but the calling test runs on.
        ASSERT_TRUE(player.Open(Source(bytes), device, &why)) << why;
        player.SetClock(&clock);
    }

    // Replaces the engine clock while scopedWall lives, so it has to be declared first and
    // destroyed last.
    platform::ManualClock wall;
    platform::ScopedClock scopedWall{wall};
    platform::FakeMovieClock clock;
    // Declared after the clock because it keeps a pointer to it: the player is destroyed first.
    MoviePlayer player;
};

TEST_F(MoviePlayerTest, FirstFrameColoursInEveryFormat)
{
    const auto recipe = movietest::SmallRecipe();
    for (int format : {platform::kPixelFormat8888, platform::kPixelFormat888, platform::kPixelFormat565,
                       platform::kPixelFormat555, platform::kPixelFormatDib}) {
        // The same player is opened again for each format without a Close, so opening over a movie
        // that is still open is covered too.
        OpenMovie(movietest::Movie(recipe));
        EXPECT_EQ(player.GetWidth(), 160);
        EXPECT_EQ(player.GetHeight(), 120);
        EXPECT_TRUE(player.HasAudio() == false);  // no device: the sound is not decoded
        Picture p(160, 120, format);
        ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
        // The middle of each block, away from edges where the colours bleed.
        ExpectColour(p, 40, 26, tools::kBlockColours[0], "top left");
        ExpectColour(p, 120, 26, tools::kBlockColours[1], "top right");
        ExpectColour(p, 40, 78, tools::kBlockColours[2], "bottom left");
        ExpectColour(p, 120, 78, tools::kBlockColours[3], "bottom right");
        const std::uint8_t grey = tools::FrameGrey(0);
        ExpectColour(p, 80, 112, tools::MovieColour{grey, grey, grey}, "strip");
        // Nothing is written past the rows' ends.
        const int used = 160 * platform::BytesPerPixel(format);
        // For 8888 these are bytes 640 to 651 of each row, which must still hold the fill.
        for (int y = 0; y < 120; ++y)
            for (int i = used; i < p.pitch; ++i)
                ASSERT_EQ(p.bytes[static_cast<std::size_t>(y) * p.pitch + i], 0xAB) << format;
    }
}

TEST_F(MoviePlayerTest, SmallerViewGetsTheTopLeftOfTheFrame)
{
    OpenMovie(movietest::Movie(movietest::SmallRecipe(false)));
    Picture p(100, 50, platform::kPixelFormat8888);
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    // Tells cropping from scaling: a frame shrunk to 100 x 50 would have its pixel 64, 62 here,
    // which lies in the bottom left block.
    ExpectColour(p, 40, 26, tools::kBlockColours[0], "top left");
    ExpectColour(p, 95, 26, tools::kBlockColours[1], "top right");
}

TEST_F(MoviePlayerTest, ShowsTheNewestDueFrameAndDropsTheLateOnes)
{
    OpenMovie(movietest::Movie(movietest::SmallRecipe(false)));
    Picture p(160, 120, platform::kPixelFormat8888);
    // Frames every 40 ms.
    struct Step {
        int ms;
        int result;
        int frame;
        // A running total since the open. From frame 1 to 5 the frames 2, 3 and 4 are lost, giving
        // 3; from 6 to 17 ten more go, giving 13.
        int dropped;
    } steps[] = {
        {0, MoviePlayer::kNewFrame, 0, 0},   {0, MoviePlayer::kNoNewFrame, 0, 0},
        {39, MoviePlayer::kNoNewFrame, 0, 0}, {40, MoviePlayer::kNewFrame, 1, 0},
        {200, MoviePlayer::kNewFrame, 5, 3}, {210, MoviePlayer::kNoNewFrame, 5, 3},
        {240, MoviePlayer::kNewFrame, 6, 3}, {700, MoviePlayer::kNewFrame, 17, 13},
    };
    for (const auto& s : steps) {
        // Milliseconds to 100 ns units. At 700 ms the newest due frame is 17, since 700 / 40 is
        // 17.5.
        clock.Set(s.ms * 10'000LL);
        EXPECT_EQ(player.Advance(p.view), s.result) << s.ms;
        // Also checked when there was no new frame: the picture must then keep the frame it had.
        EXPECT_EQ(ShownFrame(p), s.frame) << s.ms;
        EXPECT_EQ(player.GetDroppedFrames(), s.dropped) << s.ms;
        EXPECT_EQ(player.GetShownTime(), s.frame * 400'000LL) << s.ms;
    }
    // On to the end: the last frame, then the end, and the end stays.
    clock.Set(5 * 10'000'000LL);
    // Long past the end, the last picture still comes out once before the end is reported, so a
    // late caller doesn't miss it.
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 24 % 24);
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kEnded);
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kEnded);
}

// Without a sound device the engine clock paces the pictures.
TEST_F(MoviePlayerTest, WithoutSoundTheEngineClockPaces)
{
    std::string why;
    // Opened without OpenMovie, which would set the movie clock and take the pacing away from the
    // engine clock.
    ASSERT_TRUE(player.Open(Source(movietest::Movie(movietest::SmallRecipe(true))), nullptr, &why)) << why;
    EXPECT_FALSE(player.HasVoice());
    Picture p(160, 120, platform::kPixelFormat8888);
    wall.Advance(5000);  // whatever the engine clock said before the start
    player.Start();
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 0);
    // (The pictures start 11 ms after the sound.)
    wall.Advance(260);
    // Counted from Start, so the 5000 ms before it are absent. Picture n is due at 40 n + 11 ms:
    // at 260 ms number 6 (251) is due and number 7 (291) is not.
    EXPECT_EQ(player.GetTime(), 2'600'000);
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 6);
    // Through the wrap of the 32-bit millisecond clock.
    wall.Set(0xFFFFFF00u);
    player.Start();
    // The counter wraps from 0xFFFFFF00 to 0x100, yet the elapsed time must come out as 512 ms.
    wall.Advance(0x200);
    EXPECT_EQ(player.GetTime(), 0x200 * 10'000LL);
}

TEST_F(MoviePlayerTest, DurationAndSeekToTheEnd)
{
    OpenMovie(movietest::Movie(movietest::SmallRecipe()));
    // One second, give or take a tenth.
    EXPECT_NEAR(static_cast<double>(player.GetDuration()), 1e7, 1e6);
    Picture p(160, 120, platform::kPixelFormat8888);
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    player.Seek(player.GetDuration());
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kEnded);
}

// A program stream's duration is an estimate; it never ends the movie
// before its last picture has been shown.
TEST_F(MoviePlayerTest, DurationIsNeverBelowWhatWasDecoded)
{
    for (bool audio : {false, true}) {
        platform::FakeSoundDevice device;
        std::string why;
        ASSERT_TRUE(player.Open(Source(movietest::Movie(movietest::SmallRecipe(audio))), &device, &why)) << why;
        player.SetClock(&clock);
        // The clock still holds the time at which the first movie ended, so it is set back before
        // the second one plays.
        clock.Set(0);
        Picture p(160, 120, platform::kPixelFormat8888);
        int result = 0;
        // Steps of 20 ms are half a frame, so 100 turns cover two seconds, twice the movie's
        // length, and stop a movie that doesn't end.
        for (int i = 0; i < 100 && result != MoviePlayer::kEnded; ++i) {
            result = player.Advance(p.view);
            if (result == MoviePlayer::kNewFrame) {
                EXPECT_LT(player.GetTime(), player.GetDuration()) << "frame " << ShownFrame(p) << " audio " << audio;
            }
            clock.AdvanceMs(20);
        }
        EXPECT_EQ(result, MoviePlayer::kEnded);
        // The 25 frames are each either shown or dropped. The second round expects 25 as well, so
        // the counts restart with Open.
        EXPECT_EQ(player.GetShownFrames() + player.GetDroppedFrames(), 25) << audio;
        EXPECT_EQ(ShownFrame(p), 24 % 24);
    }
}

TEST_F(MoviePlayerTest, SoundGoesToTheVoiceAndPacesThePictures)
{
    platform::FakeSoundDevice device;
    std::string why;
    ASSERT_TRUE(player.Open(Source(movietest::Movie(movietest::SmallRecipe())), &device, &why)) << why;
    ASSERT_TRUE(player.HasVoice());
    player.SetVolume(0);
    Picture p(160, 120, platform::kPixelFormat8888);
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 0);
    EXPECT_EQ(device.GetMixer().GetVoiceCount(), 1u);
    // 0.22 s heard: the clock (the engine clock stands still) says frame 5
    // (the pictures start 11 ms after the sound, as the muxer lays them out).
    std::vector<std::int16_t> out(9702 * 2);
    // Rendering is what moves the time here: 9702 stereo samples at 44,100 a second are 220 ms.
    // Picture 5 is due at 211 ms and picture 6 at 251.
    device.GetMixer().Render(out.data(), 9702);
    double energy = 0;
    for (std::int16_t s : out)
        energy += std::abs(s);
    EXPECT_GT(energy / static_cast<double>(out.size()), 1000.0) << "the tone is heard";
    EXPECT_EQ(player.GetTime(), 2'200'000);
    // Without a movie clock the time still comes from the sound, so this must not make it jump.
    player.SetClock(nullptr);
    EXPECT_EQ(player.GetTime(), 2'200'000);
    EXPECT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 5);
    // The engine clock carries the time on between the device's steps.
    wall.Advance(10);
    EXPECT_EQ(player.GetTime(), 2'300'000);
    // Silent at the lowest volume.
    player.SetVolume(-10000);
    device.GetMixer().Render(out.data(), 4410);
    for (int i = 0; i < 4410 * 2; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], 0);
    // Played through: the movie ends once its sound has been heard.
    int result = 0;
    for (int i = 0; i < 100 && result != MoviePlayer::kEnded; ++i) {
        // Render goes before Advance because the sound is the clock. Each turn plays 0.1 s, so 100
        // turns are far more than the movie needs.
        device.GetMixer().Render(out.data(), 4410);
        result = player.Advance(p.view);
    }
    EXPECT_EQ(result, MoviePlayer::kEnded);
    player.Close();
    EXPECT_EQ(device.GetMixer().GetVoiceCount(), 0u);
}

TEST_F(MoviePlayerTest, SeekToTheStartPlaysAgainWithItsSound)
{
    platform::FakeSoundDevice device;
    std::string why;
    ASSERT_TRUE(player.Open(Source(movietest::Movie(movietest::SmallRecipe())), &device, &why)) << why;
    player.SetClock(&clock);
    Picture p(160, 120, platform::kPixelFormat8888);
    clock.Set(0);
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    clock.Set(5'000'000);
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    // At 500 ms frame 12 is due (491 ms); the looser bound just shows that the movie is well past
    // its start.
    EXPECT_GE(ShownFrame(p), 10);
    player.Seek(0);
    // The clock is set back by the test itself, so that frame 0 is the newest one due.
    clock.Set(0);
    ASSERT_EQ(player.Advance(p.view), MoviePlayer::kNewFrame);
    EXPECT_EQ(ShownFrame(p), 0);
    EXPECT_TRUE(player.HasVoice());
    // The seek must not leave an old voice playing beside the new sound.
    EXPECT_EQ(device.GetMixer().GetVoiceCount(), 1u);
    std::vector<std::int16_t> out(4410 * 2);
    device.GetMixer().Render(out.data(), 4410);
    double energy = 0;
    for (std::int16_t s : out)
        energy += std::abs(s);
    EXPECT_GT(energy / static_cast<double>(out.size()), 1000.0);
}

TEST_F(MoviePlayerTest, RefusesWhatIsNoMpegMovie)
{
    std::vector<std::uint8_t> noise(20000);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(rng());
    const std::vector<std::vector<std::uint8_t>> inputs = {{}, {0, 0, 1, 0xBA}, noise};
    for (const auto& bytes : inputs) {
        std::string why;
        EXPECT_FALSE(player.Open(Source(bytes), nullptr, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(player.IsOpen());
        // An empty view will do, because a player without an open movie fails before it has a
        // frame to write.
        EXPECT_EQ(player.Advance(platform::PixelView{}), MoviePlayer::kFailed);
    }
}

// Damaged and cut movies end (or fail) within a bounded number of frames,
// whatever the damage, and never read outside what they hold.
TEST_F(MoviePlayerTest, DamagedAndTruncatedMoviesEnd)
{
    platform::FakeSoundDevice device;
    const auto& movie = movietest::Movie(movietest::SmallRecipe());
    std::mt19937 rng(11);
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::size_t cut : {movie.size() / 2, movie.size() / 5, std::size_t{2100}, movie.size() - 7})
        inputs.emplace_back(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(cut));
    for (int i = 0; i < 12; ++i) {
        // A copy, since movie refers to the cached bytes that other tests play.
        auto bytes = movie;
        const int hits = 1 + static_cast<int>(rng() % 40);
        for (int h = 0; h < hits; ++h)
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        inputs.push_back(std::move(bytes));
    }
    Picture p(160, 120, platform::kPixelFormat565);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::string why;
        // A refused input is a good outcome too. Odd inputs play with sound and even ones without,
        // so both ways meet cut and damaged data.
        if (!player.Open(Source(inputs[i]), i % 2 ? &device : nullptr, &why))
            continue;
        player.SetClock(&clock);
        clock.Set(0);
        int result = MoviePlayer::kNoNewFrame;
        int frames = 0;
        for (; frames < 400 && result != MoviePlayer::kEnded && result != MoviePlayer::kFailed; ++frames) {
            result = player.Advance(p.view);
            clock.AdvanceMs(40);
        }
        // Counts calls of Advance, not pictures. The end must come by call 399, about 16 s of
        // clock time for a movie of one second.
        EXPECT_LT(frames, 400) << "input " << i << " never ended";
    }
}

}  // namespace

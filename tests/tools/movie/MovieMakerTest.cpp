/*
 * Encodes small movies from recipes and plays them back, so the encoder is checked by the player
 * that has to read its output. The first test opens each movie from memory and counts its
 * pictures; the second spoils one recipe field at a time and expects an empty result with a
 * reason.
 */
#include "platform/movie/DisguisedMovie.h"
#include "platform/movie/MoviePlayer.h"
#include "tools/movie/MovieMaker.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MovieMakerTest, MakesProgramStreamsThePlayerReads)
{
    struct Case {
        int width, height, fps, frames;
        tools::MoviePattern pattern;
        bool audio;
    } cases[] = {
        {160, 120, 25, 10, tools::MoviePattern::Blocks, true},
        {64, 48, 30, 3, tools::MoviePattern::Texture, false},
        {320, 240, 60, 5, tools::MoviePattern::Blocks, false},
    };
    for (const auto& c : cases) {
        tools::MovieRecipe recipe;
        recipe.width = c.width;
        recipe.height = c.height;
        recipe.fps = c.fps;
        recipe.frames = c.frames;
        recipe.pattern = c.pattern;
        recipe.audio = c.audio;
        std::string why;
        const auto movie = tools::MakeMpegMovie(recipe, &why);
        ASSERT_GT(movie.size(), 4u) << why;
        EXPECT_EQ(std::memcmp(movie.data(), platform::kMpegPackStartCode, 4), 0);
        platform::MoviePlayer player;
        ASSERT_TRUE(player.Open(std::make_unique<platform::MemoryByteSource>(movie), nullptr, &why)) << why;
        EXPECT_EQ(player.GetWidth(), c.width);
        EXPECT_EQ(player.GetHeight(), c.height);
        platform::FakeMovieClock clock;
        player.SetClock(&clock);
        // At 100 seconds the whole movie is overdue, since the longest case lasts 0.4 s (10
        // pictures at 25 per second). Late pictures may be dropped instead of shown, so both
        // counts are added below.
        clock.Set(100 * platform::kMovieTimeUnitsPerSecond);
        int pictures = 0;
        // The bound of 50 ends the loop even if the player never reports its end.
        for (int i = 0; i < 50 && player.Advance(platform::PixelView{}) != platform::MoviePlayer::kEnded; ++i)
            pictures = player.GetShownFrames() + player.GetDroppedFrames();
        EXPECT_EQ(pictures, c.frames);
    }
}

TEST(MovieMakerTest, RefusesWhatMpegOneCannotHold)
{
    tools::MovieRecipe recipe;
    // The unary plus turns each lambda into a plain function pointer; without it the elements
    // would have different types and the list could not be deduced.
    for (auto change : {+[](tools::MovieRecipe& s) { s.fps = 29; }, +[](tools::MovieRecipe& s) { s.width = 161; },
                        +[](tools::MovieRecipe& s) { s.height = 16; }, +[](tools::MovieRecipe& s) { s.frames = 0; },
                        +[](tools::MovieRecipe& s) { s.width = 5000; }}) {
        tools::MovieRecipe bad = recipe;
        change(bad);
        std::string why;
        EXPECT_TRUE(tools::MakeMpegMovie(bad, &why).empty());
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace

// Animation recipes read back by the game's own reader; damaged recipes
// are refused with the line that is wrong.
#include "game/presentation/image/AnimeRecord.h"
#include "game/presentation/image/CAnimeManager.h"
#include "tools/anime/AnimeRecipe.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimeRecipe, FramesAndPictureReadBackAsTheGameReadsThem)
{
    // The line ends are mixed on purpose of the check: CR LF and bare LF must both end a line, and
    // the comment and the blank line must add no frame.
    const tools::AnimeRecipeResult r = tools::RunAnimeRecipe("# eyes\r\n"
                                                             "picture eye_blink.bmp\r\n"
                                                             "\r\n"
                                                             "frame 0 0 61 23 90\r\n"
                                                             "frame 61 0 61 23 2\n"
                                                             "frame 122 0 61 23 0\n");
    ASSERT_TRUE(r.ok) << r.error;
    // The record has its full fixed size although only three frames are given.
    ASSERT_EQ(r.bytes.size(), AnimeRecord::kFileSize);
    AnimeRecord record;
    EXPECT_EQ(CAnimeManager::ReadDefinition(record, r.bytes.data(), r.bytes.size()), "eye_blink.bmp");
    const AnimeRecord::Frame f = record.GetFrame(1);
    EXPECT_EQ(f.sourceX, 61);
    EXPECT_EQ(f.width, 61);
    EXPECT_EQ(f.height, 23);
    EXPECT_EQ(f.duration, 2);
    EXPECT_EQ(record.GetFrame(0).duration, 90);
    // Frames are numbered from 0, so 3 is the first one the recipe does not give; it must read
    // back as zero.
    EXPECT_EQ(record.GetFrame(3).width, 0);
}

TEST(AnimeRecipe, DamagedRecipesAreRefused)
{
    std::string many = "picture a.bmp\n";
    for (int i = 0; i < 41; ++i)
        many += "frame 0 0 1 1 0\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"frame 0 0 1 1 0\n", "line 1: no picture named"},
        {"picture a.bmp\n", "line 1: no frame"},
        {"picture a.bmp\nframe 0 0 1\n", "line 2: frame needs X Y W H DURATION"},
        {"picture a.bmp\nframe 0 0 1 1 0 9\n", "line 2: unexpected 9"},
        {"picture\n", "line 1: picture needs a name"},
        {"picture " + std::string(300, 'a') + "\nframe 0 0 1 1 0\n", "line 1: picture name does not fit"},
        {"blink\n", "line 1: unknown word blink"},
        {many, "line 42: more than 40 frames"},
    };
    for (const auto& c : cases) {
        const tools::AnimeRecipeResult r = tools::RunAnimeRecipe(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // The whole message is compared, so a wrong line number fails as well as a wrong reason.
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace

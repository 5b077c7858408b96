/*
 * Checks font lookup, glyph rendering and UTF-8 decoding, skipping the rendering part where no
 * Japanese font is installed.
 */
#include "platform/font/FontFace.h"
#include "platform/font/FontLocator.h"

#include <gtest/gtest.h>

namespace {

TEST(Font, UnknownFamiliesAreNotSubstituted)
{
    EXPECT_TRUE(platform::FindFontFileByFamily("No Such Family Anywhere").empty());
}

TEST(Font, JapaneseFontRendersKanji)
{
    const std::string file = platform::FindJapaneseFontFile();
    if (file.empty())
        GTEST_SKIP() << "no Japanese font installed";
    auto face = platform::FontFace::Open(file);
    ASSERT_NE(face, nullptr);
    platform::Glyph g;
    ASSERT_TRUE(face->RenderGlyph(U'霧', 24, true, &g));
    EXPECT_GT(g.width, 10);
    EXPECT_GT(g.height, 10);
    int set = 0;
    for (auto v : g.coverage) {
        // With the third argument true there is no antialiasing, so coverage is either nothing or
        // full.
        EXPECT_TRUE(v == 0 || v == 255);
        set += v != 0;
    }
    // Guards against an empty or nearly empty glyph.
    EXPECT_GT(set, 40);
    // Half-width kana (menu titles use them) are there too.
    EXPECT_TRUE(face->RenderGlyph(U'ﾌ', 12, false, &g));
    EXPECT_GT(face->MeasureUtf8("ab", 12), 0);
    EXPECT_EQ(face->MeasureUtf8("", 12), 0);
}

TEST(Font, Utf8Decoding)
{
    EXPECT_EQ(platform::DecodeUtf8("a\xC3\xA9\xE9\x9C\xA7"), U"a\u00E9\u9727");
    // A sequence cut short gives one replacement character per byte, hence two here.
    EXPECT_EQ(platform::DecodeUtf8("\xE9\x9C"), U"\uFFFD\uFFFD");
    EXPECT_EQ(platform::DecodeUtf8("\xFF"), U"\uFFFD");
}

} // namespace

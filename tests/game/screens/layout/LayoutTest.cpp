/*
 * Checks a table of screen rectangles read from comma separated text: how lines become numbered
 * records, which record a point hits, and how the text arrives from an archive. One helper builds
 * record lines for the tests, so expected values follow from its arguments. Two tests hand text
 * straight to Parse; the last goes through an archive on disk and Load.
 */
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/layout/ScreenLayout.h"
#include "tools/archive/ArcWriter.h"
#include "tools/text/Cp932Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// After two text fields and the rectangle come eight numbers counting up from base. They are read
// as four pairs, one per look: base 100 gives look 2 the pair 104, 105.
std::string Line(int x, int y, int w, int h, int base)
{
    std::string t = "ボタン,説明," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                    std::to_string(h);
    for (int i = 0; i < 8; ++i)
        t += "," + std::to_string(base + i);
    return t + "\r\n";
}

TEST(ScreenLayout, ReadsRecordsFromLineThreeUpToTheCapacity)
{
    // Two heading lines, then four record lines for a capacity of three.
    const std::string text = "レイアウト,3\r\n名前,説明\r\n" + Line(10, 20, 30, 40, 100) + Line(-5, 0, 8, 9, 200) +
                             "x,y,  +7,-3x,abc\r\n" + Line(1, 1, 1, 1, 300);
    ScreenLayout layout(3);
    layout.Parse(text.data(), text.size());
    EXPECT_EQ(layout[0], LayoutRecord{}) << "record 0 stays empty";
    const LayoutRecord& r1 = layout[1];
    for (int look = 0; look < 4; ++look) {
        EXPECT_EQ(r1.looks[look], (LayoutRecord::LookRect{100 + 2 * look, 101 + 2 * look, 10, 20, 30, 40}))
            << "look " << look;
    }
    EXPECT_EQ(layout[2].looks[3], (LayoutRecord::LookRect{206, 207, -5, 0, 8, 9}));
    // Numbers as atoi reads them; missing fields give 0.
    EXPECT_EQ(layout[3].looks[0], (LayoutRecord::LookRect{0, 0, 7, -3, 0, 0}));
    EXPECT_EQ(layout[4], LayoutRecord{}) << "past the capacity nothing is stored";
}

TEST(ScreenLayout, HitTestEdgesOverlapAndTheDialog)
{
    const std::string text = "l,1\r\nh\r\n" + Line(10, 10, 20, 20, 0) + Line(20, 20, 20, 20, 0) + Line(0, 0, 0, 0, 0);
    // Three lines leave records 4 and 5 unfilled; like the all-zero third, they must not catch the
    // point (0, 0).
    ScreenLayout layout(5);
    layout.Parse(text.data(), text.size());
    struct Row {
        int x, y, hit;
    };
    // Right and bottom edges count as inside: record 2 spans 20 to 40, so (40, 40) hits and (41,
    // 40) misses. Where both records cover a point, as at (25, 25), the higher number wins.
    const Row rows[] = {{10, 10, 1}, {30, 30, 2}, {25, 25, 2}, {15, 15, 1}, {40, 40, 2}, {41, 40, 0}, {0, 0, 0}, {9, 10, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(layout.HitTest(r.x, r.y, false), r.hit) << "(" << r.x << ", " << r.y << ")";
    EXPECT_EQ(layout.HitTest(15, 15, true), 0) << "nothing is hovered under the dialog";
    EXPECT_EQ(ScreenLayout::LookFor(false, true), 0);
    EXPECT_EQ(ScreenLayout::LookFor(true, false), 1);
    EXPECT_EQ(ScreenLayout::LookFor(true, true), 2);
}

TEST(ScreenLayout, LoadsADescrambledFileFromTheSystemArchiveOrNothing)
{
    char pattern[] = "/tmp/moriha2-layout-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string text = "l,1\r\nh\r\n" + Line(1, 2, 3, 4, 5);
    // The text is scrambled with one key and the archive built with another, so Load has to undo
    // both layers.
    const std::vector<std::uint8_t> lib = tools::ScrambleLib(text, kLibKey);
    const auto bytes = tools::BuildArchive({{"system4.lib", lib}}, {true, kSystemArchiveKey});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(tools::WriteFileBytes(dir + "/system.arc", *bytes));
    CFileAccess files;
    files.SetReportSink([](std::string_view, std::string_view) {});
    ASSERT_EQ(files.OpenArchive(kArchiveSystem, dir + "/system.arc", kSystemArchiveKey), 1);

    ScreenLayout layout(13);
    EXPECT_EQ(layout.Load(files, "system4.lib"), 1);
    EXPECT_EQ(layout[1].looks[0], (LayoutRecord::LookRect{5, 6, 1, 2, 3, 4}));
    // The answer is 1 here too, so only the records tell whether anything was read.
    EXPECT_EQ(layout.Load(files, "absent.lib"), 1);
    EXPECT_EQ(layout[1], LayoutRecord{}) << "a file that cannot be read leaves every record empty";
    std::filesystem::remove_all(dir);
}

} // namespace

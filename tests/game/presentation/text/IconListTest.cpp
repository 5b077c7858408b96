/*
 * Loads icon lists of comma-separated lines into a CTextFormatter, first straight from memory and
 * then out of an archive opened through CFileAccess, and checks what the lookups give back. An
 * icon's index is its place among the kept lines, not the number in its first column, so 月 with
 * number 4 is found at 2. A load replaces the list left by the one before it.
 */
#include "game/presentation/text/CTextFormatter.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string IconLine(int n) { return std::to_string(n) + ",icon" + std::to_string(n) + ",pic" + std::to_string(n) + ".bmp\r\n"; }

TEST(IconList, HeaderSkippedNamelessLinesLeftOutAtMostOneHundred)
{
    CTextFormatter formatter;
    // The line without a name gets no index, while "heart" without a file column is kept and
    // answers with an empty file name.
    const std::string list = "番号,名前,ファイル\r\n1,星,star.bmp\r\n2,,empty.bmp\r\n3,heart\r\n4,月,moon.bmp\r\n";
    ASSERT_EQ(formatter.LoadIconListFromBuffer(list.data(), list.size()), 1);
    EXPECT_EQ(formatter.GetIconCount(), 3);
    EXPECT_EQ(formatter.FindIcon("星"), 0);
    EXPECT_EQ(formatter.FindIcon("heart"), 1);
    EXPECT_EQ(formatter.FindIcon("月"), 2);
    EXPECT_EQ(formatter.FindIcon("HEART"), -1);
    EXPECT_EQ(formatter.FindIcon(""), -1);
    char file[16];
    // With the buffer full of 'x', the check of byte 15 shows that more than the terminator at
    // byte 8 is written.
    std::memset(file, 'x', sizeof file);
    formatter.GetIconFile(2, file, sizeof file);
    EXPECT_STREQ(file, "moon.bmp");
    EXPECT_EQ(file[15], 0);
    formatter.GetIconFile(1, file, sizeof file);
    EXPECT_STREQ(file, "");
    formatter.GetIconFile(7, file, sizeof file);
    EXPECT_STREQ(file, "");
    // A buffer too small for the name gets what fits.
    char small[4];
    formatter.GetIconFile(0, small, sizeof small);
    EXPECT_STREQ(small, "sta");

    std::string many = "header\n";
    // Icons 0 to 99 fill the list; the twenty lines after them are dropped and the load still
    // returns 1.
    for (int i = 0; i < 120; ++i)
        many += IconLine(i);
    ASSERT_EQ(formatter.LoadIconListFromBuffer(many.data(), many.size()), 1);
    EXPECT_EQ(formatter.GetIconCount(), 100);
    EXPECT_EQ(formatter.FindIcon("icon99"), 99);
    EXPECT_EQ(formatter.FindIcon("icon100"), -1);
}

TEST(IconList, ReadFromTheDataArchiveAndMissingIsNoError)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/moriha2-icons-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Must return void, because ASSERT_TRUE leaves the lambda with a plain return.
    auto open = [&](bool withList, CFileAccess& files) {
        std::vector<tools::ArcEntry> entries;
        entries.emplace_back("variable.csv", std::vector<std::uint8_t>{'x'});
        if (withList) {
            const std::string list = "h\n1,a,a.bmp\n";
            entries.emplace_back(CTextFormatter::IconListName(), std::vector<std::uint8_t>(list.begin(), list.end()));
        }
        const auto bytes = tools::BuildArchive(entries, {true, kDataArchiveKey});
        ASSERT_TRUE(bytes);
        const std::string path = dir + (withList ? "/dat.arc" : "/dat2.arc");
        ASSERT_TRUE(tools::WriteFileBytes(path, *bytes));
        std::array<std::string, kArchiveCount> paths;
        paths[kArchiveData] = path;
        platform::ScopedMessageBoxSink quiet([](const std::string&, const std::string&) {});
        files.OpenArchives(paths);
    };
    {
        CFileAccess files;
        open(true, files);
        CTextFormatter formatter;
        ASSERT_EQ(formatter.LoadIconList(files), 1);
        EXPECT_EQ(formatter.GetIconCount(), 1);
        EXPECT_EQ(formatter.FindIcon("a"), 0);
    }
    {
        CFileAccess files;
        open(false, files);
        CTextFormatter formatter;
        // One icon is loaded beforehand, so the count of 0 proves that a missing list empties the
        // formatter.
        const std::string list = "h\n1,a,a.bmp\n";
        formatter.LoadIconListFromBuffer(list.data(), list.size());
        EXPECT_EQ(formatter.LoadIconList(files), 1);
        EXPECT_EQ(formatter.GetIconCount(), 0);
    }
    fs::remove_all(dir);
}

} // namespace

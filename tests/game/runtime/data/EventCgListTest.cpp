/*
 * Checks how the event-CG list is read out of a data archive and how names map to numbers. Each
 * test writes its list as text, and the fixture converts it to CP932, packs it into a temporary
 * dat.arc and opens that through the file access. The list is then loaded from there and queried
 * by name or number. OpenWithList must therefore run before Load.
 */
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/archive/ArcWriter.h"
#include "tools/text/Cp932Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Sources are compiled to CP932; the list's source text is UTF-8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class EventCgListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/moriha2-cglist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // dat.arc holding the list made from UTF-8 text; the other archives
    // are missing.
    void OpenWithList(const std::string& utf8List)
    {
        std::vector<tools::ArcEntry> entries;
        // This entry is present in both cases, so the archive is valid and not empty even when the
        // list is left out.
        entries.emplace_back("variable.csv", std::vector<std::uint8_t>{'x'});
        // Empty text means that the archive gets no list entry at all, not an entry of zero
        // length.
        if (!utf8List.empty()) {
            const auto text = tools::Utf8ToCp932Text(utf8List);
            ASSERT_TRUE(text);
            entries.emplace_back(CEventCgList::FileName(), std::vector<std::uint8_t>(text->begin(), text->end()));
        }
        const auto bytes = tools::BuildArchive(entries, {true, kDataArchiveKey});
        ASSERT_TRUE(bytes);
        const std::string path = m_dir + "/dat.arc";
        ASSERT_TRUE(tools::WriteFileBytes(path, *bytes));
        std::array<std::string, kArchiveCount> paths;
        paths[kArchiveData] = path;
        // The archives that are missing would each raise a message box; the sink swallows them
        // until this function returns, so it must exist before OpenArchives runs.
        platform::ScopedMessageBoxSink quiet([](const std::string&, const std::string&) {});
        m_files.OpenArchives(paths);
    }

    std::string m_dir;
    CFileAccess m_files;
};

TEST_F(EventCgListTest, NumbersTheLinesAfterThreeHeaderLines)
{
    // After the three headers the lines get 0 to 3: EV_A01, the same name again for the empty
    // column, ev_b02 and 事件ア. Numbers 0 and 1 share a name, and Find answers the first.
    OpenWithList(U8(u8"header 1\nheader 2\nheader 3\nEV_A01,extra\n,empty column\nev_b02\n事件ア\n"));
    CEventCgList list;
    ASSERT_EQ(list.Load(m_files), 1);
    EXPECT_EQ(list.IsLoaded(), 1);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.Find("ev_a01"), 0);
    EXPECT_EQ(list.GetName(1), "EV_A01") << "an empty column repeats the previous name";
    EXPECT_EQ(list.Find("EV_B02"), 2);
    EXPECT_EQ(list.Find("\x8E\x96\x8C\x8F\x83\x41"), 3); // 事件ア
    // The pairs 83 41 and 83 61 differ as 'A' and 'a' do, so folding case byte by byte would
    // wrongly match them.
    EXPECT_EQ(list.Find("\x8E\x96\x8C\x8F\x83\x61"), -1) << "trail bytes compare exactly";
    EXPECT_EQ(list.Find(""), -1);
    EXPECT_EQ(list.Find("header 1"), -1);
}

TEST_F(EventCgListTest, KeepsTheFirstThousandNames)
{
    std::string text = "h\nh\nh\n";
    // With 1200 names, cg999 takes the last number, 999, and cg1000 is the first to be dropped.
    for (int i = 0; i < 1200; ++i)
        text += "cg" + std::to_string(i) + "\n";
    OpenWithList(text);
    CEventCgList list;
    ASSERT_EQ(list.Load(m_files), 1);
    EXPECT_EQ(list.GetCount(), 1000);
    EXPECT_EQ(list.Find("cg999"), 999);
    EXPECT_EQ(list.Find("cg1000"), -1);
}

TEST_F(EventCgListTest, NamesAreCutToThirtyOneBytes)
{
    // Thirty letters and one pair make 32 bytes. A cut at 31 would keep a lone lead byte, so the
    // name ends after 30.
    OpenWithList("h\nh\nh\n" + std::string(30, 'a') + U8(u8"ア\n"));
    CEventCgList list;
    ASSERT_EQ(list.Load(m_files), 1);
    EXPECT_EQ(list.GetName(0), std::string(30, 'a')) << "a pair that would straddle the limit is dropped";
}

TEST_F(EventCgListTest, MissingListLeavesItEmptyAndNotLoaded)
{
    OpenWithList("");
    CEventCgList list;
    EXPECT_EQ(list.Load(m_files), 0);
    EXPECT_EQ(list.IsLoaded(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find("anything"), -1);
}

} // namespace

/*
 * Checks the table that remembers which pages and choices of each script were read, from building
 * it out of script texts to saving and reloading its flags. Scripts live in an in-memory map whose
 * names and texts are handed to Build, and a separate helper lays out the save format by hand, so
 * files are compared with bytes the table had no part in. Build comes first; SetPosition then
 * picks the current script and derives the page and choice counters from a byte position. Marking
 * and testing act on that current script, and the saved file holds flags in entry order, without
 * names.
 */
#include "game/runtime/script/CReadState.h"

#include "game/runtime/log/CErrorLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Scripts = std::map<std::string, std::string>;

// The returned reader holds a reference to the map, so the map must outlive it. The lookup is
// exact, case included; an unknown name answers 0 and leaves out untouched.
CReadState::ScriptReader ReaderOf(const Scripts& scripts)
{
    return [&scripts](const std::string& name, std::string& out) {
        const auto it = scripts.find(name);
        if (it == scripts.end())
            return 0;
        out = it->second;
        return 1;
    };
}

// Names come out in the map's sorted order, which fixes the entry indexes used below: a.txt is 0,
// b.txt is 1 and c.txt is 2.
std::vector<std::string> NamesOf(const Scripts& scripts)
{
    std::vector<std::string> names;
    for (const auto& [name, text] : scripts)
        names.push_back(name);
    return names;
}

// kidoku.dat written straight from its layout, independent of CReadState.
struct StoredEntry {
    std::vector<uint8_t> pages;
    std::vector<uint8_t> choices;
};

// Writes a zero word and the entry count, then for each entry its page count, page flags, choice
// count and choice flags. Counts are 32-bit with the low byte first, so 3 becomes 03 00 00 00. The
// default UINT32_MAX means the real number of entries; another value goes into the header as
// given.
std::vector<unsigned char> KidokuBytes(const std::vector<StoredEntry>& entries, uint32_t count = UINT32_MAX)
{
    std::vector<unsigned char> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    u32(0);
    u32(count == UINT32_MAX ? static_cast<uint32_t>(entries.size()) : count);
    for (const StoredEntry& e : entries) {
        u32(static_cast<uint32_t>(e.pages.size()));
        out.insert(out.end(), e.pages.begin(), e.pages.end());
        u32(static_cast<uint32_t>(e.choices.size()));
        out.insert(out.end(), e.choices.begin(), e.choices.end());
    }
    return out;
}

class ReadStateTest : public ::testing::Test {
protected:
    // Three tracked scripts: a.txt (3 pages, 2 choices), b.txt (1 page), c.txt (0 pages, 1 choice).
    Scripts m_scripts{
        {"a.txt", "[s]\r\n一<KW>\r\n<SltAdd 1,x><JumpR sub.txt,t><SltAdd 2,y><KW>二<KW>\r\n"},
        {"b.txt", "<kw>\r\n"},
        {"c.txt", "<sltadd 1,z>\r\n"},
    };
    CReadState m_table;
    CErrorLog m_log;
    fs::path m_dir;

    void SetUp() override
    {
        // The process id and the test name keep tests that run in parallel out of each other's
        // folder, since TearDown deletes it whole.
        m_dir = fs::temp_directory_path() /
                ("readstate_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_log.Init(1, nullptr, File("GameErrorLog.txt"));
        // A fixed clock makes the logged line predictable enough to compare as a whole. tm_year
        // counts from 1900 and tm_mon from 0, so month 11 is logged as 12.
        m_log.SetLocalTimeSource([] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 19;
            t.tm_hour = 4;
            t.tm_min = 5;
            return t;
        });
        m_table.SetErrorLog(&m_log);
        ASSERT_EQ(m_table.Build(NamesOf(m_scripts), ReaderOf(m_scripts)), 1);
    }

    // When the log file does not exist the stream ends at once and the result is an empty string,
    // so a test can compare with "" to say that nothing was logged.
    std::string Logged() const
    {
        const std::vector<unsigned char> bytes = Read(File("GameErrorLog.txt"));
        return {bytes.begin(), bytes.end()};
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::vector<uint8_t> Pages(int i) const { return m_table.Entry(i).pageFlags; }
    std::vector<uint8_t> Choices(int i) const { return m_table.Entry(i).choiceFlags; }

    std::string File(const char* name) const { return (m_dir / name).string(); }

    // The temporary stream is closed at the end of the statement, so the bytes have reached the
    // file before the test goes on to load it.
    void Write(const std::string& path, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::vector<unsigned char> Read(const std::string& path) const
    {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

TEST(ReadStateBuildTest, TracksScriptsInDirectoryOrder)
{
    // Seven names go in and four entries come out. c.csv has the wrong extension, empty.txt has
    // neither a page nor a choice tag, and ver.txt is left out in spite of its page. only.txt
    // shows that a choice without a page is enough to be tracked.
    const Scripts scripts{
        {"b.txt", "<KW>"},
        {"c.csv", "<KW>"},
        {"empty.txt", "no pages here\r\n"},
        {"main.txt", "<KW><SltAdd a><KW>"},
        {"only.txt", "<SltAdd a>"},
        {"ver.txt", "<KW>"},
        {"は.txt", "<KW>"},
    };
    CReadState table;
    ASSERT_EQ(table.Build(NamesOf(scripts), ReaderOf(scripts)), 1);
    ASSERT_EQ(table.EntryCount(), 4);
    EXPECT_EQ(table.Entry(0).name, "b.txt");
    EXPECT_EQ(table.Entry(1).name, "main.txt");
    EXPECT_EQ(table.Entry(1).PageCount(), 2);
    EXPECT_EQ(table.Entry(1).ChoiceCount(), 1);
    EXPECT_EQ(table.Entry(2).name, "only.txt");
    EXPECT_EQ(table.Entry(3).name, "は.txt");
    EXPECT_EQ(table.FindScript("MAIN.TXT"), 1);
    EXPECT_EQ(table.FindScript("ver.txt"), -1);

    // A second Build replaces the first result. With nothing to track it answers 0 and leaves an
    // empty table, on which selecting, testing and marking answer 0 as well.
    const Scripts none{{"ver.txt", "<KW>"}, {"x.txt", "text"}};
    EXPECT_EQ(table.Build(NamesOf(none), ReaderOf(none)), 0);
    EXPECT_EQ(table.EntryCount(), 0);
    EXPECT_EQ(table.SetPosition("x.txt", 0), 0);
    EXPECT_EQ(table.IsPageRead(), 0);
    EXPECT_EQ(table.MarkPageRead(), 0);
}

struct CountCase {
    std::string script;
    // A byte offset into the script, or kWholeScript to count to the end.
    int32_t pos;
    int32_t pages;
    int32_t choices;
};

class ReadStateCountTest : public ::testing::TestWithParam<CountCase> {};

void PrintTo(const CountCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.script) << " @" << c.pos; }

TEST_P(ReadStateCountTest, Counts)
{
    const CountCase& c = GetParam();
    const Scripts scripts{{"s.txt", c.script}};
    CReadState table;
    table.Build(NamesOf(scripts), ReaderOf(scripts));
    EXPECT_EQ(table.CountPages("s.txt", c.pos), c.pages);
    EXPECT_EQ(table.CountChoices("s.txt", c.pos), c.choices);
}

// Tokens are read until one ends at or after the position, and the first is read even at position
// 0, so "<KW>abc<KW>" gives one page there. In "a<KW>b<KW>c" the tags end at 5 and 10: positions 5
// and 6 give one page, but at 7 the text "b", ending at 6, no longer stops the walk and the second
// tag counts. A choice must end before the position: the ten-byte "<SltAdd a>" is not counted at
// 10 but is at 11. "<KW >" is no page, while "<SltAddX>" does count as a choice.
INSTANTIATE_TEST_SUITE_P(Table, ReadStateCountTest,
                         ::testing::Values(CountCase{"<KW>abc<KW>", 0, 1, 0},
                                           CountCase{"<SltAdd a,b>x<KW>", 0, 0, 0},
                                           CountCase{"a<KW>b<SltAdd x><KW>c", CReadState::kWholeScript, 2, 1},
                                           CountCase{"a<KW>b<KW>c", 5, 1, 0},
                                           CountCase{"a<KW>b<KW>c", 6, 1, 0},
                                           CountCase{"a<KW>b<KW>c", 7, 2, 0},
                                           CountCase{"a<KW>bcd<KW>e", 6, 1, 0},
                                           CountCase{"<kw><KW >< KW>", CReadState::kWholeScript, 1, 0},
                                           CountCase{"<SltAdd a><SltAdd b>", 10, 0, 0},
                                           CountCase{"<SltAdd a><SltAdd b>", 11, 0, 1},
                                           CountCase{"<sltadd a><SltAddX><Slt b>", CReadState::kWholeScript, 0, 2},
                                           CountCase{"/*<KW>*/<KW>", CReadState::kWholeScript, 1, 0},
                                           // a '<' inside a label still starts a tag
                                           CountCase{"[<KW>]<KW>", CReadState::kWholeScript, 2, 0},
                                           CountCase{"<KW>", 100, 1, 0}));

TEST_F(ReadStateTest, SetPositionSelectsAndCounts)
{
    const std::string& a = m_scripts["a.txt"];
    // The name matches without regard to case. The character searched for stands right behind the
    // second <KW>, and a page tag that ends at the position counts, hence 2.
    ASSERT_EQ(m_table.SetPosition("A.TXT", static_cast<int32_t>(a.find("二"))), 1);
    EXPECT_EQ(m_table.CurrentEntry(), 0);
    EXPECT_EQ(m_table.PageCounter(), 2);
    EXPECT_EQ(m_table.ChoiceCounter(), 2);
    // A choice tag that ends at the position is not counted: it is the
    // choice being read there (its id is the number of choices before it).
    m_table.SetPosition("a.txt", static_cast<int32_t>(a.find("<JumpR")));
    EXPECT_EQ(m_table.ChoiceCounter(), 0);
    EXPECT_EQ(m_table.SetPosition("none.txt", 0), 0);
    EXPECT_EQ(m_table.CurrentEntry(), 0);   // unchanged
}

TEST_F(ReadStateTest, MarksAndTestsWithinBounds)
{
    EXPECT_EQ(m_table.IsPageRead(), 0);   // no current entry yet
    EXPECT_EQ(m_table.MarkPageRead(), 0);
    EXPECT_EQ(m_table.MarkChoiceRead(0), 0);

    m_table.SetPosition("b.txt", 0);   // its first token is <kw>: counter 1, the only page is 0
    EXPECT_EQ(m_table.PageCounter(), 1);
    EXPECT_EQ(m_table.MarkPageRead(), 0);
    EXPECT_EQ(m_table.IsPageRead(), 0);

    // a.txt opens with a label and text, so no page tag is read at position 0 and the counter
    // starts at page 0.
    m_table.SetPosition("a.txt", 0);
    EXPECT_EQ(m_table.MarkPageRead(), 1);
    EXPECT_EQ(m_table.IsPageRead(), 1);
    m_table.NextPage();
    EXPECT_EQ(m_table.IsPageRead(), 0);
    // MarkChoiceRead takes the choice id as an argument, while IsChoiceRead looks at the choice
    // counter. The counter is still 0 here, so marking id 1 shows up after one NextChoice. Valid
    // ids run from 0 to the choice count less one, which makes 2 the first one refused.
    EXPECT_EQ(m_table.MarkChoiceRead(1), 1);
    EXPECT_EQ(m_table.MarkChoiceRead(2), 0);
    EXPECT_EQ(m_table.MarkChoiceRead(999), 0);
    EXPECT_EQ(m_table.MarkChoiceRead(-1), 0);
    EXPECT_EQ(m_table.IsChoiceRead(), 0);
    m_table.NextChoice();
    EXPECT_EQ(m_table.IsChoiceRead(), 1);
    m_table.NextChoice();
    EXPECT_EQ(m_table.IsChoiceRead(), 0);   // counter at the choice count
    EXPECT_EQ(Pages(0), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(Choices(0), (std::vector<uint8_t>{0, 1}));
}

TEST_F(ReadStateTest, ReturnIntoAScriptKeepsChoiceFlagsWithTheirChoices)
{
    // The player passed the second choice of a.txt, then the Return of the
    // JumpR between the two choices lands in front of that second one.
    const std::string& a = m_scripts["a.txt"];
    m_table.SetPosition("a.txt", 0);
    m_table.MarkChoiceRead(1);
    const int32_t between = static_cast<int32_t>(a.find("<SltAdd 2"));
    // Going back to position 0 resets both counters but keeps the flags. SetPageCounter then
    // recounts pages and choices up to the landing point: one <KW> and the first <SltAdd> lie
    // before it, so the choice counter is 1 and meets the flag set above.
    m_table.SetPosition("a.txt", 0);   // as a script load does
    m_table.SetPageCounter("a.txt", between);
    EXPECT_EQ(m_table.PageCounter(), 1);
    EXPECT_EQ(m_table.ChoiceCounter(), 1);
    EXPECT_EQ(m_table.IsChoiceRead(), 1);
}

TEST_F(ReadStateTest, SavesGoldenBytesAndLoadsThemBack)
{
    m_table.SetPosition("a.txt", 0);
    m_table.MarkPageRead();
    // Two steps take the counter from page 0 to page 2, so page 1 stays unread and the flags
    // become 1, 0, 1.
    m_table.NextPage();
    m_table.NextPage();
    m_table.MarkPageRead();
    m_table.MarkChoiceRead(1);
    m_table.SetPosition("c.txt", 0);
    m_table.MarkChoiceRead(0);

    const std::vector<unsigned char> golden = KidokuBytes({{{1, 0, 1}, {0, 1}}, {{0}, {}}, {{}, {1}}});
    // The literal bytes check the helper itself, so that other tests can rely on it. The header
    // takes 8 bytes and the entries 13, 9 and 9, which makes 39 in all.
    const std::vector<unsigned char> expected{0, 0, 0, 0, 3, 0, 0, 0,                   //
                                              3, 0, 0, 0, 1, 0, 1, 2, 0, 0, 0, 0, 1,    // a.txt
                                              1, 0, 0, 0, 0, 0, 0, 0, 0,                // b.txt
                                              0, 0, 0, 0, 1, 0, 0, 0, 1};               // c.txt
    ASSERT_EQ(golden, expected);

    const std::string path = File("kidoku.dat");
    ASSERT_EQ(m_table.Save(path), 1);
    EXPECT_EQ(Read(path), golden);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // The file holds no script names, so a table must be built from the same scripts before
    // loading for the flags to land on the right entries.
    CReadState back;
    back.Build(NamesOf(m_scripts), ReaderOf(m_scripts));
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.SaveBytes(), golden);
}

TEST_F(ReadStateTest, MissingFileChangesNothing)
{
    // A missing file counts as success and leaves the flags as Build made them, all unread.
    EXPECT_EQ(m_table.Load(File("none.dat")), 1);
    EXPECT_EQ(m_table.SaveBytes(), KidokuBytes({{{0, 0, 0}, {0, 0}}, {{0}, {}}, {{}, {0}}}));
}

TEST_F(ReadStateTest, DifferentEntryCountResetsWithAMessage)
{
    // Two entries are stored against three tracked scripts. Flags are matched by index, so none of
    // the stored ones can be assigned with certainty; Load answers 0, logs the message and the
    // flags read as unread.
    Write(File("kidoku.dat"), KidokuBytes({{{1, 1, 1}, {1, 1}}, {{1}, {}}}));
    EXPECT_EQ(m_table.Load(File("kidoku.dat")), 0);
    EXPECT_EQ(Logged(), "2026/12/19 04:05 : 既読情報が一致しませんので、既読情報を初期化します\r\n");
    EXPECT_EQ(Pages(0), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ReadStateTest, StoredCountsAreNeverTrusted)
{
    // Fewer pages: the rest stays unread. More: the excess is passed over and
    // the entries after it still line up. Odd flag bytes read as 1.
    const auto bytes = KidokuBytes({{{1}, {1, 1, 1, 1}}, {{7, 1, 1}, {}}, {{}, {1}}});
    // a.txt gets one stored page for its three and four stored choices for its two, so two choice
    // bytes are skipped. b.txt then takes the 7 as its single flag, stored as 1, and skips two
    // more bytes. c.txt still finds its own choice.
    ASSERT_EQ(m_table.LoadBytes(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(Pages(0), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(Choices(0), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(Pages(1), (std::vector<uint8_t>{1}));
    EXPECT_EQ(Choices(2), (std::vector<uint8_t>{1}));
    EXPECT_EQ(Logged(), "");
}

TEST_F(ReadStateTest, ShortAndDamagedFilesStopCleanly)
{
    const auto full = KidokuBytes({{{1, 1, 1}, {1, 1}}, {{1}, {}}, {{}, {1}}});
    // Tries each prefix of the file, from no bytes to the whole. Below 8 bytes the header is
    // incomplete and the answer is 0; from 8 on the load succeeds even if the entries break off
    // midway.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        CReadState table;
        table.Build(NamesOf(m_scripts), ReaderOf(m_scripts));
        // An exact-size heap copy, so a read past the end is caught.
        const std::vector<unsigned char> part(full.begin(), full.begin() + n);
        EXPECT_EQ(table.LoadBytes(part.data(), part.size()), n < 8 ? 0 : 1) << n;
    }
    // A huge stored page count must not allocate or read past the end.
    std::vector<unsigned char> huge = KidokuBytes({{{1, 1, 1}, {}}});
    // The helper wrote an entry count of 1; setting its low byte to 3 gets the data past the entry
    // count check. The next four bytes turn the page count of a.txt into 0xFFFFFFFF. Its three
    // flags are still read, then the data runs out and b.txt stays unread.
    huge[4] = 3;
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    EXPECT_EQ(m_table.LoadBytes(huge.data(), huge.size()), 1);
    EXPECT_EQ(Pages(0), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(Pages(1), (std::vector<uint8_t>{0}));
}

TEST_F(ReadStateTest, SaveReplacesTheOldFileWhole)
{
    const std::string path = File("kidoku.dat");
    // The old file is far longer than the 39 bytes saved, so a save that wrote over its start
    // would leave a tail of 0xAB behind.
    Write(path, std::vector<unsigned char>(500, 0xAB));
    m_table.SetPosition("b.txt", 0);
    m_table.Save(path);
    EXPECT_EQ(Read(path), KidokuBytes({{{0, 0, 0}, {0, 0}}, {{0}, {}}, {{}, {0}}}));
}

TEST_F(ReadStateTest, NoSaveWithoutScripts)
{
    const std::string path = File("kidoku.dat");
    const std::vector<unsigned char> old = KidokuBytes({{{1, 1, 1}, {1, 1}}, {{1}, {}}, {{}, {1}}});
    Write(path, old);
    CReadState empty;
    EXPECT_EQ(empty.Build({}, ReaderOf(m_scripts)), 0);
    // Save answers 1 but writes nothing for a table without entries, so the flags of an earlier
    // session survive a start in which no scripts were found.
    EXPECT_EQ(empty.Save(path), 1);
    EXPECT_EQ(Read(path), old);
}

TEST_F(ReadStateTest, UnwritableFolderAnswersOne)
{
    // Together with the test above this means that a 1 from Save does not prove that a file was
    // written.
    EXPECT_EQ(m_table.Save(File("no/such/folder/kidoku.dat")), 1);
}

} // namespace

// The reader and the read-state table over real archives built by our packer.
#include "engine/archive/CArchive.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CScriptText.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Used both to build the archive and to open it; the two must agree for the entries to be
// readable.
constexpr char kKey[] = "QzX7r";

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class ScriptArchiveTest : public ::testing::Test {
protected:
    fs::path m_dir;

    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("scriptarc_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Packs the entries, writes them to msg.arc in the test's folder and opens that file, so the
    // tests run over an archive read from disk. The key is set before Open.
    void Open(CArchive& archive, const std::vector<tools::ArcEntry>& entries)
    {
        std::string error;
        const auto bytes = tools::BuildArchive(entries, tools::ArcOptions(true, kKey), &error);
        ASSERT_TRUE(bytes) << error;
        const std::string path = (m_dir / "msg.arc").string();
        ASSERT_TRUE(tools::WriteFileBytes(path, *bytes, &error)) << error;
        archive.SetKey(kKey);
        ASSERT_EQ(archive.Open(path), 1);
    }
};

TEST_F(ScriptArchiveTest, BuildsFromTheNameDirectory)
{
    CArchive archive;
    // The names are given unsorted and in mixed case. The table lists them in lower case and in
    // name order, leaving out the version script, the .csv and the script without tags, so three
    // of six remain.
    Open(archive, {
                      {"MAIN.TXT", Bytes("<KW><SltAdd 0,a,x><KW>\r\n")},
                      {"VER.TXT", Bytes("<KW>")},
                      {"c.csv", Bytes("<KW>")},
                      {"empty.txt", Bytes("nothing\r\n")},
                      {"は.txt", Bytes("<KW>")},
                      {"b.TXT", Bytes("<KW>")},
                  });
    CReadState table;
    ASSERT_EQ(table.Build(archive), 1);
    ASSERT_EQ(table.EntryCount(), 3);
    EXPECT_EQ(table.Entry(0).name, "b.txt");
    EXPECT_EQ(table.Entry(1).name, "main.txt");
    EXPECT_EQ(table.Entry(2).name, "は.txt");
    EXPECT_EQ(table.Entry(1).PageCount(), 2);
    EXPECT_EQ(table.Entry(1).ChoiceCount(), 1);
    // The first tag ends at 4, before position 5, and the choice tag after it ends at 18 and stops
    // the count, which gives one page.
    ASSERT_EQ(table.SetPosition("Main.txt", 5), 1);
    EXPECT_EQ(table.PageCounter(), 1);
}

TEST_F(ScriptArchiveTest, LoadsAScriptByName)
{
    CArchive archive;
    Open(archive, {{"Main.txt", Bytes("[top]\r\n灯<KW>\r\n")}});
    CScriptText reader(ArchiveFileReader(archive));
    ScriptState state;
    // The result is the text size: 5 bytes of label, 2 of line break, 2 for the character, 4 of
    // tag and 2 of line break. The script name keeps the spelling that was asked for.
    EXPECT_EQ(reader.OpenScript("MAIN.TXT", state), 15);
    EXPECT_STREQ(state.scriptName, "MAIN.TXT");
    EXPECT_EQ(CScriptText::FindLabel(state, "top"), 5);
    EXPECT_EQ(reader.OpenScript("none.txt", state), 0);
    EXPECT_EQ(state.TextSize(), 0);
}

} // namespace

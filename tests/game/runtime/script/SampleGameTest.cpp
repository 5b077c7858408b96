// The sample game's archives, as the build made them, read back through the
// game's file access, the script reader, the read-state table and the
// variable table.
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/CScriptText.h"
#include "game/runtime/script/CVariableTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SampleGameTest : public ::testing::Test {
protected:
    CFileAccess m_files;
    fs::path m_install;

    void SetUp() override
    {
        // The folder name holds the process id but not the test name, so tests of one process use
        // the same path one after another, each removing it in TearDown.
        m_install = fs::temp_directory_path() / ("sample_" + std::to_string(::getpid()));
        fs::create_directories(m_install);
        m_files.CreateArchives();
        m_files.SetInstallPath(m_install.string() + "/");
        const std::string dir = MORIHA2_SAMPLE_DIR;
        ASSERT_EQ(m_files.OpenArchive(kArchiveScript, dir + "/msg.arc", kDataArchiveKey), 1);
        ASSERT_EQ(m_files.OpenArchive(kArchiveData, dir + "/dat.arc", kDataArchiveKey), 1);
        // Reading the size of a known script shows that the archive's directory can be searched
        // before a test depends on it.
        ASSERT_NE(m_files.GetFileSize("main.txt", kArchiveScript), 0u);
    }
    void TearDown() override { fs::remove_all(m_install); }
};

// One page as the player would see it; speaker stays empty when no name was given.
struct Line {
    std::string speaker;
    std::string text;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) { return os << l.speaker << ": " << l.text; }

// Plays the scenario's text the way the interpreter reads it: runs are
// collected per page, jumps and returns are followed across files.
std::vector<Line> Play(CScriptText& reader, ScriptState& state, std::vector<std::string>& scripts)
{
    std::vector<Line> pages;
    Line page;
    int32_t pos = 0;
    std::string token, name, a0, a1, speaker, message;
    // The step limit ends the run if jumps form a loop. TextSize is asked again on each pass
    // because a jump can replace the text in state.
    for (int steps = 0; steps < 1000 && pos < state.TextSize(); ++steps) {
        // While the page is empty a leading line break is dropped; once it holds text the break is
        // kept as part of the page.
        pos = reader.NextToken(state.text, pos, token, page.text.empty() ? 0 : 1);
        if (CScriptText::IsText(token)) {
            // SplitSpeaker fills message in both cases, with the whole run when there is no name,
            // so the append below needs no second branch.
            if (CScriptText::SplitSpeaker(token, speaker, message))
                page.speaker = speaker;
            page.text += message;
            continue;
        }
        reader.ParseCommand(token, name);
        if (CScriptText::IsEqual(name, "KW")) {
            // A page is stored when its <KW> is reached, so text after the last <KW> is not
            // returned. Clearing page also drops the speaker; a name does not carry over to the
            // next page.
            pages.push_back(page);
            page = {};
        } else if (CScriptText::IsEqual(name, "JumpR") || CScriptText::IsEqual(name, "Jump")) {
            const bool call = CScriptText::IsEqual(name, "JumpR");
            std::string label;
            // A second argument decides the form: two arguments name a file and a label, a single
            // one names a label in the current script.
            if (reader.GetArgument(token, 1, a1)) {
                reader.GetArgument(token, 0, a0);
                // The return must be pushed before OpenScript, which puts the new script's name in
                // state. pos already lies behind the tag, so the caller later resumes after it.
                if (call)
                    CScriptText::PushReturn(state, pos, state.scriptName);
                reader.OpenScript(a0, state);
                scripts.push_back(a0);
                label = a1;
            } else {
                reader.GetArgument(token, 0, label);
            }
            // The label index belongs to the loaded script, so the search has to follow
            // OpenScript.
            const int32_t target = CScriptText::FindLabel(state, label);
            if (target >= 0)
                pos = target;
        } else if (CScriptText::IsEqual(name, "Return")) {
            std::string back;
            // Pops the position and the script name together; -1 means the stack was empty and the
            // tag is passed over. This works because the return stack in state outlives the
            // OpenScript of the called file.
            const int32_t target = CScriptText::PopReturn(state, back);
            if (target >= 0) {
                reader.OpenScript(back, state);
                scripts.push_back(back);
                pos = target;
            }
        }
    }
    return pages;
}

TEST_F(SampleGameTest, ScenarioReadsAcrossItsFiles)
{
    CScriptText reader(FileAccessReader(m_files, kArchiveScript));
    ScriptState state;
    ASSERT_GT(reader.OpenScript("station.txt", state), 0);
    EXPECT_GE(CScriptText::FindLabel(state, "START"), 0);
    EXPECT_GE(CScriptText::FindLabel(state, "ending"), 0);

    std::vector<std::string> scripts;
    const std::vector<Line> pages = Play(reader, state, scripts);
    // The list holds scripts opened while playing: the call into memory.txt and the return to
    // station.txt. The first open was made by the test itself and is not in it.
    EXPECT_EQ(scripts, (std::vector<std::string>{"memory.txt", "station.txt"}));
    // Matches the page counts in the read-state test below, six for station.txt and two for
    // memory.txt.
    ASSERT_EQ(pages.size(), 8u);
    EXPECT_EQ(pages[0], (Line{"灯", "今夜も、最終列車は来なかった。"}));
    EXPECT_EQ(pages[2], (Line{"駅員", "「お客さん、もう改札を閉めますよ」"}));
    EXPECT_EQ(pages[4], (Line{"灯", "あの夏、この駅で、ひとつ約束をした。"}));
    EXPECT_EQ(pages[5].text, "約束の中身は、もう思い出せない。\r\nただ、蝉の声がうるさかったことだけを覚えている。");
    EXPECT_EQ(pages[6], (Line{"灯", "……帰ろう。明日はきっと、晴れる。"}));
    EXPECT_EQ(pages[7], (Line{"", "改札の灯りが、ひとつずつ消えていった。"}));
    // Depth 0 shows that the call was matched by its return.
    EXPECT_EQ(state.returns.depth, 0);
}

TEST_F(SampleGameTest, ReadStateOfTheSample)
{
    CReadState table;
    ASSERT_EQ(table.Build(*m_files.GetArchive(kArchiveScript)), 1);
    // In the archive's name order; ver.txt is not tracked.
    ASSERT_EQ(table.EntryCount(), 13);
    const std::vector<std::pair<std::string, int>> expected{
        {"calls.txt", 2},   {"calls2.txt", 3}, {"choices.txt", 16}, {"choices2.txt", 3}, {"images.txt", 41},
        {"letterbox.txt", 4}, {"main.txt", 25}, {"memory.txt", 2}, {"replay_calls.txt", 1},
        {"replay_memory.txt", 1}, {"replay_station.txt", 1}, {"sound.txt", 10}, {"station.txt", 6}};
    // The assertion on 13 entries above keeps the index i inside expected, which has as many rows.
    for (int i = 0; i < table.EntryCount(); ++i) {
        EXPECT_EQ(table.Entry(i).name, expected[i].first);
        EXPECT_EQ(table.Entry(i).PageCount(), expected[i].second) << expected[i].first;
    }

    // No page tag is read at position 0 of memory.txt, so the mark falls on the first of its two
    // pages and the flags become 1, 0.
    table.SetPosition("memory.txt", 0);
    table.MarkPageRead();
    ASSERT_EQ(table.Save(m_files, "kidoku.dat"), 1);
    ASSERT_TRUE(fs::exists(m_install / "sys" / "kidoku.dat"));

    // The second table is built from the same archive, which gives the same entry order, before
    // the saved flags are laid over it.
    CReadState back;
    back.Build(*m_files.GetArchive(kArchiveScript));
    EXPECT_EQ(back.Load(m_files, "kidoku.dat"), 1);
    EXPECT_EQ(back.SaveBytes(), table.SaveBytes());
    EXPECT_EQ(back.Entry(back.FindScript("memory.txt")).pageFlags, (std::vector<uint8_t>{1, 0}));
    // The choice points of the choice scene.
    EXPECT_EQ(table.Entry(2).ChoiceCount(), 9);
}

TEST_F(SampleGameTest, VariablesOfTheSample)
{
    CVariableTable variables(FileAccessReader(m_files, kArchiveData));
    ASSERT_EQ(variables.Load("variable.csv"), 1);
    EXPECT_EQ(variables.NumberCount(), 46);
    EXPECT_EQ(variables.StringCount(), 2);
    EXPECT_EQ(variables.GetValue("trust"), 50);
    EXPECT_EQ(variables.GetValue("G_AUTO_ID"), -1);
    char place[32];
    // The caller passes the size of its buffer along with the buffer, and the result is compared
    // as a NUL-terminated string.
    ASSERT_EQ(variables.GetString("last_place", place, sizeof place), 1);
    EXPECT_STREQ(place, "駅前");
    // A value above the variable's upper limit is accepted with 1 but stored as the limit: 150
    // reads back as 100.
    EXPECT_EQ(variables.SetValue("trust", 150), 1);
    EXPECT_EQ(variables.GetValue("trust"), 100);
    EXPECT_TRUE(CVariableTable::IsGlobalName(variables.GetNumberRecord(2)->name));
}

} // namespace

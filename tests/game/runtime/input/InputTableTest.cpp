/*
 * Checks how the text of an input table turns into one action number per input code, and how keys
 * and action names map to those numbers. Most tests build text with Table(), load it into a fresh
 * CInputTable and read slots back with Get(). The two lookups under it, CodeOfKey() for keys and
 * ActionFromName() for names, are called on the class and need no loaded table. The last test
 * takes the longer way: UTF-8 to CP932, scrambled, descrambled in place and then loaded.
 */
#include "game/runtime/input/CInputTable.h"

#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "platform/win/WinMessages.h"
#include "tools/text/Cp932Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// system2.lib's text as the game reads it: CP932, CR LF, header first.
std::string Table(const std::vector<std::string>& lines)
{
    // Load() drops this first line, so the first element of lines lands in slot 0.
    std::string text = "入力,動作\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(InputTable, LineNFillsSlotNAfterTheHeader)
{
    // Slot numbers count data lines from 0, so "enter" on the fifth line is slot 4, the code that
    // VK_RETURN maps to further down.
    const std::string text = Table({"wheel,バックログ", "none,", "left,決定", "right,ウィンドウ消去", "enter,決定2"});
    CInputTable table;
    ASSERT_EQ(table.Load(text.data(), text.size()), 1);
    EXPECT_EQ(table.Get(0), kActionBacklog);
    EXPECT_EQ(table.Get(1), 0);
    EXPECT_EQ(table.Get(2), kActionDecide);
    EXPECT_EQ(table.Get(3), kActionHideWindow);
    EXPECT_EQ(table.Get(4), kActionDecide2);
    for (int code = 5; code < CInputTable::kCodeCount; ++code)
        EXPECT_EQ(table.Get(code), 0) << "slots after the last line stay 0: " << code;
    // Codes on either side of the range 0 to 35 answer 0, the same as an unassigned slot.
    EXPECT_EQ(table.Get(-1), 0);
    EXPECT_EQ(table.Get(36), 0);
}

// The action name is everything after the first comma, as it stands.
TEST(InputTable, NamesAreTakenByteForByte)
{
    struct Row {
        const char* line;
        int action;
    };
    const Row rows[] = {
        {"a,決定", kActionDecide},
        {"a,決定 ", 0},              // a trailing blank is part of the name
        {"a, 決定", 0},
        {"a,決定,x", 0},             // the rest of the line, commas and all
        {"no comma 決定", 0},
        {",セーブ", kActionSave},     // an empty label
        {"ソ,ロード", kActionLoad},   // a label whose trail byte is '\'
        {"a,unknown", 0},
        {"a,履歴スクロール", kActionBacklog},
        {"a,タスクビュア", kActionTaskViewer},
    };
    for (const Row& r : rows) {
        // Each row is loaded as the single data line of its own table, so its action is always in
        // slot 0.
        const std::string text = Table({r.line});
        CInputTable table;
        table.Load(text.data(), text.size());
        EXPECT_EQ(table.Get(0), r.action) << r.line;
    }
}

TEST(InputTable, ExtraLinesAreIgnoredAndMissingTextLoadsNothing)
{
    // Forty data lines are four more than the slots: index 35 fills the last slot and index 36 has
    // nowhere to go.
    std::vector<std::string> lines(40, "k,決定");
    lines[35] = "k,ゲーム終了";
    lines[36] = "k,セーブ";
    const std::string text = Table(lines);
    CInputTable table;
    table.Load(text.data(), text.size());
    EXPECT_EQ(table.Get(35), kActionQuit);
    EXPECT_EQ(table.Get(34), kActionDecide);

    EXPECT_EQ(table.Load(nullptr, 0), 0);
    EXPECT_EQ(table.Get(35), 0) << "a failed load leaves the table empty";
    // A header without a line end still counts as a successful load, with no slot filled.
    const std::string headerOnly = "入力,動作";
    EXPECT_EQ(table.Load(headerOnly.data(), headerOnly.size()), 1);
    EXPECT_EQ(table.Get(0), 0);
}

// NUL bytes, lone lead bytes and lines longer than a field can hold read
// without running past the buffer.
TEST(InputTable, DamagedTextStaysInsideItsBuffer)
{
    // The explicit length 7 keeps the NUL inside the string: two bytes for "a,", one NUL and four
    // CP932 bytes for the name.
    std::string text = Table({std::string("a,\0決定", 7), std::string(400, 'x') + ",決定", "a,\x83"});
    // Removing the final CR LF makes the lone lead byte the very last byte of the buffer, where a
    // reader that expects a trail byte would step outside.
    text.pop_back();
    text.pop_back();
    CInputTable table;
    table.Load(text.data(), text.size());
    EXPECT_EQ(table.Get(0), kActionDecide) << "NUL bytes are stepped over";
    EXPECT_EQ(table.Get(2), 0);
}

TEST(InputTable, ActionFromNameFollowsTheListAndTheTimedChoice)
{
    struct Row {
        const char* name;
        int action;
        bool duringTimedChoice;
    };
    const Row rows[] = {
        {"決定", 1, true},           {"決定2", 2, true},          {"取消", 3, true},
        {"ウィンドウ消去", 4, false}, {"オート", 5, false},        {"スキップ", 6, false},
        {"セーブ", 7, false},         {"ロード", 8, false},        {"フロー", 9, false},
        {"クイックセーブ", 10, true}, {"クイックロード", 11, true}, {"メニュー", 12, true},
        {"メニューを閉じる", 13, true}, {"コンフィグ", 14, false},  {"バックログ", 15, false},
        {"履歴スクロール", 15, true}, {"履歴上へ", 16, true},       {"履歴下へ", 17, true},
        {"タイトルへ戻る", 18, true}, {"ゲーム終了", 19, true},     {"パニックボタン", 20, true},
        {"サーフェイスビュア", 21, true}, {"サウンドビュア", 22, true}, {"スクリプトビュア", 23, true},
        {"タスクビュア", 24, true},
    };
    for (const Row& r : rows) {
        // The timed-choice filter goes by name, not by number: バックログ and 履歴スクロール both give 15, yet
        // just the second still works during a timed choice.
        EXPECT_EQ(CInputTable::ActionFromName(r.name), r.action) << r.name;
        EXPECT_EQ(CInputTable::ActionFromName(r.name, true), r.duringTimedChoice ? r.action : 0) << r.name;
    }
    EXPECT_EQ(CInputTable::ActionFromName(""), 0);
    EXPECT_EQ(CInputTable::ActionFromName("決定2 "), 0);
}

TEST(InputTable, KeysAndTheirCodes)
{
    struct Row {
        WPARAM key;
        int code;
    };
    // The function keys run on from 16, so F7 is 16 + 6 = 22, and 0x7C, the key after F12, has no
    // code.
    const Row rows[] = {
        {VK_RETURN, 4}, {VK_SPACE, 5}, {VK_CONTROL, 6}, {VK_SHIFT, 7}, {VK_BACK, 8},    {VK_DELETE, 9},
        {VK_INSERT, 10}, {VK_HOME, 11}, {VK_END, 12},   {VK_PRIOR, 13}, {VK_NEXT, 14},  {VK_ESCAPE, 15},
        {VK_F1, 16},    {VK_F7, 22},   {VK_F12, 27},    {'S', 28},      {'L', 29},      {'O', 30},
        {'A', -1},      {VK_LEFT, -1}, {VK_TAB, -1},    {'Z', -1},      {0x7C, -1},     {VK_MENU, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CInputTable::CodeOfKey(r.key), r.code) << r.key;
}

// The sample game's table, scrambled as the build scrambles it, reads back
// through the game's descrambling.
TEST(InputTable, ScrambledTableReadsBack)
{
    std::string error;
    const char8_t utf8[] = u8"入力,動作\n左,決定\n右,スキップ\n";
    const auto text = tools::Utf8ToCp932Text(reinterpret_cast<const char*>(utf8), &error);
    // The conversion can fail, so the result is checked before it is dereferenced below.
    ASSERT_TRUE(text) << error;
    std::vector<std::uint8_t> bytes = tools::ScrambleLib(*text, kLibKey);
    DescrambleIfLib("system2.lib", bytes.data(), bytes.size());
    CInputTable table;
    table.Load(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(table.Get(0), kActionDecide);
    EXPECT_EQ(table.Get(1), kActionSkip);
}

} // namespace

/*
 * Drives a table of script variables through CSV text, record access, lookups and its stored byte
 * form. LoadText fills the table directly, while Load first asks the reader passed to the
 * constructor for the contents. Numbers and strings live in two separately indexed lists that
 * share one row count, so a record's index and its row can differ. The expected lengths count
 * bytes in a narrow encoding where a Japanese character takes two, which decides where long names
 * and texts are cut.
 */
#include "game/runtime/script/CVariableTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A copy of one numeric record with an owned name, so whole lists compare with ==. The braces in
// the cases fill the members in declaration order: {0, "a", 5, 1, 10} is row 0, value 5, range 1
// to 10.
struct Number {
    int32_t row;
    std::string name;
    int32_t value, minimum, maximum;
    bool operator==(const Number&) const = default;
};
struct Text {
    int32_t row;
    std::string name;
    std::string text;
    bool operator==(const Text&) const = default;
};

// Found by argument-dependent lookup when an expectation fails, so it has to stay in the same
// namespace as Number. A record prints as 0:a=5[1,10] instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Number& n)
{
    return os << n.row << ":" << n.name << "=" << n.value << "[" << n.minimum << "," << n.maximum << "]";
}
std::ostream& operator<<(std::ostream& os, const Text& t) { return os << t.row << ":" << t.name << "=" << t.text; }

// Copies the records in index order. The index stays below NumberCount(), which is why the
// returned pointer is used without a null check.
std::vector<Number> Numbers(CVariableTable& table)
{
    std::vector<Number> out;
    for (int i = 0; i < table.NumberCount(); ++i) {
        const NumberVariable* v = table.GetNumberRecord(i);
        out.push_back({v->row, v->name, v->value, v->minimum, v->maximum});
    }
    return out;
}

std::vector<Text> Texts(CVariableTable& table)
{
    std::vector<Text> out;
    for (int i = 0; i < table.StringCount(); ++i) {
        const StringVariable* v = table.GetStringRecord(i);
        out.push_back({v->row, v->name, v->text});
    }
    return out;
}

// One CSV input with the complete contents expected of both lists. Anything extra in either list
// fails the case too, because whole vectors are compared.
struct CsvCase {
    const char* what;
    std::string csv;
    std::vector<Number> numbers;
    std::vector<Text> texts;
};

// Googletest picks this up for the parameter's printed form, so a failing case shows its
// description and not a dump of the structure.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.what; }

class VariableCsvTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(VariableCsvTest, Loads)
{
    const CsvCase& c = GetParam();
    CVariableTable table;
    // The answer is 1 even for empty text: having no variables counts as a successful load.
    ASSERT_EQ(table.LoadText(c.csv), 1);
    EXPECT_EQ(Numbers(table), c.numbers);
    EXPECT_EQ(Texts(table), c.texts);
}

// The first line is skipped whatever it says. The LF case below uses just "h" and still loads, so
// columns are taken by position and not by these titles.
const char kHeader[] = "type,name,value,min,max\r\n";

// Rows count data lines of both kinds: trust is 0, place 1, name 2 and visits 3, though visits has
// index 1 among the numbers. Columns left out inherit from the line before: after a=5[1,10], the
// line "b,7" gives 7[1,10], and "c,,2," then gives 7[2,10]. In the atoi case "  +12abc" reads as
// 12, "-x" as 0, and 99999999999 stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableCsvTest,
    ::testing::Values(
        CsvCase{"both kinds, rows counted across them",
                std::string(kHeader) + "NUM,trust,50,0,100\r\nSTR,place,駅前\r\nstr,name,灯\r\nNUM,visits,-3,-5,9\r\n",
                {{0, "trust", 50, 0, 100}, {3, "visits", -3, -5, 9}},
                {{1, "place", "駅前"}, {2, "name", "灯"}}},
        CsvCase{"empty columns keep the line before's",
                std::string(kHeader) + "NUM,a,5,1,10\r\nNUM,b,7\r\nNUM,c,,2,\r\n",
                {{0, "a", 5, 1, 10}, {1, "b", 7, 1, 10}, {2, "c", 7, 2, 10}},
                {}},
        CsvCase{"empty columns on the first line", std::string(kHeader) + "NUM,a\r\nSTR,s\r\n",
                {{0, "a", 0, 0, 0}},
                {{1, "s", ""}}},
        CsvCase{"an empty type keeps the line before's kind in the one pass",
                std::string(kHeader) + "STR,s,x\r\n,t,y\r\nNUM,n,1,0,5\r\n,m,2\r\n",
                {{2, "n", 1, 0, 5}, {3, "m", 2, 0, 5}},
                {{0, "s", "x"}, {1, "t", "y"}}},
        CsvCase{"a blank line repeats the line before",
                std::string(kHeader) + "NUM,a,1,0,9\r\n\r\nNUM,b,2,0,9\r\n",
                {{0, "a", 1, 0, 9}, {1, "a", 1, 0, 9}, {2, "b", 2, 0, 9}},
                {}},
        CsvCase{"any type but STR is numeric", std::string(kHeader) + "FLAG,f,1,0,1\r\nSTRING,g,2,0,3\r\n",
                {{0, "f", 1, 0, 1}, {1, "g", 2, 0, 3}},
                {}},
        CsvCase{"numbers read like atoi", std::string(kHeader) + "NUM,a,  +12abc,-x,99999999999\r\n",
                {{0, "a", 12, 0, 2147483647}},
                {}},
        CsvCase{"LF lines and no line end at the end", "h\nNUM,a,1,0,2\nSTR,s,t",
                {{0, "a", 1, 0, 2}},
                {{1, "s", "t"}}},
        CsvCase{"only a header", "type,name\r\n", {}, {}},
        CsvCase{"nothing at all", "", {}, {}}));

TEST(VariableCsvTest, LongNamesAndTexts)
{
    // Thirty single bytes and two double-byte characters: a cut after 31 bytes keeps the first
    // half of the first Japanese character.
    const std::string name = std::string(30, 'n') + "名前";   // 34 bytes
    // 1 + 100 * 2 = 201 bytes, long for a CSV column but below the 255 that a text can hold, so it
    // must come back whole.
    std::string text = "a";
    for (int i = 0; i < 100; ++i)
        text += "字";
    CVariableTable table;
    table.LoadText(std::string(kHeader) + "STR," + name + "," + text + "\r\n");
    ASSERT_EQ(table.StringCount(), 1);
    const StringVariable* v = table.GetStringRecord(0);
    // The name keeps its first 31 bytes exactly, even inside a character.
    EXPECT_EQ(std::string(v->name), name.substr(0, 31));
    EXPECT_EQ(std::string(v->text), text);
    // The stored name is the cut one, and the search does not cut its key to match: the 31-byte
    // prefix finds the record, the full 34 bytes do not.
    EXPECT_EQ(table.FindString(name.substr(0, 31)), v);
    EXPECT_EQ(table.FindString(name), nullptr);
}

TEST(VariableTableTest, MissingFileLeavesAnEmptyTable)
{
    CVariableTable table([](const std::string&, std::string&) { return 0; });
    // Puts a variable in first, so the empty table after the failed Load shows that old contents
    // are dropped and not kept.
    table.LoadText(std::string(kHeader) + "NUM,a,1,0,9\r\n");
    EXPECT_EQ(table.Load("variable.csv"), 0);
    EXPECT_EQ(table.NumberCount(), 0);
    // An unknown name reads as 0, the same as a variable holding 0. The setters and GetString
    // below report the missing name through their own 0 result.
    EXPECT_EQ(table.GetValue("a"), 0);
    EXPECT_EQ(table.SetValue("a", 1), 0);
    EXPECT_EQ(table.SetString("a", "x"), 0);
    char buffer[8];
    EXPECT_EQ(table.GetString("a", buffer, sizeof buffer), 0);
}

TEST(VariableTableTest, LoadsThroughTheReader)
{
    std::string asked;
    // The lambda holds asked by reference, which is why asked is declared before the table and
    // outlives it. Its result of 1 is what tells Load that the text was delivered.
    CVariableTable table([&](const std::string& name, std::string& out) {
        asked = name;
        out = std::string(kHeader) + "NUM,g_clear,0,0,1\r\n";
        return 1;
    });
    EXPECT_EQ(table.Load("variable.csv"), 1);
    EXPECT_EQ(asked, "variable.csv");
    EXPECT_EQ(table.NumberCount(), 1);
}

// A range, the value written and the value expected back. The minimum may exceed the maximum, to
// pin down the order of the two checks.
struct ClampCase {
    int32_t minimum, maximum, value, stored;
};

class SetValueTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SetValueTest, Clamps)
{
    const ClampCase& c = GetParam();
    CVariableTable table;
    table.LoadText(std::string(kHeader) + "NUM,v,0," + std::to_string(c.minimum) + "," + std::to_string(c.maximum) +
                   "\r\n");
    // Clamping is not a failure: the answer is 1 as soon as the name is found, even when another
    // value is stored.
    ASSERT_EQ(table.SetValue("v", c.value), 1);
    EXPECT_EQ(table.GetValue("v"), c.stored);
}

// The results fit a check of the maximum first (at or above it gives the maximum) and of the
// minimum second. With the range 5 to 3, the value 4 is above 3 and becomes 3, while 2 passes the
// first check, is below 5 and becomes 5. Swapping the checks would turn 4 into 5.
INSTANTIATE_TEST_SUITE_P(Table, SetValueTest,
                         ::testing::Values(ClampCase{0, 10, -5, 0}, ClampCase{0, 10, 10, 10}, ClampCase{0, 10, 11, 10},
                                           ClampCase{0, 10, 5, 5}, ClampCase{5, 3, 1, 5}, ClampCase{5, 3, 4, 3},
                                           ClampCase{5, 3, 2, 5},
                                           // Below the minimum and at the maximum: the maximum.
                                           ClampCase{5, 3, 3, 3}));

TEST(VariableTableTest, Lookups)
{
    CVariableTable table;
    table.LoadText(std::string(kHeader) + "NUM,g_clear,0,0,1\r\nNUM,フラグア,1,0,9\r\nNUM,フラグヂ,2,0,9\r\nSTR,s,x\r\n");
    // Names match regardless of ASCII case, and the lookup returns the very record that the index
    // gives.
    EXPECT_EQ(table.FindNumber("G_CLEAR"), table.GetNumberRecord(0));
    // In Shift JIS the last characters of these two names are 83 41 and 83 61, so their second
    // bytes look like 'A' and 'a'. Folding case byte by byte would make the names equal, and the
    // second lookup would return 1 instead of 2.
    EXPECT_EQ(table.GetValue("フラグア"), 1);
    EXPECT_EQ(table.GetValue("フラグヂ"), 2);
    EXPECT_EQ(table.GetValue("s"), 0);   // a string is not a number
    EXPECT_EQ(table.FindString("S"), table.GetStringRecord(0));
    // Indices on both sides of the valid range give null: -1, and the count itself, which is one
    // past the last record.
    EXPECT_EQ(table.GetNumberRecord(-1), nullptr);
    EXPECT_EQ(table.GetNumberRecord(table.NumberCount()), nullptr);
    EXPECT_EQ(table.GetStringRecord(1), nullptr);
    EXPECT_EQ(table.FindNumber(""), nullptr);
}

TEST(VariableTableTest, Strings)
{
    CVariableTable table;
    table.LoadText(std::string(kHeader) + "STR,s,あいう\r\n");
    // Filled with 'x' so that a missing terminator cannot go unnoticed in the string comparison
    // below.
    char small[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(table.GetString("s", small, sizeof small), 1);
    // Four bytes leave three for text, which is one and a half characters. The half is dropped,
    // unlike in a stored name, and the call still answers 1.
    EXPECT_STREQ(small, "あ");

    std::string text = "a";
    for (int i = 0; i < 150; ++i)
        text += "字";
    ASSERT_EQ(table.SetString("S", text), 1);
    char big[300];
    table.GetString("s", big, sizeof big);
    // 1 + 150 * 2 = 301 bytes are cut to 255, leaving one byte for the terminator. The leading "a"
    // makes the cut fall between characters: 1 + 127 * 2 = 255.
    EXPECT_EQ(std::string(big), text.substr(0, 255));
}

TEST(VariableTableTest, GlobalNames)
{
    // The prefix is "g_" in either case and has to stand at the start. A lone "G" is too short,
    // and "gclear" lacks the underscore.
    EXPECT_TRUE(CVariableTable::IsGlobalName("g_clear"));
    EXPECT_TRUE(CVariableTable::IsGlobalName("G_title_end"));
    EXPECT_FALSE(CVariableTable::IsGlobalName("flag_g_x"));
    EXPECT_FALSE(CVariableTable::IsGlobalName("G"));
    EXPECT_FALSE(CVariableTable::IsGlobalName("gclear"));
}

// Pins the stored layout byte for byte: row at 0, name at 4 (32 bytes), then for numbers value at
// 36, minimum at 40 and maximum at 44, 48 bytes in total. A string record has its text at 36 (256
// bytes), 292 in total. Changing an offset or a width here makes stored records unreadable.
TEST(VariableRecordTest, GoldenBytes)
{
    NumberVariable n{};
    n.row = 3;
    std::memcpy(n.name, "trust", 5);
    n.value = -2;
    n.minimum = 0x01020304;
    n.maximum = 100;
    unsigned char nb[48];
    // The 0xCC fill exposes bytes that Store leaves unwritten, since the expected array is zero
    // wherever it is not set.
    std::memset(nb, 0xCC, sizeof nb);
    n.Store(nb);
    unsigned char expected[48] = {3, 0, 0, 0, 't', 'r', 'u', 's', 't'};
    // Little-endian integers: -2 is FE FF FF FF, and 0x01020304 is stored as 4, 3, 2, 1.
    const unsigned char tail[] = {0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 100, 0, 0, 0};
    std::memcpy(expected + 36, tail, sizeof tail);
    EXPECT_EQ(0, std::memcmp(nb, expected, sizeof nb));

    StringVariable s{};
    s.row = 1;
    std::memcpy(s.name, "place", 5);
    std::memcpy(s.text, "駅前", 4);
    unsigned char sb[292];
    std::memset(sb, 0xCC, sizeof sb);
    s.Store(sb);
    unsigned char sexpected[292] = {1, 0, 0, 0, 'p', 'l', 'a', 'c', 'e'};
    std::memcpy(sexpected + 36, "駅前", 4);
    EXPECT_EQ(0, std::memcmp(sb, sexpected, sizeof sb));

    NumberVariable n2{};
    n2.Restore(nb);
    EXPECT_EQ(n2.value, -2);
    EXPECT_EQ(n2.maximum, 100);
    EXPECT_STREQ(n2.name, "trust");
}

TEST(VariableRecordTest, RecordsFromFilesAreTerminated)
{
    unsigned char bytes[292];
    // No zero byte anywhere, so both terminators have to come from Restore: 31 characters of name
    // and 255 of text remain.
    std::memset(bytes, 'x', sizeof bytes);
    StringVariable s{};
    s.Restore(bytes);
    EXPECT_EQ(strnlen(s.name, sizeof s.name), 31u);
    EXPECT_EQ(strnlen(s.text, sizeof s.text), 255u);

    CVariableTable table;
    table.LoadText(std::string(kHeader) + "NUM,a,1,0,9\r\nSTR,b,t\r\n");
    NumberVariable n{};
    std::memset(n.name, 'y', sizeof n.name);
    n.row = 7;
    n.value = 4;
    // The name selects the record, then the whole record is replaced, row and name included. Index
    // 0 stays its place, but it is now found under the new name.
    ASSERT_EQ(table.SetNumberRecord("A", n), 1);
    const NumberVariable* stored = table.GetNumberRecord(0);
    EXPECT_EQ(stored->row, 7);
    EXPECT_EQ(std::string(stored->name), std::string(31, 'y'));
    // A record handed over unterminated (as a save file may hold it) is
    // terminated by the table itself.
    StringVariable raw;
    std::memset(&raw, 'z', sizeof raw);
    EXPECT_EQ(table.SetStringRecord("b", raw), 1);
    EXPECT_EQ(strnlen(table.GetStringRecord(0)->name, 32), 31u);
    EXPECT_EQ(strnlen(table.GetStringRecord(0)->text, 256), 255u);
    EXPECT_EQ(table.SetNumberRecord("none", n), 0);
}

TEST(VariableTableTest, AllocateZeroFills)
{
    CVariableTable table;
    table.LoadText(std::string(kHeader) + "NUM,a,1,0,9\r\n");
    // Old contents go: two zeroed records replace the variable "a", with empty names and values of
    // 0. Negative counts, as below, leave both lists empty.
    table.Allocate(2, 0);
    ASSERT_EQ(table.NumberCount(), 2);
    EXPECT_EQ(table.GetNumberRecord(0)->value, 0);
    EXPECT_STREQ(table.GetNumberRecord(1)->name, "");
    table.Allocate(-1, -1);
    EXPECT_EQ(table.NumberCount(), 0);
    EXPECT_EQ(table.StringCount(), 0);
}

} // namespace

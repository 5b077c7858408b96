/*
 * Checks how script text is cut into runs and tags, how a tag is split into name and arguments,
 * and how speakers, labels and return positions are handled. Most groups are tables of cases that
 * one test body walks through. Positions are byte offsets, and a Japanese character takes two
 * bytes, whose second may equal an ASCII sign such as a bracket. Loading a script fills its text
 * and label index in a ScriptState, which also carries the return stack that is stored and
 * restored as a fixed block of bytes.
 */
#include "game/runtime/script/CScriptText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The text in a heap block of exactly its size, so that AddressSanitizer
// catches any read past its end.
class ExactText {
public:
    explicit ExactText(std::string_view s) : m_bytes(s.begin(), s.end()) {}
    // The view has no closing NUL and points into this object, so the object must stay alive while
    // the view is used.
    std::string_view View() const { return {m_bytes.data(), m_bytes.size()}; }

private:
    std::vector<char> m_bytes;
};

struct Token {
    std::string bytes;
    // Where the next read starts. It can lie further on than the length of bytes suggests, since
    // comments, labels and dropped breaks are passed over.
    int32_t next;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t)
{
    os << '"';
    for (unsigned char c : t.bytes) {
        // Bytes outside printable ASCII are shown in hex, so a failure over a split character can
        // be read. The switch back to decimal matters because the position is printed next.
        if (c >= 0x20 && c < 0x7F)
            os << c;
        else
            os << "\\x" << std::hex << int(c) << std::dec;
    }
    return os << "\"@" << t.next;
}

// Reads the whole text the way the interpreter does: a token is taken as
// long as the read position lies before the end.
std::vector<Token> Tokens(std::string_view script, int keep)
{
    ExactText text(script);
    CScriptText reader;
    std::vector<Token> tokens;
    std::string out;
    // The loop ends because each token moves the position forward, even when the token comes out
    // empty.
    for (int32_t pos = 0; pos < static_cast<int32_t>(script.size());) {
        pos = reader.NextToken(text.View(), pos, out, keep);
        tokens.push_back({out, pos});
    }
    return tokens;
}

struct TokenCase {
    const char* what;
    std::string script;
    // Passed on to NextToken: 0 stands for an empty message window and drops a leading line break,
    // 1 for a window with text and keeps it. After a tag, "\r\nabc" is read as "abc" or as
    // "\r\nabc".
    int keep;
    std::vector<Token> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.what; }

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, ReadsTokens)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(Tokens(c.script, c.keep), c.tokens) << c.what;
}

// One ASCII byte and 550 two-byte characters make 1101 bytes. The leading "a" puts the characters
// at odd offsets, so a plain cut at 1022 would split one; the whole characters before it end at 1
// + 2 * 510 = 1021.
const std::string kLong1101 = "a" + [] {
    std::string s;
    for (int i = 0; i < 550; ++i)
        s += "あ";
    return s;
}();

// A tag may have 259 bytes: 5 + 253 + 1 passes, while 5 + 300 + 1 = 306 gives an empty token and
// reading goes on behind it. A run of 1023 bytes stays whole, but one of 1024 is cut to 1022 and
// the position still moves to 1024, so the cut bytes do not come back in the next token.
// Parentheses hide '>' from the first '(' to the first ')' without nesting, so "<If ((a>1)>2)>"
// ends at 11. A lone lead byte takes the next byte as its second half, which is why the '<' after
// it starts no tag.
INSTANTIATE_TEST_SUITE_P(
    Table, NextTokenTest,
    ::testing::Values(
        TokenCase{"run, tag, trailing break", "abc<KW>\r\n", 0, {{"abc", 3}, {"<KW>", 7}, {"", 9}}},
        TokenCase{"trailing break kept", "abc<KW>\r\n", 1, {{"abc", 3}, {"<KW>", 7}, {"\r\n", 9}}},
        TokenCase{"leading break with text in window", "<KW>\r\nabc<KW>", 1,
                  {{"<KW>", 4}, {"\r\nabc", 9}, {"<KW>", 13}}},
        TokenCase{"leading break dropped", "<KW>\r\nabc<KW>", 0, {{"<KW>", 4}, {"abc", 9}, {"<KW>", 13}}},
        TokenCase{"label line, window empty", "[L1]\r\nabc<KW>", 0, {{"abc", 9}, {"<KW>", 13}}},
        TokenCase{"label line, window holds text", "[L1]\r\nabc<KW>", 1, {{"\r\nabc", 9}, {"<KW>", 13}}},
        TokenCase{"line comment keeps its break", "a// c\r\nb<KW>", 0, {{"a\r\nb", 8}, {"<KW>", 12}}},
        TokenCase{"block comment", "a/* x */b<KW>", 0, {{"ab", 9}, {"<KW>", 13}}},
        TokenCase{"comment hides a tag", "a/*<X>*/b<KW>", 0, {{"ab", 9}, {"<KW>", 13}}},
        TokenCase{"double-byte with trail '['", "データー<KW>", 0, {{"データー", 8}, {"<KW>", 12}}},
        TokenCase{"label with trail ']'", "[ゾーン]x<KW>", 0, {{"x", 9}, {"<KW>", 13}}},
        TokenCase{"parentheses shield '>'", "<If a,(b>3)>", 0, {{"<If a,(b>3)>", 12}}},
        TokenCase{"unshielded '>' ends the tag", "<If a,b>3>", 0, {{"<If a,b>", 8}, {"3>", 10}}},
        TokenCase{"second '(' changes nothing", "<If ((a>1)>2)>", 0, {{"<If ((a>1)>", 11}, {"2)>", 14}}},
        TokenCase{"two labels in a row", "[a][b]x<KW>", 0, {{"x", 7}, {"<KW>", 11}}},
        TokenCase{"label then double-byte '['", "[a]ー<KW>", 0, {{"ー", 5}, {"<KW>", 9}}},
        TokenCase{"comments in a row", "/*x*///y\r\nz<KW>", 0, {{"z", 11}, {"<KW>", 15}}},
        TokenCase{"comment then label", "a/**/[b]c<KW>", 0, {{"ac", 9}, {"<KW>", 13}}},
        TokenCase{"tag at the very end", "abc<KW>", 0, {{"abc", 3}, {"<KW>", 7}}},
        TokenCase{"text at the very end", "<KW>abc", 0, {{"<KW>", 4}, {"abc", 7}}},
        TokenCase{"unterminated tag", "x<KW", 0, {{"x", 1}, {"", 4}}},
        TokenCase{"unterminated comment", "/* x", 0, {{"", 4}}},
        TokenCase{"lone lead byte at the end", "abc\x81", 0, {{"abc\x81", 4}}},
        TokenCase{"lone lead byte before a tag", "a\x81<KW>", 0, {{"a\x81<KW>", 6}}},
        TokenCase{"unterminated label", "[abc", 0, {{"", 4}}},
        TokenCase{"unterminated label before a tag", "x[ab<KW>", 0, {{"x", 4}, {"<KW>", 8}}},
        TokenCase{"NUL ends the text", "ab\0<KW>cd"s, 0, {{"ab", 9}}},
        TokenCase{"tag over 259 bytes is skipped", "<Mov " + std::string(300, 'x') + "><KW>", 0,
                  {{"", 306}, {"<KW>", 310}}},
        TokenCase{"tag of 259 bytes runs", "<Mov " + std::string(253, 'x') + ">", 0,
                  {{"<Mov " + std::string(253, 'x') + ">", 259}}},
        TokenCase{"run of 1023 bytes stays whole", std::string(1023, 'a') + "<KW>", 0,
                  {{std::string(1023, 'a'), 1023}, {"<KW>", 1027}}},
        TokenCase{"run of 1024 bytes is cut", std::string(1024, 'a') + "<KW>", 0,
                  {{std::string(1022, 'a'), 1024}, {"<KW>", 1028}}},
        TokenCase{"long run cut at a boundary", kLong1101 + "<KW>", 0,
                  {{kLong1101.substr(0, 1021), 1101}, {"<KW>", 1105}}}));

TEST(NextTokenTest, PositionOutsideTheText)
{
    CScriptText reader;
    std::string out = "stale";
    // A position behind the end is brought back to the text size, 4, and the old content of out is
    // cleared. A negative position reads from the start.
    EXPECT_EQ(reader.NextToken("<KW>", 9, out, 0), 4);
    EXPECT_EQ(out, "");
    EXPECT_EQ(reader.NextToken("<KW>", -5, out, 0), 4);
    EXPECT_EQ(out, "<KW>");
}

TEST(ScriptTextTest, IsTextAndIsEqual)
{
    EXPECT_EQ(CScriptText::IsText("abc"), 1);
    EXPECT_EQ(CScriptText::IsText("<KW>"), 0);
    EXPECT_EQ(CScriptText::IsEqual("kw", "KW"), 1);
    EXPECT_EQ(CScriptText::IsEqual("kw", "KWX"), 0);
    // ア (83 41) and ヂ (83 61) differ only by an ASCII case bit in the trail byte.
    EXPECT_EQ(CScriptText::IsEqual("ア", "ヂ"), 0);
}

struct CommandCase {
    std::string tag;
    std::string name;
    // The arguments after trimming; their number is also what ParseCommand must return.
    std::vector<std::string> args;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.tag); }

class ParseCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ParseCommandTest, SplitsNameAndArguments)
{
    const CommandCase& c = GetParam();
    CScriptText reader;
    std::string name;
    ASSERT_EQ(reader.ParseCommand(c.tag, name), static_cast<int>(c.args.size())) << c.tag;
    EXPECT_EQ(name, c.name);
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        // The preset value shows that GetArgument really wrote its result, which matters where the
        // expected argument is empty.
        std::string arg = "untouched";
        ASSERT_EQ(reader.GetArgument(c.tag, static_cast<int>(i), arg), 1) << c.tag << " #" << i;
        EXPECT_EQ(arg, c.args[i]) << c.tag << " #" << i;
    }
    // An index one past the last argument, or a negative one, answers 0 and leaves the output as
    // it was.
    std::string past = "untouched";
    EXPECT_EQ(reader.GetArgument(c.tag, static_cast<int>(c.args.size()), past), 0);
    EXPECT_EQ(past, "untouched");
    EXPECT_EQ(reader.GetArgument(c.tag, -1, past), 0);
}

// The space in "<KW >" opens the argument list, so there is one empty argument, and "<Mov ,,>" has
// three. Parentheses do not protect a comma: "(1,2)" becomes "(1" and "2)". Full-width spaces are
// trimmed like plain ones, but the bytes 81 40 are a full-width space only when 81 is a first
// byte. In the case that ends in 83 81 40 it is the second half of a character, so nothing may be
// trimmed there. A double-byte character before the name is skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandTest,
    ::testing::Values(CommandCase{"<KW>", "KW", {}}, CommandCase{"<KW >", "KW", {""}},
                      CommandCase{"<Mov a, (1,2)>", "Mov", {"a", "(1", "2)"}},
                      CommandCase{"<If (a>3),L1>", "If", {"(a>3)", "L1"}},
                      CommandCase{"<　Mov\tx ,　y　>", "Mov", {"x", "y"}},
                      CommandCase{"<Mov x, メ@>", "Mov", {"x", "\x83\x81\x40"}},
                      CommandCase{"<Mov x /*,*/, y>", "Mov", {"x", "y"}},
                      CommandCase{"<Mov x // note\r\n, y>", "Mov", {"x", "y"}},
                      CommandCase{"<Mov\r\nx,\r\ny>", "Mov", {"x", "y"}},
                      CommandCase{"<\r\n Jump ソ表,ゾーン>", "Jump", {"ソ表", "ゾーン"}},
                      CommandCase{"<ア Mov x>", "Mov", {"x"}}, CommandCase{"<Mov ,,>", "Mov", {"", "", ""}},
                      CommandCase{"<Mov\x81", "Mov", {}}));

TEST(ParseCommandTest, FiftyArgumentsAtMost)
{
    std::string tag = "<Mov 0";
    // Sixty arguments, each equal to its index, so the fiftieth must read "49". Those beyond the
    // limit are dropped and the tag is still accepted.
    for (int i = 1; i < 60; ++i)
        tag += "," + std::to_string(i);
    tag += ">";
    CScriptText reader;
    std::string name, arg;
    EXPECT_EQ(reader.ParseCommand(tag, name), CScriptText::kMaxArguments);
    ASSERT_EQ(reader.GetArgument(tag, 49, arg), 1);
    EXPECT_EQ(arg, "49");
    EXPECT_EQ(reader.GetArgument(tag, 50, arg), 0);
}

TEST(ParseCommandTest, LongFieldsAreCutAtABoundary)
{
    // Tags from NextToken are at most 259 bytes, but the walk takes any text.
    const std::string longName(400, 'N');
    std::string longArg = "a";
    for (int i = 0; i < 200; ++i)
        longArg += "あ";
    const std::string tag = "<" + longName + " " + longArg + ">";
    CScriptText reader;
    std::string name, arg;
    EXPECT_EQ(reader.ParseCommand(tag, name), 1);
    // Name and argument are cut separately; an overlong name neither fails the parse nor takes
    // away the argument.
    EXPECT_EQ(name, std::string(CScriptText::kMaxField, 'N'));
    ASSERT_EQ(reader.GetArgument(tag, 0, arg), 1);
    EXPECT_EQ(arg, longArg.substr(0, 259));
    EXPECT_EQ(arg.size(), 259u);   // 'a' and 129 pairs: the cut falls between pairs
}

struct SpeakerCase {
    std::string run;
    // The expected return value: 1 when the run starts with a closed name bracket, otherwise 0.
    int named;
    std::string speaker;
    std::string message;
};

void PrintTo(const SpeakerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.run); }

class SpeakerTest : public ::testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerTest, Splits)
{
    const SpeakerCase& c = GetParam();
    // The preset value shows that speaker is cleared when the run has no name, so a name from an
    // earlier run cannot linger.
    std::string speaker = "stale", message;
    EXPECT_EQ(CScriptText::SplitSpeaker(c.run, speaker, message), c.named);
    EXPECT_EQ(speaker, c.speaker);
    EXPECT_EQ(message, c.message);
}

// One line break behind the closing bracket belongs to the name and is removed; a second one stays
// in the message. The bracket must be the very first character, and without its closing half the
// whole run is message. Names are held to 31 bytes: 20 + 6 = 26 passes whole, while 1 + 20 + 12 =
// 33 loses its last character and keeps 31.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeakerTest,
    ::testing::Values(SpeakerCase{"【灯】\r\nこんばんは", 1, "灯", "こんばんは"},
                      SpeakerCase{"【灯】\nこんばんは", 1, "灯", "こんばんは"},
                      SpeakerCase{"【灯】こんばんは", 1, "灯", "こんばんは"},
                      SpeakerCase{"【灯】\r\n\r\nx", 1, "灯", "\r\nx"},
                      SpeakerCase{"\r\n【灯】x", 0, "", "\r\n【灯】x"},
                      SpeakerCase{"【灯こんばんは", 0, "", "【灯こんばんは"},
                      SpeakerCase{"【" + std::string(20, 'a') + "あいう】x", 1, std::string(20, 'a') + "あいう", "x"},
                      SpeakerCase{"【a" + std::string(20, 'b') + "ああああああ】x", 1,
                                  "a" + std::string(20, 'b') + "あああああ", "x"}));

// Builds the label index exactly as a script load does.
ScriptState Indexed(std::string_view script)
{
    ScriptState state;
    state.text.assign(script);
    // The index is made from state.text, so the text must be assigned first.
    CScriptText::IndexLabels(state);
    return state;
}

struct LabelCase {
    std::string script;
    // Each position is the offset just behind the closing bracket, where reading goes on after a
    // jump.
    std::vector<std::pair<std::string, int32_t>> labels;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.script); }

class LabelIndexTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelIndexTest, Indexes)
{
    const LabelCase& c = GetParam();
    const ScriptState state = Indexed(c.script);
    // Stops the test on a wrong count, so that the loop does not index labels that are not there.
    ASSERT_EQ(state.LabelCount(), static_cast<int32_t>(c.labels.size())) << c.script;
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
        EXPECT_EQ(std::string(state.labels[i].name), c.labels[i].first);
        EXPECT_EQ(state.labels[i].position, c.labels[i].second);
    }
}

// In "[a]x[b]y" the second label ends at 7. A label that closes at the very end of the text gets
// no entry, nor does one that is never closed, lies in a comment or follows a NUL. Tags give no
// such cover: the label inside "<Jump [t]>" is indexed at 9. An empty label still takes up a slot,
// with position 0, so the labels after it keep their index.
INSTANTIATE_TEST_SUITE_P(Table, LabelIndexTest,
                         ::testing::Values(LabelCase{"[a]x[b]y", {{"a", 3}, {"b", 7}}},
                                           LabelCase{"[a]x[b]", {{"a", 3}}},
                                           LabelCase{"/*[c]*/[d]z", {{"d", 10}}},
                                           LabelCase{"// [c]\r\n[d]z", {{"d", 11}}},
                                           LabelCase{"[ゾーン]x", {{"ゾーン", 8}}},
                                           LabelCase{"<Jump [t]>x", {{"t", 9}}},
                                           LabelCase{"[]x[b]y", {{"", 0}, {"b", 6}}},
                                           LabelCase{"[a", {}}, LabelCase{"a\0[b]c"s, {}},
                                           LabelCase{"", {}}));

TEST(LabelIndexTest, EmptySlotIsNoMatch)
{
    const ScriptState state = Indexed("[]x[b]y");
    EXPECT_EQ(state.labels[0].position, 0);   // refused, left zero
    // Slot 0 has an empty name, yet searching for the empty name answers -1 instead of position 0,
    // which would send a jump to the start of the script.
    EXPECT_EQ(CScriptText::FindLabel(state, ""), -1);
    EXPECT_EQ(CScriptText::FindLabel(state, "b"), 6);
}

TEST(LabelIndexTest, FindLabel)
{
    const ScriptState state = Indexed("[A]x[a]y[ア]z[ヂ]w");
    EXPECT_EQ(CScriptText::FindLabel(state, "a"), 3);   // first of equal names
    EXPECT_EQ(CScriptText::FindLabel(state, "A"), 3);
    EXPECT_EQ(CScriptText::FindLabel(state, "ア"), 12);
    // The last two names differ in a single bit of their second byte. Folding case byte by byte
    // would make them equal and return 12 here.
    EXPECT_EQ(CScriptText::FindLabel(state, "ヂ"), 17);
    EXPECT_EQ(CScriptText::FindLabel(state, "b"), -1);
}

TEST(LabelIndexTest, LongNamesAreCutOnBothSides)
{
    std::string name = "a";
    for (int i = 0; i < 35; ++i)
        name += "あ";   // 71 bytes
    const ScriptState state = Indexed("[" + name + "]x");
    ASSERT_EQ(state.LabelCount(), 1);
    // The 71-byte name is cut to 63 bytes, 1 + 2 * 31. FindLabel shortens its argument in the same
    // way, so the full and the cut name both match; labels that share these 63 bytes cannot be
    // told apart. Position 73 counts the whole name and its brackets.
    EXPECT_EQ(std::string(state.labels[0].name), name.substr(0, 63));
    EXPECT_EQ(CScriptText::FindLabel(state, name), 73);
    EXPECT_EQ(CScriptText::FindLabel(state, name.substr(0, 63)), 73);
}

TEST(LabelIndexTest, AddLabelRefusesOutsideTheTable)
{
    ScriptState state;
    // Two slots allow the indexes 0 and 1, so 2 and -1 are refused. Filling slot 1 while slot 0 is
    // unused is allowed, and the search gets past the unused one.
    CScriptText::AllocLabels(state, 2);
    EXPECT_EQ(CScriptText::AddLabel(state, 2, "[x]", 5), 0);
    EXPECT_EQ(CScriptText::AddLabel(state, -1, "[x]", 5), 0);
    EXPECT_EQ(CScriptText::AddLabel(state, 1, "[x]", 5), 1);
    EXPECT_EQ(CScriptText::FindLabel(state, "X"), 5);
    // A negative count gives an empty table and discards the labels that were there.
    CScriptText::AllocLabels(state, -3);
    EXPECT_EQ(state.LabelCount(), 0);
}

TEST(ReturnStackTest, PushAndPopInOrder)
{
    ScriptState state;
    CScriptText::PushReturn(state, 10, "main.txt");
    CScriptText::PushReturn(state, 20, "sub.txt");
    CScriptText::PushReturn(state, 30, "end.txt");
    std::string name;
    EXPECT_EQ(CScriptText::PopReturn(state, name), 30);
    EXPECT_EQ(name, "end.txt");
    EXPECT_EQ(CScriptText::PopReturn(state, name), 20);
    EXPECT_EQ(name, "sub.txt");
    EXPECT_EQ(CScriptText::PopReturn(state, name), 10);
    EXPECT_EQ(name, "main.txt");
    // Popping an empty stack answers -1 and leaves the depth at 0; the repeat below shows that it
    // does not sink further.
    EXPECT_EQ(CScriptText::PopReturn(state, name), -1);
    EXPECT_EQ(state.returns.depth, 0);
    EXPECT_EQ(CScriptText::PopReturn(state, name), -1);
    EXPECT_EQ(state.returns.depth, 0);
}

TEST(ReturnStackTest, TheHundredAndFirstDropsTheOldest)
{
    ScriptState state;
    // Pushes 0 to 100, which is 101 entries for 100 places. Position 0 is lost, so the pops give
    // 100 down to 1 and then -1.
    for (int i = 0; i <= 100; ++i)
        CScriptText::PushReturn(state, i, "s" + std::to_string(i));
    EXPECT_EQ(state.returns.depth, 100);
    std::string name;
    for (int i = 100; i >= 1; --i) {
        ASSERT_EQ(CScriptText::PopReturn(state, name), i);
        EXPECT_EQ(name, "s" + std::to_string(i));
    }
    EXPECT_EQ(CScriptText::PopReturn(state, name), -1);
}

TEST(ReturnStackTest, LongNamesAreCut)
{
    ScriptState state;
    CScriptText::PushReturn(state, 1, std::string(40, 'n'));
    std::string name;
    CScriptText::PopReturn(state, name);
    // A stored name has 32 bytes including its closing NUL, which leaves 31 for the text.
    EXPECT_EQ(name, std::string(31, 'n'));
}

TEST(ReturnStackTest, ClearZeroesEveryEntry)
{
    ScriptState state;
    CScriptText::PushReturn(state, 7, "a.txt");
    CScriptText::PushReturn(state, 8, "b.txt");
    std::string name;
    CScriptText::PopReturn(state, name);   // leaves entry 0 filled
    CScriptText::ClearStack(state);
    // The block is filled with 0xCC beforehand, so a byte that Store did not write would show up
    // in the comparison.
    std::vector<unsigned char> bytes(ScriptReturnStack::kStoredSize, 0xCC);
    state.returns.Store(bytes.data());
    EXPECT_EQ(bytes, std::vector<unsigned char>(ScriptReturnStack::kStoredSize, 0));
}

TEST(ReturnStackTest, StoresGoldenBytes)
{
    ScriptState state;
    CScriptText::PushReturn(state, 0x01020304, "main.txt");
    CScriptText::PushReturn(state, -2, "sub.txt");
    std::vector<unsigned char> bytes(ScriptReturnStack::kStoredSize, 0xCC);
    state.returns.Store(bytes.data());

    // The block is 4 bytes of depth, 100 positions of 4 bytes and 100 names of 32 bytes: 4 + 400 +
    // 3200 = 3604. Names therefore start at 404 and the second one at 436.
    std::vector<unsigned char> expected(3604, 0);
    expected[0] = 2;
    // Positions are stored with the low byte first, and -2 as its two's complement.
    const unsigned char pos0[] = {0x04, 0x03, 0x02, 0x01}, pos1[] = {0xFE, 0xFF, 0xFF, 0xFF};
    std::memcpy(&expected[4], pos0, 4);
    std::memcpy(&expected[8], pos1, 4);
    std::memcpy(&expected[404], "main.txt", 8);
    std::memcpy(&expected[436], "sub.txt", 7);
    EXPECT_EQ(bytes, expected);

    ScriptReturnStack back;
    back.Restore(bytes.data());
    ScriptState restored;
    restored.returns = back;
    std::string name;
    EXPECT_EQ(CScriptText::PopReturn(restored, name), -2);
    EXPECT_EQ(name, "sub.txt");
}

TEST(ReturnStackTest, RestoreClampsDamage)
{
    // The filler leaves no NUL in the name fields, so Restore has to end each name itself; the pop
    // below must give 31 characters.
    std::vector<unsigned char> bytes(ScriptReturnStack::kStoredSize, 'x');
    // 0x1388 is 5000, far above the 100 entries there are, and the depth is held to 100.
    bytes[0] = 0x88;
    bytes[1] = 0x13;   // depth 5000
    bytes[2] = bytes[3] = 0;
    ScriptState state;
    state.returns.Restore(bytes.data());
    EXPECT_EQ(state.returns.depth, 100);
    std::string name;
    CScriptText::PopReturn(state, name);
    EXPECT_EQ(name, std::string(31, 'x'));
    // The pop left 99 entries, so this push fills the stack again and the next one must drop the
    // oldest to stay at 100.
    CScriptText::PushReturn(state, 1, "a");
    CScriptText::PushReturn(state, 2, "b");   // would be the 101st
    EXPECT_EQ(state.returns.depth, 100);

    // A negative depth becomes 0, so a pop finds an empty stack and does not index in front of the
    // first entry.
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;   // depth -1
    state.returns.Restore(bytes.data());
    EXPECT_EQ(state.returns.depth, 0);
    EXPECT_EQ(CScriptText::PopReturn(state, name), -1);
}

TEST(LoadScriptTest, ReadsThroughTheArchiveAndIndexes)
{
    // Records each name the reader is asked for, so the test can tell a failed read from a name
    // refused beforehand.
    std::vector<std::string> asked;
    CScriptText reader([&](const std::string& name, std::string& out) {
        asked.push_back(name);
        if (name != "main.txt")
            return 0;
        out = "[start]\r\nabc<KW>\r\n";
        return 1;
    });
    ScriptState state;
    // The text has 7 + 2 + 3 + 4 + 2 = 18 bytes, and the label ends at 7.
    EXPECT_EQ(reader.OpenScript("main.txt", state), 18);
    EXPECT_STREQ(state.scriptName, "main.txt");
    EXPECT_EQ(CScriptText::FindLabel(state, "START"), 7);

    // A failed load does not keep the script that was open before: text and labels are both empty
    // afterwards.
    EXPECT_EQ(reader.OpenScript("none.txt", state), 0);
    EXPECT_EQ(state.TextSize(), 0);
    EXPECT_EQ(state.LabelCount(), 0);

    // Names of 32 bytes and empty names are turned down before the reader is called, which is why
    // asked holds two names after four attempts.
    EXPECT_EQ(reader.LoadScript(std::string(32, 'a'), state), 0);
    EXPECT_EQ(reader.LoadScript("", state), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"main.txt", "none.txt"}));
}

} // namespace

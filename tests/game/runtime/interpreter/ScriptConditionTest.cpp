/*
 * Checks how one script condition is split and compared, how several are joined, and how script
 * numbers are read and calculated. The evaluator gets its operand values through a callback, so
 * the tests of single comparisons can pass a lookup into a real variable table while those of
 * joined conditions pass a plain lambda. The last test covers the number helpers at the limits of
 * int.
 */
#include "game/runtime/interpreter/CScriptCondition.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "game/runtime/script/CVariableTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct ConditionCase {
    const char* condition;
    int a;
    int expected;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, EvaluatesByTheNumberRule)
{
    CVariableTable vars;
    // The range of a has to cover the cases' values, down to -6. The second variable keeps its 7,
    // which the case with the Japanese name compares against.
    vars.LoadText("type,name,value,min,max\r\nNUM,a,0,-1000,1000\r\nNUM,変数,7,0,10\r\n");
    vars.SetValue("a", GetParam().a);
    const auto value = [&](std::string_view s) { return script_args::Number(vars, s); };
    EXPECT_EQ(CScriptCondition::Evaluate(GetParam().condition, value), GetParam().expected) << GetParam().condition;
}

// Odd forms are pinned too: "a<>1" is 0 for a = 2, so it is no test for inequality, and a lone "a"
// is 0 even when a is 1. An unknown name counts as 0, which makes "a==b" true for a = 0.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ConditionTest,
    ::testing::Values(ConditionCase{"a==1", 1, 1}, ConditionCase{"a==1", 2, 0}, ConditionCase{" a = 1 ", 1, 1},
                      ConditionCase{"(a>3)", 4, 1}, ConditionCase{"(a>3)", 3, 0}, ConditionCase{"a=>1", 1, 1},
                      ConditionCase{"a=<1", 0, 0}, ConditionCase{"a!=1", 2, 1}, ConditionCase{"a!=1", 1, 0},
                      ConditionCase{"a<>1", 2, 0}, ConditionCase{"a", 1, 0}, ConditionCase{"a<=-5", -5, 1},
                      ConditionCase{"a>=-5", -6, 0}, ConditionCase{"a<0", -1, 1}, ConditionCase{"3>a", 2, 1},
                      // A tab stays in the right operand, where it is a leading blank of the number.
                      ConditionCase{"\ta\r\n==\t1", 1, 1},
                      ConditionCase{"変数==7", 0, 1}, ConditionCase{"a==b", 0, 1}, ConditionCase{"==", 0, 1}));

TEST(ConditionSplit, KeepsDoubleByteCharactersAndDropsBrackets)
{
    // Blanks go even from inside an operand, so "1 0" becomes "10".
    const CScriptCondition::Parts p = CScriptCondition::Split("( 変数 >= 1 0 )");
    EXPECT_EQ(p.left, "変数");
    EXPECT_EQ(p.op, ">=");
    EXPECT_EQ(p.right, "10");
}

struct GroupCase {
    std::vector<std::string> args;
    int a, b, c;
    int jumps;
};

class GroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupTest, AndBindsTighterThanOr)
{
    const GroupCase& g = GetParam();
    const auto value = [&](std::string_view s) -> int32_t {
        if (s == "a")
            return g.a;
        if (s == "b")
            return g.b;
        if (s == "c")
            return g.c;
        // Names other than a, b and c end up here and read as 0, so "x==1 and y==2" fails.
        return script_args::ParseDecimal(s);
    };
    EXPECT_EQ(CScriptCondition::Decide(g.args, 0, value), g.jumps);
}

const std::vector<std::string> kOr{"a==1", "|", "b==2"};
const std::vector<std::string> kAnd{"a==1", "&", "b==2"};
const std::vector<std::string> kAndOr{"a==1", "&", "b==2", "|", "c==3"};
const std::vector<std::string> kOrAnd{"a==1", "|", "b==2", "and", "c==3"};

// The case kOrAnd with 1, 0, 0 tells the binding apart: 1 | (0 & 0) is 1, while working from left
// to right would give (1 | 0) & 0 = 0.
INSTANTIATE_TEST_SUITE_P(
    Connectors, GroupTest,
    ::testing::Values(GroupCase{kOr, 1, 0, 0, 1}, GroupCase{kOr, 0, 2, 0, 1}, GroupCase{kOr, 0, 0, 0, 0},
                      GroupCase{kAnd, 1, 2, 0, 1}, GroupCase{kAnd, 1, 0, 0, 0}, GroupCase{kAnd, 0, 2, 0, 0},
                      GroupCase{kAndOr, 1, 2, 0, 1}, GroupCase{kAndOr, 0, 0, 3, 1}, GroupCase{kAndOr, 1, 0, 0, 0},
                      GroupCase{kAndOr, 0, 2, 0, 0}, GroupCase{kOrAnd, 1, 0, 0, 1}, GroupCase{kOrAnd, 0, 2, 3, 1},
                      GroupCase{kOrAnd, 0, 2, 0, 0}, GroupCase{{"a==1"}, 1, 0, 0, 1},
                      GroupCase{{"x==1", "and", "y==2"}, 0, 0, 0, 0}));

TEST(ScriptArguments, DecimalNumbersAndWrappingArithmetic)
{
    using namespace script_args;
    EXPECT_EQ(ParseDecimal("  -12x"), -12);
    EXPECT_EQ(ParseDecimal("+7"), 7);
    EXPECT_EQ(ParseDecimal("x7"), 0);
    EXPECT_EQ(ParseDecimal(""), 0);
    // 4294967297 is 2^32 + 1, so 32-bit wrapping leaves 1.
    EXPECT_EQ(ParseDecimal("4294967297"), 1);
    EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrapSub(INT_MIN, 1), INT_MAX);
    EXPECT_EQ(WrapMul(65536, 65536), 0);
    // The true quotient, 2^31, does not fit an int and the plain C++ division would be undefined;
    // the helper has to give INT_MIN, with remainder 0.
    EXPECT_EQ(WrapDiv(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(WrapMod(INT_MIN, -1), 0);
    EXPECT_EQ(WrapDiv(-7, 2), -3);
    EXPECT_EQ(WrapMod(-7, 2), -1);
    EXPECT_TRUE(Switch("on"));
    EXPECT_FALSE(Switch("ONE"));
    EXPECT_FALSE(Switch(""));
    EXPECT_TRUE(IsScriptFile("SUB.TXT"));
    EXPECT_FALSE(IsScriptFile("label"));
}

} // namespace

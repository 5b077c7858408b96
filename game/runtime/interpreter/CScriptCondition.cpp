/*
 * Decides whether an If command jumps. Decide walks the argument list in pairs of condition and
 * connector, Evaluate tests one comparison, and Split cuts it into text that the caller's resolver
 * turns into signed 32-bit numbers. Nothing is kept between calls.
 */
#include "game/runtime/interpreter/CScriptCondition.h"

#include "platform/text/ShiftJis.h"

namespace {

bool IsOperatorChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

} // namespace

CScriptCondition::Parts CScriptCondition::Split(std::string_view condition)
{
    // For example "(flag >= 3)" gives "flag", ">=" and "3".
    Parts parts;
    std::size_t i = 0;
    while (i < condition.size() && condition[i] != '\0') {
        const std::size_t len = sjis::CharLen(condition, i);
        const char c = condition[i];
        if (len == 1 && IsOperatorChar(c))
            break;
        if (len == 1 && (c == '(' || c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            ++i;
            continue;
        }
        parts.left.append(condition.substr(i, len));
        i += len;
    }
    while (i < condition.size() && IsOperatorChar(condition[i]))
        parts.op.push_back(condition[i++]);
    while (i < condition.size() && condition[i] != '\0') {
        const std::size_t len = sjis::CharLen(condition, i);
        const char c = condition[i];
        if (!(len == 1 && (c == ' ' || c == ')')))
            parts.right.append(condition.substr(i, len));
        i += len;
    }
    return parts;
}

int CScriptCondition::Evaluate(std::string_view condition, const Resolver& value)
{
    const Parts parts = Split(condition);
    // Without an operator the resolver is not called at all.
    if (parts.op.empty())
        return 0;
    const std::int32_t a = value(parts.left);
    const std::int32_t b = value(parts.right);
    // Only the first character counts here, so "=", "==" and even "=>" all test equality.
    if (parts.op[0] == '=')
        return a == b;
    if (parts.op == "!=")
        return a != b;
    if (parts.op == "<=")
        return a <= b;
    if (parts.op == ">=")
        return a >= b;
    if (parts.op == "<")
        return a < b;
    if (parts.op == ">")
        return a > b;
    return 0;
}

int CScriptCondition::Decide(const std::vector<std::string>& args, std::size_t first, const Resolver& value)
{
    int jump = 0;
    // pending stays 1 while no condition of the current AND group has failed.
    int pending = 1;
    // With a false and b and c true, "a | b & c" runs so: a clears pending, "|" sets it again, b
    // only keeps it, and c, the last, sets jump.
    for (std::size_t i = first; i < args.size(); i += 2) {
        const bool holds = Evaluate(args[i], value) != 0;
        const bool hasConnector = i + 1 < args.size() && !args[i + 1].empty();
        const bool orFollows = hasConnector && args[i + 1] == "|";
        if (!holds)
            pending = 0;
        else if (pending && (orFollows || !hasConnector))
            jump = 1;
        if (orFollows)
            pending = 1;
        // A missing or empty connector ends the list, and later arguments are ignored.
        if (!hasConnector)
            break;
    }
    return jump;
}

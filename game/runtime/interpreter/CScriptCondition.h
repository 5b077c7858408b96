// The conditions of the If command: "left op right" comparisons joined by
// connectors, where "|" is OR and any other connector AND, AND binding
// tighter (an OR of AND groups, left to right).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CScriptCondition {
public:
    // The value of an operand by the number rule.
    using Resolver = std::function<std::int32_t(std::string_view operand)>;

    struct Parts {
        std::string left;
        std::string op;
        std::string right;
    };

    // Splits one condition. The left operand runs up to the first '=', '!',
    // '<' or '>' with '(' and blanks, tabs, CR and LF left out; the operator
    // is the run of those four characters; the right operand is the rest
    // without blanks and ')'. Double-byte characters are kept whole.
    static Parts Split(std::string_view condition);
    // 1 when the condition holds. An operator beginning with '=' tests
    // equality; "!=", "<=", ">=", "<", ">" compare signed; any other
    // operator, or none, is false.
    static int Evaluate(std::string_view condition, const Resolver& value);
    // Runs the alternating conditions and connectors of args from index
    // first on: 1 when some AND group holds (the If then jumps).
    static int Decide(const std::vector<std::string>& args, std::size_t first, const Resolver& value);
};

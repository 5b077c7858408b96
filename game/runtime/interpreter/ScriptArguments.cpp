/*
 * Turns the text arguments of script commands into values, and does 32-bit arithmetic on them.
 * Number tries the variable table first and falls back to ParseDecimal, so a variable whose name
 * is made of digits wins over the number it spells. The functions keep no state of their own.
 */
#include "game/runtime/interpreter/ScriptArguments.h"

#include "game/runtime/data/GameUtil.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/text/ShiftJis.h"

#include <climits>

namespace script_args {

// Digits gather in an unsigned value, where overflow wraps, and the sign is applied last: "-12x"
// gathers 12, stops at x and gives -12, while "4294967295" comes out as -1.
std::int32_t ParseDecimal(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::int32_t Number(CVariableTable& variables, std::string_view text)
{
    if (const NumberVariable* v = variables.FindNumber(text))
        return v->value;
    return ParseDecimal(text);
}

bool Switch(std::string_view text) noexcept { return sjis::EqualsNoCase(text, "ON"); }

bool IsKeep(std::string_view text) noexcept { return text == "-"; }

bool IsScriptFile(std::string_view text) { return IsFileExt(text, "txt") != 0; }

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t WrapMul(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// A zero divisor hands back a unchanged. INT_MIN / -1 is answered separately because its true
// result, 2147483648, does not fit.
std::int32_t WrapDiv(std::int32_t a, std::int32_t b) noexcept
{
    if (b == 0)
        return a;
    if (a == INT_MIN && b == -1)
        return INT_MIN;
    return a / b;
}

std::int32_t WrapMod(std::int32_t a, std::int32_t b) noexcept
{
    if (b == 0)
        return a;
    // The remainder by -1 is 0 for every a, so INT_MIN % -1 is never evaluated.
    if (b == -1)
        return 0;
    return a % b;
}

} // namespace script_args

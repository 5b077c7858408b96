// The argument rules every script command follows: numbers that may name
// a numeric variable, ON/OFF switches, "-" for keep, and the script-file
// form of a jump target.
#pragma once

#include <cstdint>
#include <string_view>

class CVariableTable;

namespace script_args {

// The decimal number the text spells: leading blanks and one sign allowed,
// conversion stops at the first other character, 0 when there is none. A
// number too large for 32 bits wraps as the 32-bit original did.
std::int32_t ParseDecimal(std::string_view text) noexcept;
// The value of the numeric variable of that name when one exists, else the
// decimal number.
std::int32_t Number(CVariableTable& variables, std::string_view text);
// "ON" in any case.
bool Switch(std::string_view text) noexcept;
bool IsKeep(std::string_view text) noexcept;
// The argument names a script file: its extension is "txt".
bool IsScriptFile(std::string_view text);

// Two's-complement arithmetic of the 32-bit original, without undefined
// behaviour: sums and products wrap; INT_MIN / -1 is INT_MIN, INT_MIN % -1
// is 0. Division by 0 is the caller's to refuse.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) noexcept;
std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept;
std::int32_t WrapMul(std::int32_t a, std::int32_t b) noexcept;
std::int32_t WrapDiv(std::int32_t a, std::int32_t b) noexcept;
std::int32_t WrapMod(std::int32_t a, std::int32_t b) noexcept;

} // namespace script_args

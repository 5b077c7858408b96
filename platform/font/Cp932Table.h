// CP932 characters as Unicode code points, for the font engine. The table
// is built once through iconv ("CP932", the code page the game's texts were
// written in: 5C is the backslash and 81 60 the wave dash U+FF5E).
#pragma once

#include <cstdint>

namespace platform {

// A one-byte character (code < 0x100) or a lead byte << 8 | trail byte;
// 0 when the code is not a CP932 character.
char32_t Cp932ToUnicode(std::uint16_t code);

} // namespace platform

// Text tables and scripts for the game from UTF-8 sources: CP932 bytes
// with CR LF line ends, and the .lib scrambling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// UTF-8 text as CP932 with every line end (LF, CR LF or a lone CR) written
// CR LF. std::nullopt with error set when a character has no CP932 form.
std::optional<std::string> Utf8ToCp932Text(std::string_view utf8, std::string* error = nullptr);

// The inverse of the game's descrambling: every byte + key[0] (mod 256).
std::vector<std::uint8_t> ScrambleLib(std::string_view text, std::string_view key);

} // namespace tools

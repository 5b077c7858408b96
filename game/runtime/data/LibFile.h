// .lib files: text tables stored with every byte raised by the first byte
// of the .lib key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// In place, byte[i] -= key[0] (mod 256). An empty key changes nothing.
void DescrambleLib(std::uint8_t* bytes, std::size_t size, std::string_view key);
// The inverse: byte[i] += key[0] (mod 256), as .lib files are made.
void ScrambleLib(std::uint8_t* bytes, std::size_t size, std::string_view key);

// Descrambles with the game's .lib key when name's extension is "lib" in
// any case, as every table loader does after reading a file.
void DescrambleIfLib(std::string_view name, std::uint8_t* bytes, std::size_t size);

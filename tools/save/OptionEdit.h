// Sets global number variables in a settings file (sys/option.dat) that
// the game wrote, the way the game itself stores them, so that a test can
// start the game as a player who has already reached an ending.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The file's bytes with each named number variable set to its value
// (names compared without regard to ASCII case, values held to the
// variable's range). False with why set when the file cannot be read or a
// name is not in it.
bool SetOptionNumbers(std::vector<std::uint8_t>& bytes, const std::vector<std::pair<std::string, int>>& values,
                      std::string& why);

// moriha2-option FILE NAME=VALUE...: the same on a file, replaced whole.
int RunOptionCommand(int argc, char** argv);

} // namespace tools

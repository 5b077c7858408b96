// Writes the game's settings file (sys/option.dat of an installation) as a
// player who has got that far would have it: the default settings, no
// event picture seen, and the named number variables (the globals the
// title and the extras read) with their values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

using GlobalValue = std::pair<std::string, std::int32_t>; // CP932 name, value

// The file's bytes; false with why set when a name does not fit its field.
bool MakeSystemData(const std::vector<GlobalValue>& globals, std::vector<std::uint8_t>& out, std::string& why);
// Into installFolder/sys/option.dat (host path); false with why set.
bool WriteSystemData(const std::string& installFolder, const std::vector<GlobalValue>& globals, std::string& why);

// moriha2-sysdata INSTALL_FOLDER NAME=VALUE...: the exit status.
int RunSystemDataCommand(int argc, char** argv);

} // namespace tools

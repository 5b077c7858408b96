// The settings file of a player who has already played: sys/option.dat in
// an installation, in the game's own format, with the default settings, no
// pictures seen and the given number globals. Real-program tests start the
// game on it to reach what only a finished scenario opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

using GlobalValue = std::pair<std::string, int>; // a global's name (CP932) and value

// false with error set when a name is not a global's (g_...), does not fit
// a record, or the file cannot be written.
bool WriteOptionSeed(const std::string& installDir, const std::vector<GlobalValue>& globals,
                     std::string* error = nullptr);

// The command line: moriha2-option --to FOLDER NAME=VALUE...
int RunOptionCommand(int argc, char** argv);

} // namespace tools

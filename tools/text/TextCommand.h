// The cp932text command line: UTF-8 source text to the game's CP932 CR LF
// text, optionally scrambled as a .lib file.
//
//   cp932text [--lib KEY] IN.txt OUT
//       KEY is the .lib key as UTF-8 text; its first CP932 byte is used.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

int RunTextCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools

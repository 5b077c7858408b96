// The arc command line: pack folders and files into an archive, list an
// archive, extract from it (listing and extracting read through the
// engine's own archive reader).
//
//   arc pack [--stored] [--key KEY] OUT.arc INPUT...
//       INPUT is a file, a folder (its files, by name) or @LIST (a file of
//       paths, one a line). Archive names are the files' names in CP932.
//   arc list [--key KEY] ARCHIVE
//   arc extract [--key KEY] ARCHIVE FOLDER [NAME...]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs one command; answers the exit status. Output and errors go to the
// given streams.
int RunArcCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools

// The patcher's one run: refuse while the game or its menu program runs,
// ask, find the installation through the registry, check that the updated
// files lie beside the patcher and put them in place of the installed ones.
//
// The files are replaced all together or not at all: each is first copied
// to a temporary file beside the one it replaces, and only when every copy
// succeeded are they renamed over the installed files (the old ones kept
// until all renames are done, and put back if one fails).
#pragma once

#include <string>
#include <vector>

namespace patcher {

class PatcherServices;

// Runs the patcher over files (plain names, in the order they are
// checked and copied; an empty name ends the table). Answers 0.
int RunPatcher(PatcherServices& services, const std::vector<std::string>& files);

} // namespace patcher

// The debugger output of Windows: messages meant for a developer watching
// the program. They go to standard error (as UTF-8) only when MORIHA2_DEBUG
// is set; the last one is kept for tests to look at.
#pragma once

#include <string>

namespace platform {

void DebugOutput(const char* text);
std::string LastDebugOutput();

} // namespace platform

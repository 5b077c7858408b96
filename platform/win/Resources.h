// The program's string table, in place of resources linked into the
// executable: the program enters its strings at start-up, and the engine
// loads them by id as it would from the resources.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

namespace platform {

void SetStringResource(UINT id, std::string text);
// Copies the string (cut to size - 1 bytes at a character boundary, then
// NUL) and answers its length; 0 with an empty buffer when there is none.
int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int size);

} // namespace platform

// The system clipboard, for plain text.
#pragma once

#include <string_view>

namespace platform {

// Puts CP932 text on the clipboard (as UTF-8, which is what the desktop
// speaks). 0 done; -2 when the clipboard cannot take it (no video
// subsystem, or the text does not convert).
int SetClipboardText(std::string_view cp932);

} // namespace platform

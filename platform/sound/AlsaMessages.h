// ALSA's library prints its own errors on standard error: a machine without
// a sound card gets eight lines and more before SDL can say that there is no
// device. While SDL's ALSA driver has the library loaded, its messages go to
// the debugger output instead (seen with MORIHA2_DEBUG), and the sound layer
// says in one line what became of the sound.
#pragma once

namespace platform {

// Installs the handler when the library is loaded; nothing otherwise.
void RouteAlsaMessagesToDebugOutput();

} // namespace platform

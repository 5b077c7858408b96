// SDL events turned into window messages on the thread queue: pointer
// positions in client coordinates of the picture (scaled back in full
// screen), Win32's button, key and wheel messages with their parameter
// packing, WM_SYSCOMMAND SC_CLOSE for the close box, WM_ACTIVATEAPP for
// focus changes, WM_PAINT for exposure. Pointer and key input that belongs
// to the drawn menu bar goes there instead.
#pragma once

#include "platform/win/WinTypes.h"

#include <SDL2/SDL_events.h>

namespace platform {

// Takes in every pending SDL event (nothing without SDL video).
void PumpSdlEvents();
// Waits up to ms for an SDL event (sleeps without SDL video).
void WaitForSdlEvent(int ms);
// Translates one event, as PumpSdlEvents does for each.
void TranslateSdlEvent(const SDL_Event& event);
// The virtual-key code of an SDL key; 0 for keys the program has no code for.
UINT VirtualKeyFromSdl(SDL_Keycode key);
// The MK_ bits of the buttons and modifier keys held, as our messages saw them.
WPARAM CurrentMouseKeyState();
// Forgets held buttons and keys (tests start from a clean state).
void ResetInputState();

} // namespace platform

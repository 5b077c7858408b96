/*
 * Converts CP932 text to UTF-8 and hands it to SDL, folding every kind of failure into the single
 * code -2.
 */
#include "platform/clipboard/Clipboard.h"

#include "platform/text/ShiftJis.h"

#include <SDL.h>

namespace platform {

int SetClipboardText(std::string_view cp932)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return -2;
    const auto utf8 = sjis::ToUtf8(cp932);
    if (!utf8)
        return -2;
    return SDL_SetClipboardText(utf8->c_str()) == 0 ? 0 : -2;
}

} // namespace platform

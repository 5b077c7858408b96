/*
 * Resets the style fields one by one, because the window's text shares the struct and must survive
 * the reset.
 */
#include "game/runtime/interpreter/MessageState.h"

#include <cstring>

void MessageState::ResetStyle() noexcept
{
    std::memset(framePicture, 0, sizeof framePicture);
    frameOff = 1;
    for (int i = 0; i < 3; ++i) {
        color[i] = 255;
        defaultColor[i] = 255;
    }
    reserved[0] = reserved[1] = 0;
    size = sizeSecond = defaultSize = defaultSizeSecond = 24;
    vertical = 0;
    align = 0;
}

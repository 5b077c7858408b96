// One message window: its laid-out text and the window settings after it.
// Save files and the backlog hold it byte for byte (21,260 bytes), so every
// field has a fixed width and offset.
#pragma once

#include "game/presentation/text/MessageText.h"

#include <cstddef>
#include <cstdint>

struct MessageState {
    MessageText text;
    std::int32_t x;
    std::int32_t y;
    char framePicture[32];
    std::int32_t frameOff;        // 1: the frame is not drawn
    std::int32_t frameFade;       // 0-255
    std::uint8_t color[3];        // for new text
    std::uint8_t defaultColor[3]; // restored by /WinFontColor
    std::uint8_t reserved[2];
    std::int32_t size;
    std::int32_t sizeSecond;      // set with size; nothing reads it
    std::int32_t defaultSize;
    std::int32_t defaultSizeSecond;
    std::int32_t homeX;
    std::int32_t homeY;
    std::int32_t vertical;
    std::int32_t align;           // 0 left, 1 centre, 2 right

    // The settings every start of play begins with; position, home and
    // frame fade stay.
    void ResetStyle() noexcept;
};
static_assert(sizeof(MessageText) == 21172);
static_assert(sizeof(MessageState) == 21260);
static_assert(offsetof(MessageState, x) == 21172 && offsetof(MessageState, framePicture) == 21180 &&
              offsetof(MessageState, frameOff) == 21212 && offsetof(MessageState, frameFade) == 21216 &&
              offsetof(MessageState, color) == 21220 && offsetof(MessageState, defaultColor) == 21223 &&
              offsetof(MessageState, reserved) == 21226 && offsetof(MessageState, size) == 21228 &&
              offsetof(MessageState, defaultSize) == 21236 && offsetof(MessageState, homeX) == 21244 &&
              offsetof(MessageState, vertical) == 21252 && offsetof(MessageState, align) == 21256);

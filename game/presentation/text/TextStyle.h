// The text formatter's current style: set before text is appended or drawn.
#pragma once

#include <cstdint>

struct TextStyle {
    std::int32_t glyphMode = 2;      // handed to the glyph renderer: 0 plain, 2 smooth, 3 edge, 4 smooth edge
    std::int32_t originX = 68;       // top-left of the text box in the target
    std::int32_t originY = 36;
    std::int32_t charsPerLine = 24;  // automatic-break width in full-width units
    std::int32_t charSize = 24;
    std::uint8_t r = 255, g = 255, b = 255;
    std::uint8_t altR = 0, altG = 255, altB = 255;  // a page already read
    std::int32_t alignment = 0;      // 0 left, 1 centre, 2 right; others act as 0
    std::int32_t boxWidth = 800;
    std::int32_t boxHeight = 400;
    char face[260] = {};
    std::int32_t vertical = 0;
    std::int32_t extraSpacingFlag = 0;
    std::int32_t rubyFlag = 1;
    std::int32_t extraSpacing = 0;
    std::int32_t rubySize = 8;       // also the ruby glyph size
};

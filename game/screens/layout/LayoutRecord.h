// One button of a screen layout: four looks (normal, hover, pressed,
// disabled), each a source position in the screen's button picture and a
// destination rectangle on the screen.
#pragma once

#include <array>
#include <cstdint>

struct LayoutRecord {
    enum Look { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kLooks = 4 };

    struct LookRect {
        std::int32_t sourceX = 0;
        std::int32_t sourceY = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t w = 0;
        std::int32_t h = 0;
        friend bool operator==(const LookRect&, const LookRect&) = default;
    };

    std::array<LookRect, kLooks> looks{};

    // An empty record (no size) is no button: nothing hits it.
    bool IsEmpty() const { return looks[kNormal].w == 0 && looks[kNormal].h == 0; }
    friend bool operator==(const LayoutRecord&, const LayoutRecord&) = default;
};

// One chip of a flow-chart page: a scene, branch or ending that lights up
// once the player has passed it, or a button of the page.
#pragma once

#include <cstdint>
#include <string>

struct FlowChip {
    enum Kind : std::int32_t {
        kButton = 0,   // lit when unlocked and hovered
        kFlagChip = 1, // lit whenever unlocked
    };

    std::int32_t x = 0; // destination on the screen
    std::int32_t y = 0;
    std::int32_t normalX = 0; // dark look in the page's chip picture
    std::int32_t normalY = 0;
    std::int32_t litX = 0; // lit look
    std::int32_t litY = 0;
    std::int32_t w = 0; // size of the chip and of both looks
    std::int32_t h = 0;
    std::string flag;    // global variable that unlocks it; empty: always unlocked
    std::int32_t kind = kButton;
    std::int32_t shown = 1;
};

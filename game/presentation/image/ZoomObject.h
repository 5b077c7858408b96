// A zoom view: a rectangle of the composed layer picture stretched onto a
// rectangle of the screen.
#pragma once

#include "game/presentation/image/CObjectSurface.h"
#include "game/presentation/image/ImageEffect.h"
#include "game/presentation/image/MotionTrack.h"

#include <array>
#include <cstdint>
#include <memory>


struct ZoomRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const ZoomRect&, const ZoomRect&) = default;
};

struct ZoomObject {
    enum Track { kSourcePos = 0, kDestPos = 1, kSourceSize = 2, kDestSize = 3, kAlpha = 4, kTrackCount = 5 };

    std::int32_t inUse = 0;
    std::int32_t visible = 0;
    std::int32_t reserved = 0; // always 0; kept in save files
    ZoomRect dest;
    ZoomRect source;
    std::int32_t alpha = 0; // used while the alpha track runs
    // Its main picture is an 800x600 work surface (made by CreateZoom).
    std::unique_ptr<CObjectSurface> surface;
    ImageEffect effect; // only nega-posi and tone apply to views
    std::array<MotionTrack, kTrackCount> tracks{};
};

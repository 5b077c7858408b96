// One layer of the play screen: the background or a character picture,
// with its position, shake offset, fade alpha, draw position and effect.
#pragma once

#include "game/presentation/image/CObjectSurface.h"
#include "game/presentation/image/ImageEffect.h"
#include "game/presentation/image/MotionTrack.h"

#include <array>
#include <cstdint>
#include <memory>


struct ImageObject {
    enum Track { kMove = 0, kFade = 1, kShake = 2, kZoomRate = 3, kTrackCount = 4 };
    enum DrawMode : std::int32_t { kDrawPicture = 0, kDrawSequence = 1 };

    std::int32_t inUse = 0;
    std::int32_t visible = 0;
    std::int32_t effectFrame = 0; // frame 0 holds the picture with the effect, drawn instead of it
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t offsetX = 0; // written by the shake
    std::int32_t offsetY = 0;
    std::int32_t alpha = 0; // used only while the fade runs
    std::int32_t index = 0; // draw position: 0 is drawn first (furthest back)
    std::int32_t drawMode = kDrawPicture;
    // The object's pictures; it owns them.
    std::unique_ptr<CObjectSurface> surface;
    ImageEffect effect;
    std::array<MotionTrack, kTrackCount> tracks{};
};

// The picture layer of the play screen: the image objects as the
// composition draws them, the composed frame, the frame before it (the old
// picture of a transition) and the current movie frame.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/ImageObject.h"

#include <cstdint>
#include <vector>

class CImageObjectManager;

struct PlayScreen {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    // The letterbox bars at their full level.
    static constexpr int kLetterboxTop = 60;
    static constexpr int kLetterboxBottom = 152;
    static constexpr int kLetterboxStep = 10;

    // Draws the objects (not owned); without it nothing is drawn.
    CImageObjectManager* images = nullptr;
    std::vector<ImageObject> objects;
    // Entry k: the slot drawn at draw position k; empty: slot order.
    std::vector<std::int32_t> drawOrder;

    CDirectDrawSurface frame;
    CDirectDrawSurface oldFrame;
    CDirectDrawSurface movieFrame;
};

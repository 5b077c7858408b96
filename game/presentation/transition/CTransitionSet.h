// The nine screen transitions and the timed wait, one instance each for the
// whole run, and the mapping from the Update command's transition types to
// them. The command itself (composing the new frame, the skip and effects
// checks, loading the rule and strip pictures) belongs to the interpreter.
#pragma once

#include "game/presentation/transition/CTimeWait.h"
#include "game/presentation/transition/CUpdateBlind.h"
#include "game/presentation/transition/CUpdateCircle.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/presentation/transition/CUpdateImageBlind.h"
#include "game/presentation/transition/CUpdateImageCross.h"
#include "game/presentation/transition/CUpdateImageCross_Direction.h"
#include "game/presentation/transition/CUpdateNoise.h"
#include "game/presentation/transition/CUpdatePattern.h"
#include "game/presentation/transition/CUpdateWater.h"

#include <cstdint>

class CAlphaPlane;
class CDirectDrawSurface;

enum class UpdateType { Cross, Waip, Circle, Blind, Water, NoiseC, ImageCross, ImageBlind, Pattern, None };

// The type named by the command's first argument ("Cross", "Waip",
// "Circle", "Blind", "Water", "NoiseC", "ImageCross", "ImageBlind",
// "Pattern", spelt exactly); anything else is None.
UpdateType ParseUpdateType(const char* name);
// "left" 0, "top" 1, "right" 2, "bottom" 3; anything else -1 (the plain
// rule cross-fade).
int ParseUpdateDirection(const char* word);

// What one Update hands to its transition.
struct UpdateRequest {
    UpdateType type = UpdateType::None;
    std::uint32_t ms = 0;                      // not used by Water (always 3,000)
    CDirectDrawSurface* destination = nullptr;  // the back surface
    CDirectDrawSurface* oldFrame = nullptr;
    CDirectDrawSurface* newFrame = nullptr;
    CDirectDrawSurface* work = nullptr;        // Blind, Water; NoiseC's noise buffer
    const CAlphaPlane* rule = nullptr;         // ImageCross, ImageBlind
    int direction = -1;                        // ImageCross: 0..3 sweeps, else plain
    CDirectDrawSurface* strip = nullptr;       // Pattern
    int frames = 0;                            // Pattern: the script's frame number (F = frames + 1)
    int tileWidth = 0, tileHeight = 0;         // Pattern
    CBaseTask* owner = nullptr;
    CBaseTask::Callback callback;
};

class CTransitionSet {
public:
    static constexpr std::uint32_t kWaterMs = 3000;

    // Starts the request's transition; answers it, or null for None (then
    // nothing runs and the owner must not wait for a callback). A started
    // transition always calls back, also when its arguments were unusable.
    CBaseTask* StartUpdate(const UpdateRequest& request);

    CUpdateCross cross;
    CUpdateNoise noise;
    CUpdateImageCross imageCross;
    CUpdateImageCross_Direction imageCrossDirection;
    CUpdateImageBlind imageBlind;
    CUpdateBlind blind;
    CUpdateCircle circle;
    CUpdatePattern pattern;
    CUpdateWater water;
    CTimeWait timeWait;
};

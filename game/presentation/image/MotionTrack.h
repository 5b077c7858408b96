// One timed change of an image object or a zoom view, stepped once per
// frame: a move, a fade, a shake, a zoom-rate change or one of a view's
// rectangles.
#pragma once

#include <cstdint>

enum Easing : std::int32_t {
    kEaseLinear = 0,
    kEaseIn = 1,  // slow start ("+" in scripts)
    kEaseOut = 2, // slow end ("-")
};

enum ShakeKind : std::int32_t {
    kShakeRandom = 0,
    kShakeSine = 1,
};

struct MotionTrack {
    // Start and end values: move x, y; fade alpha (a only); shake amplitude
    // and final offset; zoom-rate percent (a only).
    std::int32_t startA = 0;
    std::int32_t startB = 0;
    std::int32_t endA = 0;
    std::int32_t endB = 0;
    // The sine shake's phases and their steps.
    double phaseA = 0;
    double phaseB = 0;
    double phaseStepA = 0;
    double phaseStepB = 0;
    std::int32_t frame = 0;  // steps done (t)
    std::int32_t frames = 0; // steps in all (T)
    std::int32_t active = 0;
    std::int32_t easingA = kEaseLinear;
    std::int32_t easingB = kEaseLinear;
    std::int32_t shakeKind = kShakeRandom;
};

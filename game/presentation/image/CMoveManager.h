// Where a timed change stands at a given step: eased and linear moves.
// Pure functions of their arguments; a task by type only, never started.
#pragma once

#include "game/runtime/task/CBaseTask.h"

#include <cstdint>

class CMoveManager : public CBaseTask {
public:
    CMoveManager();

    // d when t >= T, else d / (T * T) * (t * t).
    static double EaseIn(std::int32_t t, std::int32_t T, std::int32_t d);
    // d when t >= T, else d - d / (T * T) * ((T - t) * (T - t)).
    static double EaseOut(std::int32_t t, std::int32_t T, std::int32_t d);
    // (0, 0) once t >= T (the caller snaps to the end itself); else each
    // axis by its own easing (0 linear, 1 in, 2 out) from (x0, y0) to (x1, y1).
    static void GetMovePos(POINT* out, std::int32_t t, std::int32_t T, std::int32_t x0, std::int32_t y0,
                           std::int32_t x1, std::int32_t y1, std::int32_t easingX, std::int32_t easingY);
    static void GetLinearPos(POINT* out, std::int32_t t, std::int32_t T, std::int32_t x0, std::int32_t y0,
                             std::int32_t x1, std::int32_t y1);
};

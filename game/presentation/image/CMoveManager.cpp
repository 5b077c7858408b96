/*
 * Works out where something moving between two points stands after t of T steps. GetMovePos
 * rejects finished tracks and handles each axis separately: Eased picks the curve for the
 * distance, and the resulting offset is added to the start. No position is kept between calls.
 */
#include "game/presentation/image/CMoveManager.h"

#include "game/presentation/image/MotionTrack.h"

#include <cmath>

namespace {

// The squares and products are taken in 64 bits: a long track would
// overflow 32-bit ones, and wherever those did not overflow the results
// are the same.
std::int64_t Square(std::int64_t v) { return v * v; }

std::int32_t Linear(std::int32_t t, std::int32_t T, std::int32_t d)
{
    // Multiplying before dividing keeps the fraction until the end: d = 100, t = 1, T = 3 gives
    // 33. T must not be 0, which GetMovePos ensures.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(d) * t / T);
}

std::int32_t Truncated(double v)
{
    // Casting a double outside the 32-bit range is undefined, hence the clamping. The negated
    // comparison also catches NaN, which gives INT32_MIN.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<std::int32_t>(std::trunc(v));
}

std::int32_t Eased(std::int32_t t, std::int32_t T, std::int32_t d, std::int32_t easing)
{
    switch (easing) {
    case kEaseIn:
        return Truncated(CMoveManager::EaseIn(t, T, d));
    case kEaseOut:
        return Truncated(CMoveManager::EaseOut(t, T, d));
    default:
        return Linear(t, T, d);
    }
}

std::int32_t Distance(std::int32_t from, std::int32_t to)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(to) - from);
}

} // namespace

CMoveManager::CMoveManager() { SetNames("CMoveManager", "CMoveManager::【移動管理クラス】"); }

double CMoveManager::EaseIn(std::int32_t t, std::int32_t T, std::int32_t d)
{
    if (t >= T)
        return d;
    // The offset grows with the square of time: halfway through a distance of 100 it is 25.
    return static_cast<double>(d) / static_cast<double>(Square(T)) * static_cast<double>(Square(t));
}

double CMoveManager::EaseOut(std::int32_t t, std::int32_t T, std::int32_t d)
{
    if (t >= T)
        return d;
    // This mirrors EaseIn, covering most ground early: halfway through a distance of 100 it is 75.
    return d - static_cast<double>(d) / static_cast<double>(Square(T)) *
                   static_cast<double>(Square(static_cast<std::int64_t>(T) - t));
}

// A finished track yields (0, 0), not the end point, so the caller has to set the final position
// itself.
void CMoveManager::GetMovePos(POINT* out, std::int32_t t, std::int32_t T, std::int32_t x0, std::int32_t y0,
                              std::int32_t x1, std::int32_t y1, std::int32_t easingX, std::int32_t easingY)
{
    if (!out)
        return;
    // A track of no steps is over at once; nothing divides by it.
    if (t >= T || T <= 0) {
        *out = POINT{};
        return;
    }
    // From 200 to 100 with ease-in at t = 5 of 10, the distance is -100, the offset -25 and the
    // result 175.
    out->x = static_cast<std::int32_t>(x0 + static_cast<std::int64_t>(Eased(t, T, Distance(x0, x1), easingX)));
    out->y = static_cast<std::int32_t>(y0 + static_cast<std::int64_t>(Eased(t, T, Distance(y0, y1), easingY)));
}

void CMoveManager::GetLinearPos(POINT* out, std::int32_t t, std::int32_t T, std::int32_t x0, std::int32_t y0,
                                std::int32_t x1, std::int32_t y1)
{
    GetMovePos(out, t, T, x0, y0, x1, y1, kEaseLinear, kEaseLinear);
}

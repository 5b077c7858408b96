// Where a weather effect's particles come from and where they fall: a
// 1400-pixel spawn line across the fall direction, 600 pixels upwind of the
// centre of the 800 × 600 screen.
#pragma once

#include "game/presentation/weather/CRadianTable.h"

struct WeatherAim {
    double originX = 0, originY = 0; // spawn line start, relative to (400, 300)
    double lineX = 0, lineY = 0;     // along the spawn line
    double fallX = 0, fallY = 0;     // the common fall direction

    void Set(const CRadianTable& radians, int angle)
    {
        double ux = 0, uy = 0, px = 0, py = 0;
        radians.Polar(angle, -600.0, ux, uy);
        radians.Polar(angle + 90, 1.0, px, py);
        originX = ux - 600.0 * px;
        originY = uy - 600.0 * py;
        lineX = px;
        lineY = py;
        radians.Polar(angle, 1.0, fallX, fallY);
    }
    // The point k pixels along the spawn line.
    void SpawnPoint(int k, double& x, double& y) const
    {
        x = 400.0 + originX + k * lineX;
        y = 300.0 + originY + k * lineY;
    }
    // A coordinate truncated to a pixel. A velocity from a save file can
    // throw a particle arbitrarily far in one frame; such a one is drawn
    // (and clipped) far outside, never converted out of range.
    // The bound leaves the pixel routines' clipping products (and the
    // ground test's) well inside 32 bits.
    static constexpr int kPixelBound = 30000;
    static int ToPixel(double v)
    {
        if (!(v > -kPixelBound))
            return -kPixelBound;
        if (v > kPixelBound)
            return kPixelBound;
        return static_cast<int>(v);
    }
    // True when a particle has left the field around the screen.
    static bool OutOfField(double x, double y) { return x < -800 || y < -800 || x > 1600 || y > 1400; }
};

// The random depth shared by snow flakes and leaves: 5 % near (90..99),
// 35 % middle (30..69), the rest far (0..29).
#pragma once

#include "engine/util/StdRandom.h"
#include "game/presentation/weather/WeatherAim.h"

inline double RandomWeatherDepth()
{
    const int r = StdRand() % 100;
    if (r < 5)
        return StdRand() % 10 + 90;
    if (r < 40)
        return StdRand() % 40 + 30;
    return StdRand() % 30;
}

// The ground test: a particle of depth z vanishes once trunc(y) lies more
// than about 6 × z below the ground line.
inline bool BelowWeatherGround(double y, double depth, int groundY)
{
    const int g = WeatherAim::ToPixel(y) - groundY;
    return g > 0 && g * 50 / (600 - groundY) > depth;
}

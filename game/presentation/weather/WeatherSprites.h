// What snow and leaves do alike with their sprite particles: the records
// reset at a start, and the opening of a spawn. The generator is drawn in
// the same order for both, so each effect's frames follow from its seed.
#pragma once

#include "engine/util/StdRandom.h"
#include "game/presentation/weather/WeatherAim.h"
#include "game/presentation/weather/WeatherDepth.h"

#include <array>
#include <cstddef>

// Clears the records; with fill 1 the first num are spawned on the screen
// at once, else each waits its own delay before it appears.
template <class Particle, std::size_t N, class SpawnFilled>
void ResetWeatherSprites(std::array<Particle, N>& records, int num, int fill, SpawnFilled spawnFilled)
{
    records.fill(Particle{});
    for (int i = 0; i < num; ++i) {
        if (fill == 1)
            spawnFilled(i);
        else
            records[static_cast<std::size_t>(i)].delay = StdRand() % 800;
    }
}

// A new particle: a point on the spawn line (moved along the fall by up to
// 1000 steps when the screen starts full), the depth growth, a depth, one
// of three pictures and an angle within the spread.
template <class Particle>
void SpawnWeatherSprite(Particle& p, const WeatherAim& aim, int fill, double growth, int angle, int spread)
{
    p.active = 1;
    aim.SpawnPoint(StdRand() % 1400, p.x, p.y);
    if (fill) {
        const int m = StdRand() % 1000;
        p.x += m * aim.fallX;
        p.y += m * aim.fallY;
        p.delay = 0;
    }
    p.growth = growth * 0.2;
    p.depth = RandomWeatherDepth();
    p.picture = StdRand() % 3;
    p.angle = angle + StdRand() % spread;
}

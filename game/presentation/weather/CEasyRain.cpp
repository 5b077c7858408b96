/*
 * Draws rain as slanted lines from a fixed pool of drops. While running, the task's phase moves
 * and draws each drop once per call; a drop that leaves the field becomes inactive and is spawned
 * again on its next turn. The angle, spread and strength settings shape new drops, and a changed
 * angle also redirects the existing ones.
 */
#include "game/presentation/weather/CEasyRain.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/StdRandom.h"

#include <algorithm>

CEasyRain::CEasyRain()
{
    SetNames("CEasyRain", "CEasyRain");
    SetPhase(1, &CEasyRain::Process);
    m_aim.Set(m_radians, m_angle);
}

void CEasyRain::SetNum(int count) { m_num = std::clamp(count, 0, kMaxParticles); }

void CEasyRain::SetSpread(int spread) { m_spread = std::clamp(spread, 1, 360); }

void CEasyRain::SetAngle(int angle)
{
    // Kept as its direction in 0..359, so that the spread added to it, and
    // the quarter turn of the spawn line, cannot overflow for any angle a
    // save file holds.
    m_angle = CRadianTable::Normalize(angle);
    m_aim.Set(m_radians, m_angle);
    for (int i = 0; i < m_num; ++i)
        m_drops[i].angle = m_angle + StdRand() % m_spread;
}

void CEasyRain::SetParam(int count, int angle, int velocity, int spread, int strength)
{
    // Spread and count come before the angle, because SetAngle uses both when it redirects the
    // drops.
    SetSpread(spread);
    SetNum(count);
    SetVelocity(velocity);
    m_strength = std::clamp(strength, 1, 100);
    SetAngle(angle);
}

void CEasyRain::Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running)
{
    CBaseTask::Start(priority);
    Init(target, fill);
    // Set last, since Init clears the flag.
    m_bRunning = running;
}

void CEasyRain::Init(CDirectDrawSurface* target, int fill)
{
    m_target = target;
    m_bRunning = 0;
    m_drops.fill(Drop{});
    for (int i = 0; i < m_num; ++i) {
        // With fill 1 the rain is there at once; otherwise each drop waits a random 0 to 799 draw
        // calls, so the shower builds up gradually.
        if (fill == 1)
            Spawn(i, 1);
        else
            m_drops[i].delay = StdRand() % 800;
    }
}

void CEasyRain::Spawn(int i, int fill)
{
    Drop& d = m_drops[i];
    if (d.active)
        return;
    d.active = 1;
    m_aim.SpawnPoint(StdRand() % 1400, d.x, d.y);
    if (fill) {
        // Moves the drop up to 999 units along the fall direction, so a filled start does not show
        // all drops on the spawn line.
        const int m = StdRand() % 1000;
        d.x += m * m_aim.fallX;
        d.y += m * m_aim.fallY;
        d.delay = 0;
    }
    // Length is 10 to 99 and drives the speed: a drop of 51 gets a bonus of 25 * 3 = 75.
    d.length = StdRand() % 90 + 10;
    d.bonus = (d.length / 2) * 3;
    d.angle = m_angle + StdRand() % m_spread;
    d.strength = m_strength * d.length / 100;
}

// The brightness is never below 15. Length 70 with strength 70 gives 70 * 70 / 100 = 49.
int CEasyRain::DropLevel(int length, int strength) { return std::max(15, (140 - length) * strength / 100); }

void CEasyRain::DrawDrop(int i)
{
    Drop& d = m_drops[i];
    if (d.delay > 0) {
        --d.delay;
        return;
    }
    // Spawning takes up this call; the drop first moves and shows on the next one.
    if (!d.active) {
        Spawn(i, 0);
        return;
    }
    double sx = 0, sy = 0;
    m_radians.Polar(d.angle, 1.0, sx, sy);
    const double step = static_cast<double>(m_velocity) + d.bonus;
    d.x += step * sx;
    d.y += step * sy;
    if (WeatherAim::OutOfField(d.x, d.y))
        d.active = 0;
    // Drawn also in the frame it left the field; the line clips.
    const int level = std::min(255, DropLevel(d.length, d.strength));
    m_target->DrawLine(WeatherAim::ToPixel(d.x), WeatherAim::ToPixel(d.y),
                       WeatherAim::ToPixel(d.x + 2 * d.length * sx), WeatherAim::ToPixel(d.y + 2 * d.length * sy),
                       static_cast<std::uint8_t>(level));
}

void CEasyRain::DrawAll()
{
    if (!m_target)
        return;
    for (int i = 0; i < m_num; ++i)
        DrawDrop(i);
}

void CEasyRain::Process()
{
    if (m_bRunning)
        DrawAll();
}

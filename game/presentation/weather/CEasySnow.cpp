/*
 * Keeps a pool of snow flakes moving and blits them additively onto a target once per frame. Start
 * registers the task and calls Init, which resets the records; after that Process reaches
 * DrawFlake for the first m_num of them while the running flag is set. A record waits out its
 * delay, is spawned, falls and goes inactive, and the next frame spawns it again on the upwind
 * line.
 */
#include "game/presentation/weather/CEasySnow.h"

#include "engine/util/StdRandom.h"
#include "game/presentation/weather/WeatherDepth.h"
#include "game/presentation/weather/WeatherSprites.h"

#include <algorithm>

CEasySnow::CEasySnow()
{
    SetNames("CEasySnow", "CEasySnow");
    SetPhase(1, &CEasySnow::Process);
    m_aim.Set(m_radians, m_angle);
}

void CEasySnow::SetNum(int count) { m_num = std::clamp(count, 0, kMaxParticles); }

void CEasySnow::SetSpread(int spread) { m_spread = std::clamp(spread, 1, 360); }

void CEasySnow::SetAngle(int angle)
{
    // Kept as its direction in 0..359, so that the spread added to it, and
    // the quarter turn of the spawn line, cannot overflow for any angle a
    // save file holds.
    m_angle = CRadianTable::Normalize(angle);
    m_aim.Set(m_radians, m_angle);
    // Flakes already falling turn too: with angle 350 and spread 20 they get 350..369, which Polar
    // normalizes.
    for (int i = 0; i < m_num; ++i)
        m_flakes[i].angle = m_angle + StdRand() % m_spread;
}

void CEasySnow::SetParam(int count, int angle, double velocity, int spread, int sizeFactor, int drawFactor,
                         double growth)
{
    // Spread and count come before SetAngle, whose loop takes a remainder by m_spread and runs
    // over m_num.
    SetSpread(spread);
    SetNum(count);
    SetVelocity(velocity);
    m_sizeFactor = std::clamp(sizeFactor, 1, 100);
    m_drawFactor = std::clamp(drawFactor, 1, 100);
    m_growth = std::clamp(growth, 0.0, 100.0);
    m_bGround = 1;
    m_groundY = kGroundY;
    SetAngle(angle);
}

void CEasySnow::Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running)
{
    CBaseTask::Start(priority);
    Init(target, fill);
    // Init clears the flag, so it is set last.
    m_bRunning = running;
}

void CEasySnow::Init(CDirectDrawSurface* target, int fill)
{
    m_target = target;
    m_bRunning = 0;
    ResetWeatherSprites(m_flakes, m_num, fill, [this](int i) { Spawn(i, 1); });
}

void CEasySnow::UpdateScale(Flake& f)
{
    // A fresh 0 or 1 every frame: the flakes flutter.
    f.bonus = (StdRand() % 2) + f.depth * 0.1 + 1.0;
}

void CEasySnow::Spawn(int i, int fill)
{
    Flake& f = m_flakes[i];
    if (f.active)
        return;
    SpawnWeatherSprite(f, m_aim, fill, m_growth, m_angle, m_spread);
    UpdateScale(f);
}

// At factor 20 a depth of 95 gives 95 × 20 / 100 + 1 = 20 pixels; the + 1 keeps a flake of depth 0
// visible.
int CEasySnow::FlakeSize(double depth, int drawFactor) { return static_cast<int>(depth) * drawFactor / 100 + 1; }

int CEasySnow::Grounded(double y, double depth) { return BelowWeatherGround(y, depth, kGroundY) ? 1 : 0; }

void CEasySnow::DrawFlake(int i)
{
    Flake& f = m_flakes[i];
    if (f.delay > 0) {
        --f.delay;
        return;
    }
    if (!f.active) {
        Spawn(i, 0);
        return;
    }
    const int d = FlakeSize(f.depth, m_drawFactor);
    m_target->StretchAddBlt(WeatherAim::ToPixel(f.x) - d / 2, WeatherAim::ToPixel(f.y) - d / 2, d, d,
                            &m_pictures[f.picture]);
    double sx = 0, sy = 0;
    m_radians.Polar(f.angle, 1.0, sx, sy);
    const double step = m_velocity + f.bonus;
    f.x += step * sx;
    f.y += step * sy;
    f.depth += f.growth;
    UpdateScale(f);
    if (WeatherAim::OutOfField(f.x, f.y))
        f.active = 0;
    // With the ground at 300, a flake of depth 10 goes at y 366: 66 × 50 / 300 = 11 exceeds 10,
    // while 65 still gives 10.
    if (m_bGround && BelowWeatherGround(f.y, f.depth, m_groundY))
        f.active = 0;
}

void CEasySnow::DrawAll()
{
    // Without a target or a first picture nothing is drawn and nothing moves.
    if (!m_target || m_pictures[0].GetWidth() <= 0 || m_pictures[0].GetHeight() <= 0)
        return;
    for (int i = 0; i < m_num; ++i)
        DrawFlake(i);
}

void CEasySnow::Process()
{
    if (m_bRunning)
        DrawAll();
}

#include "game/presentation/weather/CEasyLeaf.h"

#include "engine/util/StdRandom.h"
#include "game/presentation/weather/WeatherDepth.h"
#include "game/presentation/weather/WeatherSprites.h"

#include <algorithm>
#include <cmath>

CEasyLeaf::CEasyLeaf()
{
    SetNames("CEasyLeaf", "CEasyLeaf");
    SetPhase(1, &CEasyLeaf::Process);
    m_aim.Set(m_radians, m_angle);
    // A first start that fills at once spawns before any picture is
    // described, so the records need frame counts from the beginning.
    ResetSprites();
}

void CEasyLeaf::ResetSprites() { m_sprites.fill(Sprite{64, 64, 1, 0}); }

void CEasyLeaf::SetNum(int count) { m_num = std::clamp(count, 0, kMaxParticles); }

void CEasyLeaf::SetSpread(int spread) { m_spread = std::clamp(spread, 1, 360); }

void CEasyLeaf::SetAngle(int angle)
{
    // Kept as its direction in 0..359, so that the spread added to it, and
    // the quarter turn of the spawn line, cannot overflow for any angle a
    // save file holds.
    m_angle = CRadianTable::Normalize(angle);
    m_aim.Set(m_radians, m_angle);
    for (int i = 0; i < m_num; ++i)
        m_leaves[i].angle = m_angle + StdRand() % m_spread;
}

void CEasyLeaf::SetParam(int count, int angle, double velocity, int spread, int sizeFactor, int drawFactor,
                         double growth, double spin)
{
    SetSpread(spread);
    SetNum(count);
    SetVelocity(velocity);
    m_sizeFactor = std::clamp(sizeFactor, 1, 100);
    m_drawFactor = std::clamp(drawFactor, 1, 100);
    m_growth = std::clamp(growth, 0.0, 100.0);
    m_spin = spin;
    m_bGround = 1;
    m_groundY = kGroundY;
    SetAngle(angle);
}

void CEasyLeaf::SetImageInfo(int n, int frameWidth, int frameHeight, int frameCount, int duration)
{
    if (n < 0 || n >= kPictures)
        return;
    // A count of 0 would make every spawn divide by zero.
    m_sprites[n] = Sprite{frameWidth, frameHeight, std::max(frameCount, 1), duration};
}

void CEasyLeaf::Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running)
{
    CBaseTask::Start(priority);
    Init(target, fill);
    m_bRunning = running;
}

void CEasyLeaf::Init(CDirectDrawSurface* target, int fill)
{
    m_target = target;
    m_bRunning = 0;
    ResetWeatherSprites(m_leaves, m_num, fill, [this](int i) { Spawn(i, 1); });
    ResetSprites();
}

void CEasyLeaf::Spawn(int i, int fill)
{
    Leaf& l = m_leaves[i];
    if (l.active)
        return;
    SpawnWeatherSprite(l, m_aim, fill, m_growth, m_angle, m_spread);
    l.rotation = StdRand() % 1024;
    l.spin = m_spin;
    l.bonus = l.depth * 0.1 + 1.0;
    const Sprite& s = m_sprites[l.picture];
    l.frameCount = std::max(s.frameCount, 1);
    l.frame = StdRand() % l.frameCount;
    l.tick = 0;
    l.frameDuration = s.duration + StdRand() % 3;
}

double CEasyLeaf::WrapRotation(double r)
{
    // A negative rotation keeps only its whole part (so a slow backward
    // spin snaps back to 0 each frame, as the leaves always did).
    if (r < 0)
        r = 1024 + (r > -1e9 ? static_cast<int>(std::trunc(r)) % 1024 : std::fmod(std::trunc(r), 1024.0));
    if (r >= 1024)
        r -= 1024;
    // A spin of a turn or more per frame would leave the range.
    if (!(r >= 0 && r < 1024))
        r = std::isfinite(r) ? std::fmod(std::fmod(r, 1024.0) + 1024.0, 1024.0) : 0.0;
    return r;
}

void CEasyLeaf::DrawLeaf(int i)
{
    Leaf& l = m_leaves[i];
    if (l.delay > 0) {
        --l.delay;
        return;
    }
    if (!l.active) {
        Spawn(i, 0);
        return;
    }
    const Sprite& s = m_sprites[l.picture];
    const int d = static_cast<int>(l.depth) * m_drawFactor / 100 + 1;
    const int zoom = 1024 * d / 100;
    m_target->RotateBlt(WeatherAim::ToPixel(l.x), WeatherAim::ToPixel(l.y), &m_pictures[l.picture],
                        l.frame * s.frameWidth, 0, s.frameWidth, s.frameHeight, static_cast<int>(l.rotation),
                        static_cast<float>(zoom));
    double sx = 0, sy = 0;
    m_radians.Polar(l.angle, 1.0, sx, sy);
    const double step = m_velocity + l.bonus;
    l.x += step * sx;
    l.y += step * sy;
    l.depth += l.growth;
    l.rotation = WrapRotation(l.rotation + l.spin);
    l.bonus = l.depth * 0.1 + 1.0;
    if (++l.tick >= l.frameDuration) {
        l.tick = 0;
        if (++l.frame >= l.frameCount)
            l.frame = 0;
    }
    if (WeatherAim::OutOfField(l.x, l.y))
        l.active = 0;
    if (m_bGround && BelowWeatherGround(l.y, l.depth, m_groundY))
        l.active = 0;
}

void CEasyLeaf::DrawAll()
{
    if (!m_target || m_pictures[0].GetWidth() <= 0 || m_pictures[0].GetHeight() <= 0)
        return;
    // Back to front: the far band first; the nearest band (90 and more) is
    // never drawn.
    for (int i = 0; i < m_num; ++i)
        if (m_leaves[i].depth < 10)
            DrawLeaf(i);
    for (int c = 10; c <= 80; c += 10)
        for (int i = 0; i < m_num; ++i)
            if (m_leaves[i].depth >= c && m_leaves[i].depth < c + 10)
                DrawLeaf(i);
    // A leaf that is in the nearest band is blown away and comes again from
    // upwind: left where it is, it would never leave the field, and as the
    // leaves grow nearer every one would end there and the fall would stop.
    for (int i = 0; i < m_num; ++i) {
        Leaf& l = m_leaves[i];
        if (l.depth >= 90 && l.delay <= 0) {
            l.active = 0;
            Spawn(i, 0);
        }
    }
}

void CEasyLeaf::Process()
{
    if (m_bRunning)
        DrawAll();
}

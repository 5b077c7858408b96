// Rain: up to 1999 drops drawn every frame as bright lines onto the target.
// The lines skip pixels where the target's alpha plane is set, so what the
// play screen drew there this frame (the message window) stays dry.
#pragma once

#include "game/presentation/weather/CRadianTable.h"
#include "game/presentation/weather/WeatherAim.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>

class CDirectDrawSurface;

class CEasyRain : public CBaseTask {
public:
    static constexpr int kMaxParticles = 1999;
    static constexpr int kRecords = 2000;

    struct Drop {
        std::int32_t active;
        double x, y;
        std::int32_t length;   // 10..99
        std::int32_t bonus;    // (length / 2) × 3: longer, nearer drops fall faster
        std::int32_t angle;    // degrees
        std::int32_t strength; // setting × length / 100
        std::int32_t delay;    // frames
    };

    CEasyRain();

    void SetNum(int count);
    void SetAngle(int angle);
    void SetVelocity(int velocity) { m_velocity = velocity; }
    void SetSpread(int spread);
    void SetParam(int count, int angle, int velocity, int spread, int strength);

    // Task start at the priority, then Init, then the running flag.
    void Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running);
    // Fill 1 spawns every drop at once, spread over the screen; fill 0 lets
    // them appear over the first 800 frames.
    void Init(CDirectDrawSurface* target, int fill);
    void DrawAll();
    // Phase 1.
    void Process();

    int GetNum() const { return m_num; }
    int GetAngle() const { return m_angle; }
    int GetVelocity() const { return m_velocity; }
    int GetSpread() const { return m_spread; }
    int GetStrength() const { return m_strength; }
    int IsRunning() const { return m_bRunning; }
    void SetRunning(int running) { m_bRunning = running; }
    CDirectDrawSurface* GetTarget() const { return m_target; }
    const Drop& GetDrop(int i) const { return m_drops[i]; }
    Drop& GetDrop(int i) { return m_drops[i]; }
    const WeatherAim& GetAim() const { return m_aim; }
    const CRadianTable& GetRadians() const { return m_radians; }

    // The line's level: max(15, (140 - length) × strength / 100).
    static int DropLevel(int length, int strength);

private:
    void Spawn(int i, int fill);
    void DrawDrop(int i);

    CRadianTable m_radians;
    int m_num = 1999;
    int m_angle = 0;
    int m_velocity = 0;
    int m_spread = 5;
    int m_strength = 30;
    WeatherAim m_aim;
    int m_bRunning = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::array<Drop, kRecords> m_drops{};
};

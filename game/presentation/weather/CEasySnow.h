// Snow: up to 1999 flakes drawn every frame as additive stretched sprites,
// sized by a random depth; nearer (deeper) flakes are larger, fall faster
// and reach further down the screen before they vanish.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/weather/CRadianTable.h"
#include "game/presentation/weather/WeatherAim.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>

class CEasySnow : public CBaseTask {
public:
    static constexpr int kMaxParticles = 1999;
    static constexpr int kRecords = 2000;
    static constexpr int kPictures = 5;
    static constexpr int kGroundY = 300;

    struct Flake {
        std::int32_t active;
        double x, y;
        double growth; // depth growth per frame
        double depth;  // 0..99
        double bonus;  // fall bonus
        std::int32_t picture;
        std::int32_t angle;
        std::int32_t delay;
    };

    CEasySnow();

    void SetNum(int count);
    void SetAngle(int angle);
    void SetVelocity(double velocity) { m_velocity = velocity; }
    void SetSpread(int spread);
    void SetParam(int count, int angle, double velocity, int spread, int sizeFactor, int drawFactor, double growth);

    void Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running);
    void Init(CDirectDrawSurface* target, int fill);
    void DrawAll();
    // Phase 1.
    void Process();

    // The flake pictures; the game loads 0-2.
    CDirectDrawSurface* GetPicture(int n) { return n >= 0 && n < kPictures ? &m_pictures[n] : nullptr; }

    int GetNum() const { return m_num; }
    int GetAngle() const { return m_angle; }
    double GetVelocity() const { return m_velocity; }
    int GetSpread() const { return m_spread; }
    int GetSizeFactor() const { return m_sizeFactor; }
    int GetDrawFactor() const { return m_drawFactor; }
    double GetGrowth() const { return m_growth; }
    int IsRunning() const { return m_bRunning; }
    void SetRunning(int running) { m_bRunning = running; }
    CDirectDrawSurface* GetTarget() const { return m_target; }
    Flake& GetFlake(int i) { return m_flakes[i]; }
    const WeatherAim& GetAim() const { return m_aim; }

    // The drawn size: trunc(depth) × draw factor / 100 + 1.
    static int FlakeSize(double depth, int drawFactor);
    // 1 when a particle of this depth at y has reached its ground.
    static int Grounded(double y, double depth);

private:
    void Spawn(int i, int fill);
    void UpdateScale(Flake& f);
    void DrawFlake(int i);

    CRadianTable m_radians;
    int m_num = 1000;
    int m_angle = 0;
    double m_velocity = 0.0;
    int m_spread = 5;
    int m_sizeFactor = 50;
    int m_drawFactor = 20;
    double m_growth = 0.0;
    int m_bGround = 1;
    int m_groundY = kGroundY;
    WeatherAim m_aim;
    int m_bRunning = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::array<CDirectDrawSurface, kPictures> m_pictures;
    std::array<Flake, kRecords> m_flakes{};
};

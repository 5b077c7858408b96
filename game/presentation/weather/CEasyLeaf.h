// Falling leaves: up to 1999 animated sprites, each turned and zoomed by
// the rotate blit, drawn back to front by depth.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/weather/CRadianTable.h"
#include "game/presentation/weather/WeatherAim.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>

// Keeps a fixed pool of leaf records that are reused: a leaf that leaves the field or drops below
// the ground becomes inactive, and a later draw spawns it again. Drawing also advances the motion,
// so speed follows the number of DrawAll calls.
class CEasyLeaf : public CBaseTask {
public:
    static constexpr int kMaxParticles = 1999;
    // One more than SetNum accepts, so the index m_num itself stays inside the array.
    static constexpr int kRecords = 2000;
    static constexpr int kPictures = 5;
    static constexpr int kGroundY = 300;

    // One sprite strip: frames side by side from x = 0.
    struct Sprite {
        std::int32_t frameWidth;
        std::int32_t frameHeight;
        std::int32_t frameCount;
        std::int32_t duration; // base frames per animation frame
    };

    struct Leaf {
        std::int32_t active;
        double x, y;
        double growth;
        double depth;
        // Extra speed for nearer leaves, depth * 0.1 + 1: at depth 50 it adds 6 to the common
        // velocity.
        double bonus;
        std::int32_t picture;
        std::int32_t angle;
        // Draw calls to sit out before the leaf moves or spawns.
        std::int32_t delay;
        double spin;
        double rotation; // 1/1024 turns, 0 <= r < 1024
        std::int32_t frame;
        // Taken from the sprite at spawn and at least 1; a later SetImageInfo changes it only at
        // the next spawn.
        std::int32_t frameCount;
        std::int32_t tick;
        // The sprite's duration plus a random 0 to 2, so that leaves do not flip frames in unison.
        std::int32_t frameDuration;
    };

    CEasyLeaf();

    void SetNum(int count);
    // Also gives the leaves already in use a new random direction within the spread.
    void SetAngle(int angle);
    void SetVelocity(double velocity) { m_velocity = velocity; }
    void SetSpread(int spread);
    void SetParam(int count, int angle, double velocity, int spread, int sizeFactor, int drawFactor, double growth,
                  double spin);
    // Sprite record n (0-4); a frame count below 1 is kept as 1.
    void SetImageInfo(int n, int frameWidth, int frameHeight, int frameCount, int duration);

    void Start(CDirectDrawSurface* target, std::uint32_t priority, int fill, int running);
    // Resets the sprite records to 64x64 with one frame, so SetImageInfo has to be called after
    // Init or Start. It also clears the running flag, which Start sets afterwards.
    void Init(CDirectDrawSurface* target, int fill);
    // Draws nothing without a target or while picture 0 has no size.
    void DrawAll();
    // Phase 1.
    void Process();

    CDirectDrawSurface* GetPicture(int n) { return n >= 0 && n < kPictures ? &m_pictures[n] : nullptr; }
    const Sprite& GetSprite(int n) const { return m_sprites[n]; }

    int GetNum() const { return m_num; }
    int GetAngle() const { return m_angle; }
    double GetVelocity() const { return m_velocity; }
    int GetSpread() const { return m_spread; }
    int GetDrawFactor() const { return m_drawFactor; }
    double GetSpin() const { return m_spin; }
    int IsRunning() const { return m_bRunning; }
    void SetRunning(int running) { m_bRunning = running; }
    CDirectDrawSurface* GetTarget() const { return m_target; }
    Leaf& GetLeaf(int i) { return m_leaves[i]; }

    // The rotation after one spin step, kept in 0 <= r < 1024.
    static double WrapRotation(double r);

private:
    void ResetSprites();
    void Spawn(int i, int fill);
    void DrawLeaf(int i);

    CRadianTable m_radians;
    int m_num = 300;
    int m_angle = 10;
    double m_velocity = 5.0;
    int m_spread = 10;
    int m_sizeFactor = 50;
    // Percentage applied to depth for the zoom: depth 50 at 80 gives 50 * 80 / 100 + 1 = 41, and
    // 1024 * 41 / 100 = 419.
    int m_drawFactor = 80;
    double m_growth = 0.0;
    double m_spin = 0.2;
    int m_bGround = 1;
    int m_groundY = kGroundY;
    // Derived from m_angle, so it must be set again whenever the angle changes.
    WeatherAim m_aim;
    int m_bRunning = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::array<CDirectDrawSurface, kPictures> m_pictures;
    std::array<Sprite, kPictures> m_sprites{};
    std::array<Leaf, kRecords> m_leaves{};
};

// A cross-fade under a circular ripple: each step the work surface takes
// the fade at its level and the destination takes the work surface moved
// sideways in 2x2 blocks by a sine of the distance from the centre. The
// ripple swells during the first half of the fade and subsides after it.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

#include <array>
#include <vector>

class CUpdateWater : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 255;
    static constexpr int kSineSize = 1024;

    CUpdateWater();

    // work: a surface of the destination's size, not owned. Answers 0 when
    // the task is linked.
    std::uint32_t Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                        CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CBaseTask* owner,
                        Callback callback);

    // The tables, from their formulas.
    static int Sine(int i);
    static int Displacement(int s, int m);
    static int Radial(int x, int y, int width, int height);
    // The ripple's amplitude at fade level a.
    static int Amplitude(int a) { return a < 128 ? 2 * a : 2 * (255 - a); }
    // The phase of the waves after t ms.
    static int Phase(std::uint32_t t) { return static_cast<int>(-0.1 * static_cast<double>(t)); }

    // The destination's 2x2 blocks from the work surface's at amplitude m
    // and phase: what a step draws after the fade.
    void Ripple(int m, int phase);

private:
    void Process();
    void BuildTables(int width, int height);

    CDirectDrawSurface* m_pWork = nullptr;
    bool m_bTablesBuilt = false;
    int m_tableWidth = 0, m_tableHeight = 0;
    std::array<int, kSineSize> m_sine{};
    std::vector<int> m_displacement;  // 256 x 256, [s][m]
    // The radial map at the blocks' corners, (width / 2) per row of blocks.
    std::vector<int> m_radial;
};

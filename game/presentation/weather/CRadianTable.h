// Whole degrees as direction vectors for the weather effects. The table's
// radians use pi = 3.14, as the effects were tuned with: a particle falling
// at angle a drifts slightly less than a true sine would give.
#pragma once

#include <array>

class CRadianTable {
public:
    static constexpr double kRadiansPerDegree = 0.017444444444444446; // 3.14 / 180

    CRadianTable();

    // (sin a × radius, cos a × radius) for the angle a in whole degrees,
    // any sign: 0 falls straight down the screen, positive leans right.
    void Polar(int angle, double radius, double& x, double& y) const;
    // The angle's direction in 0..359.
    static int Normalize(int angle)
    {
        const int i = angle % 360;
        return i < 0 ? i + 360 : i;
    }
    double Get(int index) const { return m_table[static_cast<unsigned>(index) % 360]; }

private:
    std::array<double, 360> m_table;
};

#include "game/presentation/weather/CRadianTable.h"

#include <cmath>

CRadianTable::CRadianTable()
{
    for (int k = 0; k < 360; ++k)
        m_table[k] = k * kRadiansPerDegree;
}

void CRadianTable::Polar(int angle, double radius, double& x, double& y) const
{
    // C++'s remainder keeps the sign of a negative angle.
    const int i = Normalize(angle);
    x = std::sin(m_table[i]) * radius;
    y = std::cos(m_table[i]) * radius;
}

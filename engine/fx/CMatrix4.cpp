/*
 * Composes transforms for row vectors, with Multiply as the one product routine. Translate and
 * Rotate multiply on the right, so each new step acts after those already in the matrix. Angles
 * are cut to one of 4096 steps per turn before their sine is looked up.
 */
#include "engine/fx/CMatrix4.h"

#include "engine/fx/CFxTables.h"

#include <cmath>

namespace {

// 4096 divided by the turn the float sine table was built with.
constexpr double kIndexScale = 651.898782528094;

float SineAt(int i)
{
    // The table when it is built; until then the same entry computed.
    const float* table = FxTables().GetSineTable();
    // AngleIndex gives 0..4095 and Cos adds 1024, so the index ends at 5119, the table's last
    // entry.
    return table ? table[i] : CFxTables::SineEntry(i);
}

} // namespace

CMatrix4::CMatrix4() { SetIdentity(); }

CMatrix4::CMatrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                   float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
{
}

void CMatrix4::SetIdentity()
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
    }
}

void CMatrix4::Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b)
{
    // The product is gathered here first because out may be a or b; writing directly would change
    // elements still to be read.
    float result[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.m[r][k]) * double(b.m[k][c]);
            result[r][c] = static_cast<float>(sum);
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = result[r][c];
    }
}

void CMatrix4::Translate(float x, float y, float z)
{
    CMatrix4 t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    Multiply(*this, *this, t);
}

int CMatrix4::AngleIndex(float angle)
{
    // The integer part toward zero, then its low 12 bits, as two's
    // complement gives them; fmod keeps huge angles defined.
    const double t = std::trunc(double(angle) * kIndexScale);
    // An infinite or NaN angle takes index 0, since converting it to int would be undefined.
    if (!std::isfinite(t))
        return 0;
    double low = std::fmod(t, 4096.0);
    // fmod keeps the sign, so negative angles are moved up one turn: -0.01 gives -6.5, truncated
    // to -6, then 4090.
    if (low < 0)
        low += 4096.0;
    return static_cast<int>(low);
}

float CMatrix4::Sin(float angle) { return SineAt(AngleIndex(angle)); }

float CMatrix4::Cos(float angle) { return SineAt(AngleIndex(angle) + 1024); }

void CMatrix4::Rotate(float ax, float ay, float az)
{
    const float sx = Sin(ax), cx = Cos(ax);
    const float sy = Sin(ay), cy = Cos(ay);
    const float sz = Sin(az), cz = Cos(az);
    const CMatrix4 rx(1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1);
    const CMatrix4 ry(cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
    const CMatrix4 rz(cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    CMatrix4 rotation;
    // With row vectors the leftmost factor acts first: y, then x, then z. Swapping the factors
    // changes the result.
    Multiply(rotation, ry, rx);
    Multiply(rotation, rotation, rz);
    Multiply(*this, *this, rotation);
}

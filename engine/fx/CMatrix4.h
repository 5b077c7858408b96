// A 4×4 float matrix for the 3-D particle effects.
//
// Row-major, m[r][c]; points are row vectors multiplied from the left
// (p' = p × M), so a translation lives in the fourth row. Products are
// summed in double precision and stored as floats. Rotation takes its sines
// and cosines from the float sine table of the effect tables.
#pragma once

#include "engine/fx/CVector3.h"

class CMatrix4 {
public:
    // The identity.
    CMatrix4();
    // The given elements, row by row.
    CMatrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    virtual ~CMatrix4() = default;
    CMatrix4(const CMatrix4&) = default;
    CMatrix4& operator=(const CMatrix4&) = default;

    void SetIdentity();
    // out = a × b; out may be a or b.
    static void Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);
    // this = this × T, T the identity with (x, y, z, 1) as fourth row.
    void Translate(float x, float y, float z);
    void Translate(const CVector3& v) { Translate(v.x, v.y, v.z); }
    // this = this × Ry(ay) × Rx(ax) × Rz(az), angles in radians.
    void Rotate(float ax, float ay, float az);
    void Rotate(const CVector3& v) { Rotate(v.x, v.y, v.z); }

    // The sine table index of an angle: trunc(a × 4096 / turn) & 0xFFF.
    static int AngleIndex(float angle);
    static float Sin(float angle);
    static float Cos(float angle);

    float Get(int r, int c) const { return m[r][c]; }
    void Set(int r, int c, float v) { m[r][c] = v; }

    float m[4][4];
};

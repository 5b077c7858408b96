// A three-float vector for the 3-D particle effects.
#pragma once

class CVector3 {
public:
    CVector3() = default;
    CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    virtual ~CVector3() = default;
    CVector3(const CVector3&) = default;
    CVector3& operator=(const CVector3&) = default;

    CVector3 Negate() const { return CVector3(-x, -y, -z); }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A quaternion (w, x, y, z) and the rotation matrix it stands for.
#pragma once
#include "geometry/bcVector3.h"

class bcQuaternion {
public:
    bcQuaternion() = default;
    bcQuaternion(float w, float x, float y, float z) : m_w(w), m_x(x), m_y(y), m_z(z) {}
    virtual ~bcQuaternion() = default;

    float W() const { return m_w; }
    float X() const { return m_x; }
    float Y() const { return m_y; }
    float Z() const { return m_z; }
    bcVector3 Vector() const { return {m_x, m_y, m_z}; }
    float Norm() const;

    // this = this x other, with the scalar and vector parts (a, A) (b, B):
    // (ab - A.B, aB + bA + A x B).
    void Multiply(const bcQuaternion& other);
    // The 4 x 4 rotation matrix in the column order OpenGL reads; products scaled by 2 / |q|^2 so
    // that a quaternion of any length gives a rotation.
    virtual void GetMatrix(float m[16]) const;

protected:
    static void FillMatrix(float w, float x, float y, float z, float s, float m[16]);

    float m_w = 1, m_x = 0, m_y = 0, m_z = 0;
};

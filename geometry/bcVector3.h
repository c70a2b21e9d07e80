// A three-float vector for the trackball's maths.
#pragma once
#include <cmath>

struct bcVector3 {
    float x = 0, y = 0, z = 0;

    bcVector3() = default;
    bcVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    bcVector3 operator+(const bcVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    bcVector3 operator-(const bcVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    bcVector3 operator-() const { return {-x, -y, -z}; }
    bcVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const bcVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    bcVector3 Cross(const bcVector3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    float Length() const { return std::sqrt(Dot(*this)); }
    // Unit length; a zero vector stays zero.
    bcVector3 Normalised() const
    {
        const float length = Length();
        return length > 0 ? *this * (1 / length) : *this;
    }
    // A vector too short to give a direction becomes the fallback.
    bcVector3 OrDefault(const bcVector3& fallback) const
    {
        const float tiny = 0.0000001f;
        return std::fabs(x) < tiny && std::fabs(y) < tiny && std::fabs(z) < tiny ? fallback : *this;
    }
};

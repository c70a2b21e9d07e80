// A quaternion kept at unit length: a pure rotation.
#pragma once
#include "geometry/bcQuaternion.h"

class bcUnitQuaternion : public bcQuaternion {
public:
    // The identity rotation.
    bcUnitQuaternion() = default;
    // Any four components, brought to unit length (all zero gives the identity).
    bcUnitQuaternion(float w, float x, float y, float z);
    // A turn of angle radians about axis (any length; a zero axis gives the identity).
    static bcUnitQuaternion FromAngleAxis(float angle, const bcVector3& axis);

    // this = this x other, kept at unit length against rounding drift.
    void Multiply(const bcUnitQuaternion& other);
    bcUnitQuaternion operator*(const bcUnitQuaternion& other) const
    {
        bcUnitQuaternion product = *this;
        product.Multiply(other);
        return product;
    }
    // The rotation matrix with the products scaled by 2 (the length is one).
    void GetMatrix(float m[16]) const override;

private:
    void Normalise();
};

/*
 * Normalises after construction from components and after each product, because the matrix
 * conversion here uses a fixed factor of 2 that is right only at unit length.
 */
#include "geometry/bcUnitQuaternion.h"

#include <cmath>

bcUnitQuaternion::bcUnitQuaternion(float w, float x, float y, float z) : bcQuaternion(w, x, y, z)
{
    Normalise();
}

bcUnitQuaternion bcUnitQuaternion::FromAngleAxis(float angle, const bcVector3& axis)
{
    const float length = axis.Length();
    if (!(length > 0))
        return {};
    // Dividing by length accepts an axis of any size: a quarter turn about (0, 0, 2) gives w = z =
    // 0.7071.
    const bcVector3 u = axis * (std::sin(angle / 2) / length);
    return {std::cos(angle / 2), u.x, u.y, u.z};
}

void bcUnitQuaternion::Multiply(const bcUnitQuaternion& other)
{
    bcQuaternion::Multiply(other);
    Normalise();
}

void bcUnitQuaternion::GetMatrix(float m[16]) const
{
    FillMatrix(m_w, m_x, m_y, m_z, 2, m);
}

void bcUnitQuaternion::Normalise()
{
    const float n = Norm();
    // Written as a negated test so that a NaN length also falls back to the identity.
    if (!(n > 0) || !std::isfinite(n)) {
        m_w = 1;
        m_x = m_y = m_z = 0;
        return;
    }
    m_w /= n;
    m_x /= n;
    m_y /= n;
    m_z /= n;
}

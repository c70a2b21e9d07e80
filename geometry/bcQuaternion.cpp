/*
 * Multiplies quaternions and converts them to 4 x 4 matrices through one shared routine, whose
 * factor s carries the correction for length.
 */
#include "geometry/bcQuaternion.h"

#include <cmath>

float bcQuaternion::Norm() const
{
    return std::sqrt(m_w * m_w + m_x * m_x + m_y * m_y + m_z * m_z);
}

void bcQuaternion::Multiply(const bcQuaternion& other)
{
    // Both operands are read before a member is written, so other may be this same object.
    const float a = m_w, b = other.m_w;
    const bcVector3 A = Vector(), B = other.Vector();
    const bcVector3 v = B * a + A * b + A.Cross(B);
    m_w = a * b - A.Dot(B);
    m_x = v.x;
    m_y = v.y;
    m_z = v.z;
}

void bcQuaternion::FillMatrix(float w, float x, float y, float z, float s, float m[16])
{
    // A quarter turn about z (w = z = 0.7071, s = 2) gives m[1] = -1 and m[4] = 1.
    m[0] = 1 - s * (y * y + z * z);
    m[1] = s * (x * y - w * z);
    m[2] = s * (x * z + w * y);
    m[3] = 0;
    m[4] = s * (x * y + w * z);
    m[5] = 1 - s * (x * x + z * z);
    m[6] = s * (y * z - w * x);
    m[7] = 0;
    m[8] = s * (x * z - w * y);
    m[9] = s * (y * z + w * x);
    m[10] = 1 - s * (x * x + y * y);
    m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
}

void bcQuaternion::GetMatrix(float m[16]) const
{
    const float n2 = m_w * m_w + m_x * m_x + m_y * m_y + m_z * m_z;
    // An all-zero quaternion gets s = 0, which leaves the identity matrix.
    FillMatrix(m_w, m_x, m_y, m_z, n2 > 0 ? 2 / n2 : 0, m);
}

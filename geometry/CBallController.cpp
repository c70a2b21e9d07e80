/*
 * Turns mouse drags into a rotation. MouseDown stores the normalised start point, then each
 * MouseMove lifts the previous and the new point onto a ball and multiplies the small turn between
 * them into m_rotation. Moves outside a drag change nothing, so MouseDown has to come first.
 */
#include "geometry/CBallController.h"

#include <algorithm>
#include <cmath>

CBallController::CBallController(float sensitivity, const bcUnitQuaternion& rotation)
    : m_radius(std::clamp(sensitivity, 0.1f, 1.0f)), m_rotation(rotation)
{
}

void CBallController::SetWindowSize(int width, int height)
{
    // A window of no size would divide by zero; keep the last usable size.
    if (width > 0)
        m_width = static_cast<float>(width);
    if (height > 0)
        m_height = static_cast<float>(height);
}

void CBallController::Normalise(int x, int y, float& nx, float& ny) const
{
    nx = (2.0f * static_cast<float>(x) - m_width) / m_width;
    ny = (m_height - 2.0f * static_cast<float>(y)) / m_height;
}

void CBallController::MouseDown(int x, int y)
{
    Normalise(x, y, m_lastX, m_lastY);
    m_dragStart = m_rotation;
    m_dragging = true;
}

bcVector3 CBallController::Lift(float x, float y) const
{
    const float r2 = m_radius * m_radius;
    const float d2 = x * x + y * y;
    // The branches meet at d2 = r2 / 2: with radius 0.8 both give about 0.566. The second cannot
    // divide by zero, since d2 is above zero there.
    const float z = d2 < r2 / 2 ? std::sqrt(r2 - d2) : r2 / (2 * std::sqrt(d2));
    return {x, y, z};
}

void CBallController::MouseMove(int x, int y)
{
    if (!m_dragging)
        return;
    float qx, qy;
    Normalise(x, y, qx, qy);
    const bcVector3 p = Lift(m_lastX, m_lastY);
    const bcVector3 q = Lift(qx, qy);
    const bcVector3 axis = q.Cross(p).OrDefault({1, 0, 0});
    // Points on the outer sheet can lie further apart than the ball's diameter; without the clamp
    // asin would give NaN.
    const float t = std::clamp((p - q).Length() / (2 * m_radius), -1.0f, 1.0f);
    m_rotation.Multiply(bcUnitQuaternion::FromAngleAxis(2 * std::asin(t), axis));
    m_lastX = qx;
    m_lastY = qy;
}

void CBallController::SetRotation(const bcUnitQuaternion& rotation)
{
    m_dragging = false;
    m_rotation = rotation;
}

/*
 * Keeps one guide's position, angle and lock, and answers hit tests, draws and stores it. SetAngle
 * sorts the angle into a type and a direction, and that type then decides everything else:
 * SnapTest and Draw handle vertical and horizontal guides and ignore angled ones. A guide whose
 * position is still unset is neither hit nor drawn.
 */
#include "drawing/vcGuideLine.h"

#include <cmath>
#include <numbers>

#include "drawing/vcCadView.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcGuideLine, CObject, 1)

vcGuideLine::vcGuideLine()
{
    utCreateUuid(m_id);
    SetAngle(0.0);
}

vcGuideLine::vcGuideLine(double x, double y, double angle) : m_position(x, y)
{
    utCreateUuid(m_id);
    SetAngle(angle);
}

void vcGuideLine::SetAngle(double angle)
{
    // One turn is added at most: -90 becomes 270 and so vertical, while -400 becomes -40 and then
    // 0. 450 becomes 0, not 90. NaN fails the comparison with itself and also becomes 0.
    if (angle < 0.0) {
        angle += 360.0;
        if (angle < 0.0)
            angle = 0.0;
    } else if (angle > 360.0 || !(angle == angle)) {
        angle = 0.0;
    }
    m_angle = angle;
    if (angle == 0.0 || angle == 180.0) {
        m_type = horizontal;
        m_direction = {1.0, 0.0};
    } else if (std::abs(angle - 90.0) <= 0.01 || std::abs(angle - 270.0) <= 0.01) {
        m_type = vertical;
        // The axis vector is written out because the cosine of 90 degrees computed in doubles is
        // not exactly 0. A guide at 270 gets the same direction as one at 90.
        m_direction = {0.0, 1.0};
    } else {
        m_type = angled;
        const double a = angle * std::numbers::pi / 180.0;
        m_direction = {std::cos(a), std::sin(a)};
    }
}

int vcGuideLine::SnapTest(const gePoint2& p, double tolerance, gePoint2* out) const
{
    if (m_position.IsUnset() || p.IsUnset())
        return 0;
    // Only the distance across the guide counts. With the guide at x = 10 and tolerance 0.5, the
    // point (10.3, 7) gives 1 and the snapped point (10, 7).
    if (m_type == vertical && std::abs(p.x - m_position.x) <= tolerance) {
        if (out)
            *out = {m_position.x, p.y};
        return 1;
    }
    if (m_type == horizontal && std::abs(p.y - m_position.y) <= tolerance) {
        if (out)
            *out = {p.x, m_position.y};
        return 2;
    }
    return 0;
}

void vcGuideLine::Draw(vcCadView* view) const
{
    if (!view || m_position.IsUnset())
        return;
    const geBox2& box = view->GetVisibleBox();
    if (box.IsEmpty())
        return;
    vcPixel ends[2];
    if (m_type == vertical) {
        if (m_position.x < box.minX || m_position.x > box.maxX)
            return;
        ends[0] = view->WorldToClient({m_position.x, box.minY});
        ends[1] = view->WorldToClient({m_position.x, box.maxY});
    } else if (m_type == horizontal) {
        if (m_position.y < box.minY || m_position.y > box.maxY)
            return;
        ends[0] = view->WorldToClient({box.minX, m_position.y});
        ends[1] = view->WorldToClient({box.maxX, m_position.y});
    } else {
        return;
    }
    view->DrawPixelPolyline(ends, 2, false);
}

void vcGuideLine::Serialize(CArchive& ar)
{
    uint8_t bytes[16];
    if (ar.IsStoring()) {
        // The reading branch below takes the fields in this same order, so a change here needs a
        // new version number and a matching branch there.
        ar << int32_t(2) << m_position.x << m_position.y << m_direction.x << m_direction.y << m_angle
           << static_cast<int32_t>(m_type) << m_locked;
        utUuidToBytes(m_id, bytes);
        ar.Write(bytes, 16);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 2)
        throw PersistError(L"vcGuideLine::Serialize - wrong version");
    int32_t type = 0;
    ar >> m_position.x >> m_position.y >> m_direction.x >> m_direction.y >> m_angle >> type;
    // A type this program does not know is kept out of drawing and snapping, like an angled guide.
    m_type = type == vertical || type == horizontal ? static_cast<Type>(type) : angled;
    // Cleared first, so a guide read from version 1 is unlocked whatever the object held before.
    m_locked = false;
    if (version >= 2) {
        ar >> m_locked;
        ar.ReadExact(bytes, 16);
        utUuidFromBytes(m_id, bytes);
    }
}

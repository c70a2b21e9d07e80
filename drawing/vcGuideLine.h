// One guide line: an infinite line through a point at an angle (degrees), which the user drags out
// of the view's rulers. Vertical and horizontal guides are drawn, hit and attract the cursor;
// guides at other angles are only kept. Every guide has its own UUID, which a move keeps.
#pragma once
#include "geometry/gePoint2.h"
#include "platform/CObject.h"
#include "util/utUuid.h"

class vcCadView;

class vcGuideLine : public CObject {
    DECLARE_SERIAL(vcGuideLine)
public:
    enum Type { vertical = 1, horizontal = 2, angled = 3 };

    // A new UUID, unlocked, horizontal, no position yet.
    vcGuideLine();
    vcGuideLine(double x, double y, double angle);
    vcGuideLine(const gePoint2& point, double angle) : vcGuideLine(point.x, point.y, angle) {}

    const UUID& GetId() const { return m_id; }
    void SetId(const UUID& id) { m_id = id; }
    const gePoint2& GetPosition() const { return m_position; }
    void SetPosition(const gePoint2& point) { m_position = point; }
    const gePoint2& GetDirection() const { return m_direction; }
    double GetAngle() const { return m_angle; }
    Type GetType() const { return m_type; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

    // An angle in [0, 360] is kept; below 0 it gets 360 added (still below 0: 0); above 360: 0.
    // Exactly 0 or 180 is horizontal, within 0.01 of 90 or 270 vertical, anything else angled.
    void SetAngle(double angle);

    // 1 when p lies within tolerance across a vertical guide, 2 across a horizontal one, with out
    // (when given) the point on the guide; 0 otherwise and for angled guides.
    int SnapTest(const gePoint2& p, double tolerance, gePoint2* out = nullptr) const;

    // Across the view's visible box with the pen already selected, when the guide is in sight.
    void Draw(vcCadView* view) const;

    // Version 2; version 1 has no lock and no UUID (a guide read from it keeps the new one).
    void Serialize(CArchive& ar) override;

private:
    UUID m_id{};
    gePoint2 m_position;
    gePoint2 m_direction{1.0, 0.0};
    double m_angle = 0.0;
    Type m_type = horizontal;
    bool m_locked = false;
};

/*
 * Bends a block's first line round a circle by turning a radius, a centre and a point on the arc
 * into a new baseline for the block. A drag enters through MoveHandle, which converts the point to
 * block coordinates, passes it to the method for that handle and converts the handle's new place
 * back. Bending and resizing change the circle and then call Rebuild, whereas turning and moving
 * transform the existing baseline directly. The block's line is measured again along the way, so
 * the order of reading its ends, rebuilding and correcting the position matters.
 */
#include "text/windows/txtArcText.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/geIntersect.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtBaseCurve.h"
#include "text/txtLine.h"
#include "text/windows/txtBlock.h"

IMPLEMENT_SERIAL(txtArcText, CObject, 1)

namespace {

constexpr double pi = std::numbers::pi;

// A zero vector stays zero instead of dividing by zero, so a caller adding a multiple of it simply
// gets no offset.
gePoint2 Unit(const gePoint2& v)
{
    const double l = v.Length();
    return l > 0.0 ? v / l : gePoint2(0.0, 0.0);
}

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1), which is up for text running to the
// right.
gePoint2 LeftNormal(const gePoint2& v) { return Unit(gePoint2(-v.y, v.x)); }

// Positive when b points to the left of a. The bend methods use the sign to tell on which side of
// the chord a point lies.
double Cross(const gePoint2& a, const gePoint2& b) { return a.x * b.y - a.y * b.x; }

// The angle is in radians, counter-clockwise, unlike the degrees that Rotate hands to
// geMatrix3::Rotation.
gePoint2 RotateAbout(const gePoint2& p, const gePoint2& c, double angle)
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    const gePoint2 d = p - c;
    return c + gePoint2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
}

}  // namespace

txtArcText::txtArcText() = default;

txtArcText::txtArcText(txtBlock* block) : m_owner(block)
{
    if (!block || block->GetLineCount() == 0) {
        m_invalid = true;
        return;
    }
    // Equal centre and arc point go with radius 0, the straight state.
    m_arcPoint = m_centre = ChordMidpoint();
}

// The cached height is not taken over, so Height measures the line of the new block.
txtArcText::txtArcText(const txtArcText& source, txtBlock* block)
    : m_owner(block), m_radius(source.m_radius), m_centre(source.m_centre), m_arcPoint(source.m_arcPoint),
      m_stored(source.m_stored), m_inside(source.m_inside)
{
}

void txtArcText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version is written as 32 bits because the reader takes a uint32_t; the fields must
        // keep the same order in both branches.
        ar << uint32_t(1) << m_radius << m_stored << m_inside << m_centre.x << m_centre.y << m_arcPoint.x
           << m_arcPoint.y;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    // Tested before the fields are read, so a refused record leaves the present values untouched.
    if (version != 1)
        throw PersistError(L"txtArcText::Serialize - wrong version");
    ar >> m_radius >> m_stored >> m_inside >> m_centre.x >> m_centre.y >> m_arcPoint.x >> m_arcPoint.y;
    // The height is not part of the record; a negative value makes Height measure it again.
    m_height = -1.0;
}

txtLine* txtArcText::FirstLine() const
{
    return m_owner && m_owner->GetLineCount() > 0 ? m_owner->GetLine(0) : nullptr;
}

double txtArcText::Height()
{
    const txtLine* line = FirstLine();
    if (m_height < 0.0)
        m_height = line ? line->GetHeight() : 0.0;
    return line ? m_height : 1.0;
}

double txtArcText::Width()
{
    const txtLine* line = FirstLine();
    if (!line)
        return 1.0;
    const double w = line->GetWidth();
    // A line without width borrows the height, so the minimum radius and the straight baseline do
    // not shrink to nothing.
    return w > 0.0 ? w : Height();
}

// Inside a circle the baseline curve runs along the tops of the letters, so the line itself has to
// sit one text height away from it.
double txtArcText::GetInnerOffset() { return m_inside ? Height() : 0.0; }

// Points from the centre through the arc point, or the same way for straight text. For inside text
// this is towards the foot of the letters, hence the negated normal.
gePoint2 txtArcText::Up()
{
    if (m_radius != 0.0)
        return Unit(m_arcPoint - m_centre);
    const txtLine* line = FirstLine();
    if (!line)
        return gePoint2(0.0, 1.0);
    const gePoint2 n = LeftNormal(line->GetEndPoint() - line->GetStartPoint());
    return m_inside ? -n : n;
}

gePoint2 txtArcText::ChordMidpoint() const
{
    const txtBaseCurve* curve = m_owner ? m_owner->GetBaseline() : nullptr;
    if (!curve || !curve->IsUsable())
        return m_arcPoint;
    // For bent text this is the middle of the straight chord between the curve's ends, not a point
    // on the arc.
    return (curve->GetStartPoint() + curve->GetEndPoint()) / 2.0;
}

gePoint2 txtArcText::ToDrawing(const gePoint2& p) const
{
    // An unset point passes through unchanged, so callers can still test the result for a missing
    // handle.
    return p.IsUnset() || !m_owner || !m_owner->HasTransform() ? p : m_owner->GetTransformMatrix().TransformXY(p);
}

gePoint2 txtArcText::ToBlock(const gePoint2& p) const
{
    return p.IsUnset() || !m_owner || !m_owner->HasTransform() ? p : m_owner->GetInverseMatrix().TransformXY(p);
}

gePoint2 txtArcText::LocalHandle(int kind)
{
    if (m_invalid)
        return {};
    const txtLine* line = FirstLine();
    const double h = Height();
    const bool straight = m_radius == 0.0;
    // Straight text has no centre to turn about and no radius to change, so the four corner
    // handles do not exist.
    if (straight && kind != top && kind != bottom && kind != middle)
        return {};
    if (m_arcPoint.IsUnset() || m_centre.IsUnset())
        return {};
    // Corners lie on the ray from the centre through the line's end. With radius 100 and height
    // 40, outside text has its line at 100 and its outer corners at 140; inside text has its line
    // at 140 and its inner corners at 100.
    auto corner = [&](bool end, double sign) -> gePoint2 {
        if (!line)
            return {};
        const gePoint2 p = end ? line->GetEndPoint() : line->GetStartPoint();
        const gePoint2 r = straight ? Up() : Unit(p - m_centre);
        return p + r * (sign * h);
    };
    switch (kind) {
    case top:
        if (m_inside || !line)
            return {};
        return m_arcPoint + Up() * line->GetHeight();
    case bottom:
        if (!straight && !m_inside)
            return {};
        // On straight outside text the arc point is already on the letters' foot; in the inside
        // state it is at their tops, one height away.
        return !straight || m_inside ? m_arcPoint + Up() * h : m_arcPoint;
    case outerStart:
    case outerEnd:
        return corner(kind == outerEnd, m_inside ? 0.0 : 1.0);
    case innerStart:
    case innerEnd:
        return corner(kind == innerEnd, m_inside ? -1.0 : 0.0);
    case middle: {
        if (m_radius < 0.0)
            return {};
        gePoint2 v;
        if (!straight)
            v = Unit(m_arcPoint - m_centre);
        else if (line)
            v = LeftNormal(line->GetEndPoint() - line->GetStartPoint());
        else
            v = gePoint2(0.0, 1.0);
        return m_arcPoint + v * ((line ? line->GetHeight() : h) / 2.0);
    }
    default:
        return {};
    }
}

gePoint2 txtArcText::GetHandlePoint(int kind) { return ToDrawing(LocalHandle(kind)); }

bool txtArcText::HitTestHandles(const gePoint2& point, double tolerance, int& kind, gePoint2& handlePoint)
{
    if (point.IsUnset() || !m_owner)
        return false;
    // The output arguments are written on a hit only, and the first match wins, so a lower handle
    // number goes before a higher one at the same spot.
    auto tryKind = [&](int k) {
        const gePoint2 h = GetHandlePoint(k);
        if (h.IsUnset() || !((h - point).Length() < tolerance))
            return false;
        kind = k;
        handlePoint = h;
        return true;
    };
    if (m_owner->GetLineCount() == 1)
        for (int k = top; k <= innerEnd; ++k)
            if (tryKind(k))
                return true;
    return tryKind(middle);
}

geBox2 txtArcText::GetHandleBounds()
{
    geBox2 box;
    for (int k = top; k <= innerEnd; ++k) {
        const gePoint2 h = GetHandlePoint(k);
        if (!h.IsUnset())
            box.AddPoint(h);
    }
    return box;
}

void txtArcText::Rebuild()
{
    if (!m_owner || m_invalid)
        return;
    const double w = Width();
    const double h = Height();
    // The full circle must be slightly longer than the text or its ends would meet. A width of
    // 628.32 needs a radius of at least 100.1.
    if (m_radius != 0.0 && std::fabs(m_radius) < MinimumRadius())
        m_radius = std::copysign(MinimumRadius(), m_radius);
    const double r = std::fabs(m_radius);
    int n = 0;
    double f = 0.0;
    const double t = h * 0.001;
    if (r > 0.0) {
        // The share of the circle that the text covers: width 314.16 on radius 100 gives 0.5.
        f = std::min(w / (2.0 * pi * r), 0.999);
        // The largest step whose chord strays from the arc by no more than t, and at most 9
        // degrees. Radius 100 and height 40 give t = 0.04 and a step of about 0.0566 radians, so a
        // half circle takes 56 steps.
        const double step = std::min(2.0 * std::acos(std::clamp((r - t) / r, -1.0, 1.0)), pi / 20.0);
        // A damaged record's tiny text height must not ask for endless steps.
        n = step > 0.0 ? static_cast<int>(std::min(std::ceil(2.0 * pi * f / step), 20000.0)) : 0;
    }
    std::unique_ptr<txtBaseCurve> curve;
    // A single step would halve to zero and divide by zero below; so short an arc is laid as a
    // straight line.
    if (r > 0.0 && n > 1) {
        // Halving and then drawing 2 * n steps makes the count even, so one vertex falls on the
        // arc point's own direction.
        n /= 2;
        const double q = pi * f;
        const double step = q / n;
        const gePoint2 u = Unit(m_arcPoint - m_centre);
        const double a = std::atan2(u.y, u.x);
        // Outside text runs clockwise and inside text counter-clockwise, so both read from left to
        // right. With the arc point at 90 degrees and a half circle, outside text goes from 180 to
        // 0.
        const double start = m_inside ? a - q : a + q;
        const double dir = m_inside ? 1.0 : -1.0;
        auto contour = std::make_unique<vdContour>(-1, t > 0.0 ? t : 0.001);
        auto at = [&](double angle) { return m_centre + gePoint2(std::cos(angle), std::sin(angle)) * r; };
        contour->MoveTo(at(start));
        for (int i = 1; i <= 2 * n; ++i)
            contour->LineTo(at(start + dir * step * i));
        curve = std::make_unique<txtBaseCurve>(contour.get());
    } else {
        // The line's own direction is kept unless it is shorter than 0.001, where it would be
        // meaningless and horizontal is used.
        gePoint2 d(1.0, 0.0);
        if (const txtLine* line = FirstLine()) {
            const gePoint2 v = line->GetEndPoint() - line->GetStartPoint();
            if (!v.IsUnset() && v.LengthSquared() >= 1e-6)
                d = Unit(v);
        }
        curve = std::make_unique<txtBaseCurve>(m_arcPoint - d * (w / 2.0), m_arcPoint + d * (w / 2.0));
    }
    // The block owns the curve once it accepts it; if it refuses, the unique_ptr deletes it.
    if (m_owner->SetBaseCurve(curve.get()))
        curve.release();
}

void txtArcText::Straighten()
{
    m_radius = 0.0;
    // Taken from the present baseline, so this has to run before Rebuild replaces it.
    m_arcPoint = m_centre = ChordMidpoint();
}

void txtArcText::Shift(const gePoint2& d)
{
    m_centre = m_centre + d;
    m_arcPoint = m_arcPoint + d;
    if (txtBaseCurve* curve = m_owner->GetBaseline())
        curve->Transform(geMatrix3::Translation(d));
}

void txtArcText::KeepStartOn(const gePoint2& a, const gePoint2& b, bool baselineStart)
{
    const txtLine* line = FirstLine();
    const txtBaseCurve* curve = m_owner->GetBaseline();
    if (!line || !curve)
        return;
    // The start must be of the same kind as a and b: MoveTop takes them from the line, MoveBottom
    // from the baseline curve.
    const gePoint2 s = baselineStart ? curve->GetStartPoint() : line->GetStartPoint();
    const gePoint2 ab = b - a;
    const double l2 = ab.LengthSquared();
    if (s.IsUnset() || !(l2 > 0.0))
        return;
    // The foot of the perpendicular from the start onto the chord line: with a = (0, 0), b = (10,
    // 0) and a start at (1, 2) it is (1, 0), so everything moves by (0, -2).
    const gePoint2 foot = a + ab * (((s - a).x * ab.x + (s - a).y * ab.y) / l2);
    // Centre and arc point move together, so the arc point keeps its radius; where the two
    // coincide (a degenerate bend) it simply follows the centre.
    Shift(foot - s);
}

gePoint2 txtArcText::Candidate(const gePoint2& p)
{
    // The point projected onto the handle's ray (from the centre, or from the arc point of straight
    // text, far along the up direction), one text height lower: where the arc point would go.
    const gePoint2 u = Up();
    const gePoint2 origin = m_radius != 0.0 ? m_centre : m_arcPoint;
    const gePoint2 ray = u * 9999.9;
    // Only the part along the up direction counts. For straight text at y = 150 with height 40, a
    // pointer at y = 220 projects to 70 above and gives 180, a bulge of 30. A pointer behind the
    // origin is held at the origin.
    const double s = std::clamp(((p - origin).x * ray.x + (p - origin).y * ray.y) / ray.LengthSquared(), 0.0, 1.0);
    return origin + ray * s - u * Height();
}

gePoint2 txtArcText::WithinBulge(const gePoint2& candidate)
{
    // At most a semicircle: the arc point no farther from the chord's middle than w / pi.
    const gePoint2 mid = ChordMidpoint();
    // A semicircle as long as the text has radius w / pi, which is also its rise above the chord:
    // width 314.16 allows 100.
    const double bulge = Width() / pi;
    return (candidate - mid).Length() > bulge ? mid + Up() * bulge : candidate;
}

gePoint2 txtArcText::MoveTop(const gePoint2& p)
{
    if (m_inside)
        return {};
    const txtLine* line = FirstLine();
    if (p.IsUnset() || !line) {
        Straighten();
        Rebuild();
        return LocalHandle(top);
    }
    gePoint2 candidate = Candidate(p);
    const gePoint2 a = line->GetStartPoint(), b = line->GetEndPoint();
    // A candidate on the chord or below it means the handle was pulled back down, so the text goes
    // straight.
    if (!(Cross(b - a, candidate - a) > 0.0)) {
        Straighten();
        Rebuild();
        return LocalHandle(top);
    }
    m_arcPoint = WithinBulge(candidate);
    gePoint2 centre;
    // Start (0, 0), arc point (100, 50) and end (200, 0) give radius 125 and centre (100, -75). A
    // result of 0 is taken as no circle.
    const double radius = geCircleThroughPoints(a, m_arcPoint, b, centre);
    if (radius == 0.0) {
        Straighten();
        Rebuild();
    } else {
        m_centre = centre;
        m_radius = std::max(radius, MinimumRadius());
        Rebuild();
        // Must follow Rebuild, as it reads the new start. In the example above the arc from a to b
        // is 231.8 long, so text 200 wide begins partway along it, above the chord.
        KeepStartOn(a, b, false);
    }
    m_owner->RecomputeBounds();
    return LocalHandle(top);
}

gePoint2 txtArcText::MoveBottom(const gePoint2& p)
{
    if (m_radius != 0.0 && !m_inside)
        return {};
    const double h0 = Height();
    auto straightenOutside = [&] {
        if (m_inside) {
            // Brings the curve from the tops back to the foot of the letters. Up has to be read
            // before the radius and the inside flag are reset, because it depends on both.
            const gePoint2 back = ChordMidpoint() + Up() * h0;
            m_radius = 0.0;
            m_arcPoint = m_centre = back;
            m_inside = false;
        } else {
            Straighten();
        }
        Rebuild();
    };
    if (p.IsUnset()) {
        straightenOutside();
        return LocalHandle(bottom);
    }
    // Measured before the switch to the inside state. The switch leaves this handle in place, so
    // the same distance can be added to it afterwards.
    const gePoint2 delta = p - LocalHandle(bottom);
    if (m_radius == 0.0) {
        // The flag is set first because it flips Up. With the baseline at y = 150 and height 40,
        // Up is then (0, -1) and the shift (0, 40) puts the curve at 190, while the bottom handle
        // stays at 150.
        m_inside = true;
        const gePoint2 d = Up() * -h0;
        Shift(d);
    }
    const gePoint2 candidate = Candidate(LocalHandle(bottom) + delta);
    const txtBaseCurve* curve = m_owner->GetBaseline();
    if (!curve || !curve->IsUsable()) {
        straightenOutside();
        return LocalHandle(top);
    }
    const gePoint2 a = curve->GetStartPoint(), b = curve->GetEndPoint();
    // The mirror of the test in MoveTop: an inside bend needs its arc point to the right of the
    // chord's direction.
    if (!(Cross(b - a, candidate - a) < 0.0)) {
        straightenOutside();
        return LocalHandle(top);
    }
    m_arcPoint = WithinBulge(candidate);
    gePoint2 centre;
    const double radius = geCircleThroughPoints(a, m_arcPoint, b, centre);
    if (radius == 0.0) {
        straightenOutside();
        m_owner->RecomputeBounds();
        return LocalHandle(top);
    }
    m_centre = centre;
    m_radius = std::max(radius, MinimumRadius());
    Rebuild();
    KeepStartOn(a, b, true);
    m_owner->RecomputeBounds();
    return LocalHandle(bottom);
}

gePoint2 txtArcText::Rotate(int kind, const gePoint2& p, bool constrain)
{
    if (m_radius == 0.0)
        return {};
    const gePoint2 handle = LocalHandle(kind);
    if (handle.IsUnset())
        return {};
    double angle = 0.0;
    const gePoint2 from = handle - m_centre, to = p - m_centre;
    if (constrain) {
        if ((p - m_centre).Length() >= 0.00001) {
            // The difference of two atan2 results can exceed half a turn, so the loops bring it
            // into the range above -180 up to 180 degrees.
            double diff = (std::atan2(to.y, to.x) - std::atan2(from.y, from.x)) * 180.0 / pi;
            while (diff > 180.0)
                diff -= 360.0;
            while (diff <= -180.0)
                diff += 360.0;
            if (std::fabs(diff) >= 1e-6) {
                const gePoint2 u = m_arcPoint - m_centre;
                const double current = std::atan2(u.y, u.x) * 180.0 / pi;
                // The arc point's absolute direction snaps to multiples of 15 degrees, not the
                // turn itself: 90 with a drag of 20 rounds from 110 to 105, a turn of 15.
                const double rounded = std::round((current + diff) / 15.0) * 15.0;
                angle = (rounded - current) * pi / 180.0;
            }
        }
    } else {
        // Cross and dot product give the signed angle directly, without wrapping and whatever the
        // two lengths are.
        angle = std::atan2(Cross(from, to), from.x * to.x + from.y * to.y);
    }
    m_arcPoint = RotateAbout(m_arcPoint, m_centre, angle);
    if (txtBaseCurve* curve = m_owner->GetBaseline()) {
        // Radius and text length stay the same, so turning the existing curve is enough and no
        // Rebuild is needed.
        curve->Transform(geMatrix3::Rotation(m_centre, angle * 180.0 / pi));
    }
    m_owner->RecomputeBounds();
    return LocalHandle(kind);
}

gePoint2 txtArcText::Resize(int kind, const gePoint2& p)
{
    if (m_radius == 0.0 || (p - m_centre).Length() < 1e-6)
        return {};
    // The inner corners lie on the baseline circle both inside and outside, so the pointer's
    // distance from the centre is the radius itself; its direction is ignored.
    m_radius = std::max((p - m_centre).Length(), MinimumRadius());
    // The arc point slides along its own ray, keeping its distance from the centre equal to the
    // radius.
    m_arcPoint = m_centre + Unit(m_arcPoint - m_centre) * m_radius;
    Rebuild();
    m_owner->RecomputeBounds();
    return LocalHandle(kind);
}

gePoint2 txtArcText::Move(const gePoint2& p0, bool constrain, const gePoint2& dragStart)
{
    const gePoint2 o = LocalHandle(middle);
    gePoint2 p = p0;
    if (o.IsUnset() || (p - o).Length() < 1e-6)
        return {};
    if (constrain && !dragStart.IsUnset() && !((p - dragStart).Length() < 1e-9)) {
        // The larger movement decides the axis and a tie goes to x: from (0, 0), a pointer at (30,
        // 10) becomes (30, 0). These are the block's axes, since both points were converted.
        if (std::fabs(p.x - dragStart.x) >= std::fabs(p.y - dragStart.y))
            p.y = dragStart.y;
        else
            p.x = dragStart.x;
    }
    Shift(p - o);
    m_owner->RecomputeBounds();
    return LocalHandle(middle);
}

gePoint2 txtArcText::MoveHandle(int kind, const gePoint2& point, bool constrain, const gePoint2& dragStart)
{
    if (m_invalid || !m_owner)
        return {};
    const gePoint2 p = ToBlock(point);
    gePoint2 moved;
    switch (kind) {
    // Top and bottom also accept an unset point, which straightens the text; the other handles
    // ignore one and report no move.
    case top: moved = MoveTop(p); break;
    case bottom: moved = MoveBottom(p); break;
    case outerStart:
    case outerEnd:
        if (!p.IsUnset())
            moved = Rotate(kind, p, constrain);
        break;
    case innerStart:
    case innerEnd:
        if (!p.IsUnset())
            moved = Resize(kind, p);
        break;
    case middle:
        if (!p.IsUnset())
            moved = Move(p, constrain, ToBlock(dragStart));
        break;
    default: break;
    }
    return ToDrawing(moved);
}

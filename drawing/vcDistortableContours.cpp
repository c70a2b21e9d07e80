/*
 * Samples the contours of drawing objects into short lines and keeps each point twice: its place
 * in the unit square (u, v) and its place on the drawing (x, y). Construction and Initialise fill
 * only u and v, so x and y stay 0 until ApplyMapping has run. Bounds, drawing, hit tests, box
 * tests and export then read x and y alone. TransformXY changes x and y without touching u and v,
 * which is why the next mapping starts again from the undistorted shape.
 */
#include "drawing/vcDistortableContours.h"

#include <algorithm>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadView.h"
#include "drawing/vcDistortLimits.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdMapper.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcDistortableContours, vcDistortableObject, 1)

namespace {
// One side of sufficient length is enough, so a single horizontal or vertical line can still be
// distorted.
bool HasUsableSide(const geBox2& box)
{
    return !box.IsEmpty() && (box.GetWidth() >= vcMinimumDistortSide || box.GetHeight() >= vcMinimumDistortSide);
}

gePoint2 XY(const vcDistortedContour::Point& p)
{
    return gePoint2(p.x, p.y);
}
}  // namespace

vcDistortableContours::vcDistortableContours(const std::vector<vcCadObject*>& objects, double tolerance,
                                             bool* allMarked, geBox2* box)
{
    // Written as a negation so that a NaN tolerance is turned away together with zero and negative
    // ones.
    if (objects.empty() || !(tolerance > 0.0))
        return;
    vdContourGroup group(true);
    for (vcCadObject* object : objects)
        if (object)
            object->AppendContours(group, tolerance, allMarked);
    if (group.IsEmpty())
        return;
    geBox2 extents;
    group.AddExtentsTo(extents);
    if (!HasUsableSide(extents))
        return;
    // The extents are handed out before sampling, so a filled box does not prove that contours
    // were kept; IsEmpty tells that.
    if (box)
        *box = extents;
    // Inside a constructor this virtual call reaches this class's own Initialise, even when a
    // derived object is being built.
    if (!Initialise(group, extents, tolerance))
        m_contours.clear();
}

bool vcDistortableContours::Initialise(const vdContourGroup& group, const geBox2& box, double tolerance)
{
    if (group.IsEmpty() || !HasUsableSide(box) || !(tolerance > 0.0))
        return false;
    // Onto the unit square; a side without extent keeps its scale (a flat drawing has every v 0).
    const double sx = box.GetWidth() > 0.0 ? 1.0 / box.GetWidth() : 1.0;
    const double sy = box.GetHeight() > 0.0 ? 1.0 / box.GetHeight() : 1.0;
    // The samples are collected aside, so a contour that fails halfway leaves m_contours as it
    // was. On success they are appended to the contours already held, not put in their place.
    std::vector<std::unique_ptr<vcDistortedContour>> made;
    for (const vdContour* contour : group.GetContours()) {
        // A mapping moves points only, so a long straight line must be cut up before it can bend.
        // At a tolerance of 0.001 the length limit passed here is 0.1.
        std::unique_ptr<vdContour> lines(contour ? contour->CreateLinearised(tolerance, 100.0 * tolerance) : nullptr);
        if (!lines)
            return false;
        auto sampled = std::make_unique<vcDistortedContour>(lines.get());
        if (sampled->GetPointCount() < 2)
            return false;
        for (vcDistortedContour::Point& p : sampled->GetPoints()) {
            // Up to here u and v hold drawing coordinates. With a box from 10 to 30 in x, sx is
            // 0.05 and a point at 15 gets u = 0.25.
            p.u = static_cast<float>((p.u - box.minX) * sx);
            p.v = static_cast<float>((p.v - box.minY) * sy);
        }
        made.push_back(std::move(sampled));
    }
    for (auto& contour : made)
        m_contours.push_back(std::move(contour));
    return true;
}

vcDistortableObject* vcDistortableContours::Clone() const
{
    // The sampled contours are copied with their mapped points too, so the copy can be drawn
    // without a new ApplyMapping. The smart pointer frees a half-made copy if an allocation
    // throws.
    auto copy = std::make_unique<vcDistortableContours>();
    for (const auto& contour : m_contours)
        copy->m_contours.emplace_back(contour->Clone());
    return copy.release();
}

bool vcDistortableContours::GetBounds(geBox2& box)
{
    // The caller's box is emptied first, so the result replaces what it held and does not extend
    // it.
    box.Reset();
    for (const auto& contour : m_contours)
        for (const vcDistortedContour::Point& p : contour->GetPoints())
            box.AddXY(p.x, p.y);
    return !box.IsEmpty();
}

void vcDistortableContours::TransformXY(const geMatrix3& m)
{
    for (auto& contour : m_contours)
        for (vcDistortedContour::Point& p : contour->GetPoints()) {
            // Only the mapped place moves. The next ApplyMapping computes x and y from u and v
            // again, so this move is lost unless the new mapping contains it.
            const gePoint2 moved = m.TransformXY(XY(p));
            p.x = static_cast<float>(moved.x);
            p.y = static_cast<float>(moved.y);
        }
}

bool vcDistortableContours::ApplyMapping(vdMapper* mapper)
{
    if (!mapper)
        return false;
    for (auto& contour : m_contours)
        for (vcDistortedContour::Point& p : contour->GetPoints()) {
            // The input is always the unit-square place, never the last x and y, so repeated
            // mappings do not add up rounding errors.
            const gePoint2 mapped = mapper->MapXY(p.u, p.v);
            p.x = static_cast<float>(mapped.x);
            p.y = static_cast<float>(mapped.y);
        }
    return true;
}

int vcDistortableContours::MappedPoints(const vcDistortedContour& contour, vcCadView* view, const geMatrix3* m)
{
    // The array belongs to the view and only grows here, so old points may follow the first count
    // entries. Callers must pass the count on and draw before the next contour overwrites it.
    std::vector<gePoint2>& points = view->GetScratchPoints();
    const int count = contour.GetPointCount();
    if (points.size() < static_cast<size_t>(count))
        points.resize(static_cast<size_t>(count));
    int i = 0;
    for (const vcDistortedContour::Point& p : contour.GetPoints())
        points[i++] = m ? m->TransformXY(XY(p)) : XY(p);
    return count;
}

void vcDistortableContours::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (!view)
        return;
    view->SelectPen(colour, false);
    for (const auto& contour : m_contours) {
        const int count = MappedPoints(*contour, view, &m);
        // This is the XOR feedback: the same call with the same matrix takes the picture away
        // again.
        view->DrawPointArray(view->GetScratchPoints(), count, true);
    }
}

void vcDistortableContours::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObject* owner, bool keepPen)
{
    if (!view)
        return;
    if (!keepPen && owner)
        owner->SelectPen(view, layer);
    for (const auto& contour : m_contours) {
        const int count = MappedPoints(*contour, view, nullptr);
        view->DrawPointArray(view->GetScratchPoints(), count, false);
    }
}

bool vcDistortableContours::AppendContours(vdContourGroup& group, double)
{
    for (const auto& contour : m_contours) {
        // The caller's tolerance is not used, because the points were fixed when the artwork was
        // sampled; the new contour carries the document default.
        auto lines = std::make_unique<vdContour>(vcDefaultContourTolerance());
        const std::vector<vcDistortedContour::Point>& points = contour->GetPoints();
        // Starting at 1 joins each point to the one before it, so n points give n - 1 lines. A
        // closed contour needs no extra line, as its last point repeats the first.
        for (size_t i = 1; i < points.size(); ++i)
            lines->AddLine(XY(points[i - 1]), XY(points[i]));
        if (!lines->IsEmpty())
            group.AddContour(lines.release());
    }
    return true;
}

bool vcDistortableContours::HitTest(vCursorHitQuery& query, vcCadObject* owner)
{
    auto* envelope = dynamic_cast<vcCadContour*>(owner);
    auto hit = [&](int kind, const gePoint2& at) {
        query.SetResult(new vcCadContourHitInfo(kind, envelope, at, query.point, 0.0, nullptr, -1));
        return true;
    };
    // Nodes are tried before the outline, because a point near a node is usually near a line as
    // well. The first match in stored order wins, not the nearest.
    if (query.mode & vCursorHitQuery::nodes)
        for (const auto& contour : m_contours)
            for (const vcDistortedContour::Point& p : contour->GetPoints())
                if ((XY(p) - query.point).LengthSquared() < query.toleranceSquared)
                    return hit(vCursorHitInfo::node, XY(p));
    if (query.mode & vCursorHitQuery::anyPoint)
        for (const auto& contour : m_contours) {
            const std::vector<vcDistortedContour::Point>& points = contour->GetPoints();
            for (size_t i = 1; i < points.size(); ++i) {
                const gePoint2 a = XY(points[i - 1]);
                const gePoint2 d = XY(points[i]) - a;
                const double lengthSquared = d.LengthSquared();
                // This is the foot of the perpendicular as a fraction of the line. For a line from
                // (0, 0) to (10, 0) and a query at (12, 1), t is 1.2, is clamped to 1 and gives
                // (10, 0). A line without length uses t = 0 and avoids dividing by zero.
                double t = lengthSquared > 0.0 ? (query.point - a).Dot(d) / lengthSquared : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const gePoint2 nearest = a + d * t;
                if ((nearest - query.point).LengthSquared() < query.toleranceSquared)
                    return hit(vCursorHitInfo::outline, nearest);
            }
        }
    return false;
}

bool vcDistortableContours::IsInBox(const geBox2& box, bool any, vcCadView*)
{
    // Keeps artwork without points from counting as wholly inside when no point has failed the
    // test.
    bool seen = false;
    for (const auto& contour : m_contours)
        for (const vcDistortedContour::Point& p : contour->GetPoints()) {
            const bool inside = box.ContainsStrictly(XY(p));
            if (any && inside)
                return true;
            if (!any && !inside)
                return false;
            seen = true;
        }
    return !any && seen;
}

void vcDistortableContours::Serialize(CArchive& ar)
{
    vcDistortableObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << static_cast<int32_t>(m_contours.size());
        for (const auto& contour : m_contours)
            ar.WriteObject(contour.get());
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcDistortableContours::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative contour count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    m_contours.clear();
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        CObject* contour = ar.ReadObject(RUNTIME_CLASS(vcDistortedContour), &created);
        // A stored null is passed over, so fewer contours than the count may result.
        if (!contour)
            continue;
        // Each contour has exactly one owner here. A reference to an object read earlier would put
        // the same pointer under two owners and delete it twice.
        if (!created)
            throw CArchiveException(CArchiveException::genericException, "shared sampled contour");
        m_contours.emplace_back(static_cast<vcDistortedContour*>(contour));
    }
}

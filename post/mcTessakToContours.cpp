/*
 * Turns the moves of a toolpath into flat contours of the grooves its tool leaves at the surface.
 * OutputMove gathers the points of one cut until a feed rises above the surface or a retract
 * comes; BuildContour then makes an outline whose width follows the tool's radius at each depth.
 * In extents-only mode no points are gathered, and EndOutput adds one rectangle around the moves
 * instead. The group is made by BeginOutput, and TakeContourGroup hands it over at the end.
 */
#include "post/mcTessakToContours.h"

#include <algorithm>
#include <limits>

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/mcParameterUnits.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"

IMPLEMENT_DYNAMIC(mcTessakToContours, mcToolpathOutput)

namespace {
constexpr int kNoLastKind = 9;
// A groove is never drawn narrower than this.
constexpr double kMinRadius = 0.001;
}  // namespace

mcTessakToContours::mcTessakToContours(const mcToolpath* toolpath, double surfaceZ, double tolerance, bool centreLine,
                                       bool extentsOnly)
    : m_tolerance(tolerance), m_surfaceZ(surfaceZ), m_centreLine(centreLine), m_extentsOnly(extentsOnly)
{
    std::fill(std::begin(m_last), std::end(m_last), std::numeric_limits<float>::max());
    m_metric = mcJobIsMetric();
    const mcTool* tool = toolpath ? toolpath->GetTool() : nullptr;
    if (tool)
        m_tool = tool->Clone(m_metric);
    // The owner learns of a missing tool from this flag; RadiusAt still answers the least radius
    // then.
    m_failed = !m_tool;
}

mcTessakToContours::~mcTessakToContours() = default;

bool mcTessakToContours::SupportsFeature(int) const
{
    return false;
}

bool mcTessakToContours::BeginOutput(mcToolpathInfo* header, bool, utParameterList*)
{
    // A group that was not taken yet stops a second start, which would otherwise delete its
    // contours.
    if (m_group)
        return false;
    m_group = std::make_unique<vdContourGroup>(true);
    m_header = header;
    m_lastKind = kNoLastKind;
    if (header) {
        m_metric = header->jobMetric;
        const auto& p = header->position;
        m_last[0] = p.homeX;
        m_last[1] = p.homeY;
        m_last[2] = p.homeZ;
        m_last[3] = p.homeA;
    }
    m_moveCount = 0;
    m_extents.Reset();
    m_points.clear();
    return true;
}

bool mcTessakToContours::OutputMove(const mcOutputMove& move, bool)
{
    ++m_moveCount;
    const gePoint3 point(move.x, move.y, move.z);
    bool ok = true;
    switch (move.kind) {
    case mcMoveRapid:
        break;
    case mcMoveFeed:
        // The extents take the tool's centre without its radius, from feeds, plunges and retracts;
        // rapids do not count.
        m_extents.AddXY(move.x, move.y);
        if (m_extentsOnly)
            break;
        // A point exactly on the surface still belongs to the cut.
        if (move.z <= m_surfaceZ) {
            m_points.push_back(point);
        } else if (!m_points.empty()) {
            // The tool left the material: the cut ends at its last point below the surface.
            ok = BuildContour();
            m_points.clear();
        }
        break;
    case mcMovePlunge:
        m_extents.AddXY(move.x, move.y);
        // Taken whatever its height, so the plunge's end is the first point of the groove that
        // follows.
        if (!m_extentsOnly)
            m_points.push_back(point);
        break;
    case mcMoveRetract:
        m_extents.AddXY(move.x, move.y);
        // A retract after a cut that already ended above the surface has nothing left to build.
        if (!m_extentsOnly && !m_points.empty()) {
            ok = BuildContour();
            m_points.clear();
        }
        break;
    default:
        return false;
    }
    if (!ok)
        return false;
    m_last[0] = static_cast<float>(move.x);
    m_last[1] = static_cast<float>(move.y);
    m_last[2] = static_cast<float>(move.z);
    m_last[3] = 0.0f;
    m_lastKind = move.kind;
    return true;
}

// Looks up the tool's radius where the surface crosses it. With the surface at 0 and z at -2 the
// profile is asked at height 2 above the tip; a z above the surface counts as depth 0.
double mcTessakToContours::RadiusAt(double z) const
{
    if (!m_tool)
        return kMinRadius;
    const auto depth = static_cast<float>(std::max(0.0, m_surfaceZ - z));
    float r = m_tool->GetRadiusAtHeight(depth, m_metric);
    // Deeper than the profile reaches the tool cuts its full width.
    if (r == mcTool::kOutside)
        r = m_tool->GetRadius(m_metric);
    return std::max(kMinRadius, static_cast<double>(r));
}

bool mcTessakToContours::BuildContour()
{
    if (!m_group || m_points.empty())
        return false;
    const gePoint3& first = m_points.front();
    const gePoint3& last = m_points.back();
    // Both ends must lie at or below the surface; the false answer makes OutputMove fail too.
    if (first.z > m_surfaceZ || last.z > m_surfaceZ)
        return false;
    // Ends within the tolerance are treated as one spot. This also keeps cuts of no length away
    // from the division by the distance further down.
    const bool near = first.XY().IsNear(last.XY(), m_tolerance);
    // The centre line joins just the first and last points, not those between.
    if (m_centreLine && !near) {
        auto line = std::make_unique<vdContour>(m_tolerance);
        if (line->AddLine(first.XY(), last.XY()))
            m_group->AddContour(line.release());
    }
    // This mode gives the tool's path itself, without any width.
    if (m_polylineMode) {
        auto polyline = std::make_unique<vdContour>(m_tolerance);
        polyline->MoveTo(first.XY());
        for (size_t i = 1; i < m_points.size(); ++i)
            polyline->LineTo(m_points[i].XY());
        if (!polyline->IsEmpty())
            m_group->AddContour(polyline.release());
        return true;
    }
    if (near) {
        // The lower end counts: for z -1 and -2 the circle gets the radius at -2.
        const double r = RadiusAt(std::min(first.z, last.z));
        if (vdContour* circle = vdContour::CreateCircle(first.x, first.y, r, m_tolerance, 0.0))
            m_group->AddContour(circle);
        return true;
    }
    // One direction, from the first point to the last, serves the whole cut, so all points are
    // offset along the same normal. From (0, 0) to (10, 0) with radius 1 the sides lie at y 1 and
    // -1, and the tips at (-1, 0) and (11, 0).
    gePoint2 d = last.XY() - first.XY();
    d = d * (1.0 / d.Length());
    const gePoint2 n = d.Perpendicular();
    const gePoint2 start = first.XY() - d * RadiusAt(first.z);
    auto left = std::make_unique<vdContour>(m_tolerance);
    auto right = std::make_unique<vdContour>(m_tolerance);
    // Both sides share the start tip and the end tip, so that together they close.
    left->MoveTo(start);
    right->MoveTo(start);
    double a = 0.0;
    for (const gePoint3& p : m_points) {
        a = RadiusAt(p.z);
        left->LineTo(p.XY() + n * a);
        right->LineTo(p.XY() - n * a);
    }
    // After the loop, a still holds the radius at the last point.
    const gePoint2 end = last.XY() + d * a;
    left->LineTo(end);
    right->LineTo(end);
    // Reversed, the left side runs from the end tip back to the start and continues the right
    // side, which makes one closed outline.
    left->Reverse();
    right->Append(left.release());
    m_group->AddContour(right.release());
    return true;
}

bool mcTessakToContours::EndOutput()
{
    // No radius is needed any more, since the grooves were built while the moves came in.
    m_tool.reset();
    m_header = nullptr;
    if (!m_extentsOnly || m_extents.IsEmpty() || !m_group)
        return true;
    auto frame = std::make_unique<vdContour>(m_tolerance);
    const geBox2& e = m_extents;
    frame->MoveTo(e.minX, e.minY);
    frame->LineTo(e.maxX, e.minY);
    frame->LineTo(e.maxX, e.maxY);
    frame->LineTo(e.minX, e.maxY);
    // Back to the first corner, which closes the frame.
    frame->LineTo(e.minX, e.minY);
    m_group->AddContour(frame.release());
    return true;
}

// The caller owns the group from here on. The answer is null before BeginOutput and on a second
// call.
vdContourGroup* mcTessakToContours::TakeContourGroup()
{
    return m_group.release();
}

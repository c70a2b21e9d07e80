/*
 * Draws one toolpath's centre lines, or the area the tool sweeps, on a drawing view, and answers
 * hit tests on it. Draw and DrawFrom first ask whether the toolpath is shown, then draw a small
 * path set directly and a large one through a picture the view keeps. DrawPaths tries DrawSolid
 * and falls back to the lines of DrawPathsFrom, which adds arrows and tab ends. Contours are
 * flattened into the view's scratch buffer, so a flattened path lasts until the next one
 * overwrites it. The solid settings and the shown query are shared by all previews.
 */
#include "drawing/vcCadToolpathPreview.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "util/utAppServices.h"
#include "util/utHashMix.h"
#include "util/utLongWork.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcKeptPicture.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

IMPLEMENT_SERIAL(vcCadToolpathPreview, vcCadObject, 1)

namespace {
constexpr uint32_t pathColour = vcRGB(200, 150, 150);
constexpr uint32_t arrowColour = vcRGB(50, 50, 50);
constexpr uint32_t tabColour = vcRGB(150, 200, 150);
constexpr uint32_t toolpathStartFill = vcRGB(0, 200, 0);

struct SolidSettings {
    bool on = false;
    uint32_t colour = vcCadToolpathPreview::defaultSolidColour;
};

// A function-local static is built at first use, so the static setters work however early they are
// called.
SolidSettings& SolidSettingsShared()
{
    static SolidSettings settings;
    return settings;
}

// Callback for vdSpan::Flatten; user must point to a std::vector<gePoint2>. A point equal to the
// one before is dropped, so no piece between neighbours has zero length.
bool CollectPoint(const gePoint3& p, int, const vdSpan*, int, void* user)
{
    auto* points = static_cast<std::vector<gePoint2>*>(user);
    if (points->empty() || !(points->back() == p.XY()))
        points->push_back(p.XY());
    return true;
}

vcCadToolpathPreview::ToolpathShownQuery& ShownQuery()
{
    static vcCadToolpathPreview::ToolpathShownQuery query;
    return query;
}

// A quarter turn anticlockwise: (1, 0) gives (0, 1), the left side of the travel direction. The
// length is kept.
gePoint2 PreviewNormal(const gePoint2& d)
{
    return {-d.y, d.x};
}

// A zero vector comes back as zero instead of being divided by 0; DrawTabEnd tests for that.
gePoint2 PreviewUnit(const gePoint2& v)
{
    const double l = std::sqrt(v.LengthSquared());
    return l > 0.0 ? v / l : gePoint2(0.0, 0.0);
}

int FlattenForPreview(vcCadView* view, const vdContour& contour)
{
    // The tolerance is a quarter of the pick tolerance, turned from pixels into drawing units: at
    // a pick tolerance of 4 and a scale of 2 it is 0.5 units, or one pixel on screen. Zooming in
    // therefore gives finer points.
    return contour.GetPoints(view->GetScratchPoints(), view->pickTolerance / view->GetScale() * 0.25);
}
}  // namespace

vcCadToolpathPreview::vcCadToolpathPreview()
{
    SetColour(pathColour);
    utCreateUuid(m_toolpathId);
}

vcCadToolpathPreview::vcCadToolpathPreview(vdContourGroup* paths, const UUID& toolpathId, int kind,
                                           double toolDiameter, bool millimetres, bool startMarkers)
    : m_toolpathId(toolpathId), m_paths(paths), m_kind(kind), m_toolDiameter(toolDiameter),
      m_millimetres(millimetres), m_startMarkers(startMarkers)
{
    SetColour(pathColour);
    // The tab flag is worked out here from the finished paths; drawing reads the flag and does not
    // search the spans again.
    ComputeHasTabs();
}

// Defaulted here because the header only forward-declares the classes its unique_ptr members
// delete.
vcCadToolpathPreview::~vcCadToolpathPreview() = default;

void vcCadToolpathPreview::SetToolpathShownQuery(ToolpathShownQuery query)
{
    // An empty function takes an installed query away, and IsToolpathShown asks the toolpath
    // manager again.
    ShownQuery() = std::move(query);
}

void vcCadToolpathPreview::SetSolidPreview(bool on) { SolidSettingsShared().on = on; }
bool vcCadToolpathPreview::IsSolidPreview() { return SolidSettingsShared().on; }
void vcCadToolpathPreview::SetSolidColour(uint32_t colour) { SolidSettingsShared().colour = colour; }
uint32_t vcCadToolpathPreview::GetSolidColour() { return SolidSettingsShared().colour; }

bool vcCadToolpathPreview::IsToolpathShown() const
{
    if (ShownQuery())
        return ShownQuery()(m_toolpathId);
    // An id the manager doesn't know counts as not shown, so the preview of a deleted toolpath is
    // neither drawn nor hit.
    const mcToolpath* toolpath = theToolpathManager.FindToolpath(m_toolpathId);
    return toolpath && toolpath->IsShown();
}

void vcCadToolpathPreview::ComputeHasTabs()
{
    m_hasTabs = false;
    // Tab ends are arcs of the tool's radius, so without a positive diameter there is nothing to
    // draw. The negated test also turns NaN away.
    if (!(m_toolDiameter > 0.0) || !m_paths)
        return;
    for (const vdContour* contour : m_paths->GetContours())
        for (const vdSpan* span : contour->GetSpans())
            if (span->GetKind() == vdKindTabLine) {
                m_hasTabs = true;
                return;
            }
}

// Converts only when the tool's unit and the job's differ: a 6 mm tool in an inch job gives 3 *
// 0.03937 = 0.118, a 0.25 inch tool in a metric job gives 0.125 * 25.4 = 3.175.
double vcCadToolpathPreview::GetToolRadiusInJobUnits() const
{
    double r = m_toolDiameter / 2.0;
    const bool jobMetric = GetAppServices().IsJobMetric();
    if (m_millimetres && !jobMetric)
        r *= 0.03937007874;
    else if (!m_millimetres && jobMetric)
        r *= 25.4;
    return r;
}

void vcCadToolpathPreview::Draw(vcCadView* view, const vcCadLayer*, vcCadObjectGroup*)
{
    if (!view || !m_paths || !IsToolpathShown())
        return;
    if (GetSpanCount() < keptPictureSpans) {
        DrawPaths(view);
        return;
    }
    // A large toolpath is drawn once at a mapping; every paint after that puts the picture on.
    if (!m_kept)
        m_kept = std::make_unique<vcKeptPicture>();
    view->DrawKept(*m_kept, GetPictureContent(view), [&] { DrawPaths(view); });
}

size_t vcCadToolpathPreview::GetSpanCount()
{
    // The count is tied to the group's pointer, so the contours are not walked again at each
    // paint. No paths count as 0 spans.
    if (m_countedPaths != m_paths.get()) {
        m_countedPaths = m_paths.get();
        m_spanCount = 0;
        if (m_paths)
            for (const vdContour* contour : m_paths->GetContours())
                m_spanCount += contour->GetSpans().size();
    }
    return m_spanCount;
}

// Hashes what changes the picture apart from origin, scale and client size, which the view adds to
// the key itself. A new setting that affects the drawing must be mixed in here, or a kept picture
// would go on showing the old state.
uint64_t vcCadToolpathPreview::GetPictureContent(const vcCadView* view) const
{
    utHashMix hash;
    auto mix = [&](uint64_t value) { hash.Add(value); };
    auto mixDouble = [&](double value) { hash.AddDouble(value); };
    mix(reinterpret_cast<uintptr_t>(m_paths.get()));
    mix(static_cast<uint64_t>(m_kind));
    mix(GetColour());
    // Three flags packed into separate bits: start markers and tabs without the solid form give 1
    // + 2 = 3.
    mix((m_startMarkers ? 1u : 0u) | (m_hasTabs ? 2u : 0u) | (SolidSettingsShared().on ? 4u : 0u));
    mix(SolidSettingsShared().colour);
    // The radius is mixed in job units, so switching the job between inches and millimetres makes
    // a new picture too.
    mixDouble(m_toolDiameter > 0.0 ? GetToolRadiusInJobUnits() : 0.0);
    // The pick tolerance sets how finely the contours are flattened, so it belongs to the content.
    mix(static_cast<uint64_t>(view->pickTolerance));
    return hash.Get();
}

size_t vcCadToolpathPreview::DrawFrom(vcCadView* view, const vcCadLayer* layer, size_t from, vcDrawDeadline until)
{
    // The solid form and small toolpaths draw at once.
    if (!view || !m_paths || !IsToolpathShown() || GetSpanCount() < keptPictureSpans ||
        (SolidSettingsShared().on && m_kind != outlineOnly)) {
        // DrawSolid can't stop at a deadline and go on later, so it has to finish within this
        // call; 0 tells the caller that nothing is left.
        Draw(view, layer, nullptr);
        return 0;
    }
    if (!m_kept)
        m_kept = std::make_unique<vcKeptPicture>();
    return view->DrawKeptFrom(*m_kept, GetPictureContent(view), from,
                              [&](size_t first) { return DrawPathsFrom(view, first, until); });
}

void vcCadToolpathPreview::DrawPaths(vcCadView* view)
{
    // DrawSolid gives false before it has drawn anything, so the lines never land on a
    // half-finished solid form.
    if (DrawSolid(view))
        return;
    DrawPathsFrom(view, 0, vcDrawDeadline::max());
}

// Draws whole paths and gives the index of the first one not drawn. At least 64 are drawn before
// the clock is looked at, so each step moves on and a returned index can't be mistaken for the 0
// that means done: with the deadline already past, a start at 0 returns 64, the next call 128.
size_t vcCadToolpathPreview::DrawPathsFrom(vcCadView* view, size_t from, vcDrawDeadline until)
{
    const vdContourList& paths = m_paths->GetContours();
    if (from >= paths.size())
        return 0;
    auto it = paths.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(from));
    size_t drawn = 0;
    for (size_t index = from; it != paths.end(); ++it, ++index) {
        // The clock is read every few paths (a path may be a few spans), and a step draws some.
        if (drawn != 0 && drawn % 64 == 0 && std::chrono::steady_clock::now() >= until)
            return index;
        ++drawn;
        // A toolpath of many paths drawn under a step's bar lets the window answer.
        utLongWorkTick();
        const vdContour* contour = *it;
        // A point contour has no line to flatten, so it is shown as a small square of fixed pixel
        // size.
        if (contour->IsPoint()) {
            view->DrawMarkerSquare(contour->GetStartPoint().XY(), 3, GetColour(), false, false, 0);
            continue;
        }
        const int n = FlattenForPreview(view, *contour);
        if (n <= 0)
            continue;
        // Chosen again for each path, because the arrows and tab ends of the path before leave
        // their own pens selected.
        view->SelectPen(GetColour(), false);
        view->DrawPointArray(view->GetScratchPoints(), n, false);
        if (m_kind != drillMarks && m_kind != outlineOnly)
            DrawArrows(view, view->GetScratchPoints(), n);
        if (m_hasTabs)
            DrawTabEnds(view, *contour);
    }
    return 0;
}

// Draws the swept area in one of three ways: a fixed tool diameter, a radius taken from z, or
// drill discs. False means nothing was drawn and the caller should draw the lines.
bool vcCadToolpathPreview::DrawSolid(vcCadView* view)
{
    if (!SolidSettingsShared().on || m_kind == outlineOnly)
        return false;
    const uint32_t colour = SolidSettingsShared().colour;
    const double scale = view->GetScale();
    if (m_toolDiameter > 0.0) {
        const double R = GetToolRadiusInJobUnits();
        // Filled shapes also get an outline in their colour, so the radius is one pixel less than
        // the rounded one, with 1 as the least. For R = 3 at scale 10 that is trunc(30.5) - 1 = 29
        // pixels, a disc radius of 2.9, and w is 3 - 0.1 = 2.9 as well.
        const double pixelRadius = std::max(1.0, std::trunc(scale * R + 0.5) - 1.0);
        // At a very high zoom the discs would become huge, so the caller's lines take over.
        if (pixelRadius > 2000.0)
            return false;
        const double discRadius = pixelRadius / scale;
        const double w = R - 1.0 / scale;
        for (const vdContour* contour : m_paths->GetContours()) {
            utLongWorkTick();
            if (contour->IsPoint()) {
                view->DrawFilledDisc(contour->GetStartPoint().XY(), discRadius, colour);
                continue;
            }
            const int n = FlattenForPreview(view, *contour);
            const std::vector<gePoint2> points(view->GetScratchPoints().begin(), view->GetScratchPoints().begin() + std::max(n, 0));
            for (int i = 0; i < n; ++i) {
                view->DrawFilledDisc(points[i], discRadius, colour);
                if (i == 0)
                    continue;
                const gePoint2 v = points[i] - points[i - 1];
                const double length = std::sqrt(v.LengthSquared());
                // Steps of up to 3 pixels are covered by the overlapping discs and need no quad,
                // except at a radius of 1 pixel, where the discs are too small. The length test
                // also keeps the division below from 0.
                if (length <= 0.0 || (pixelRadius != 1.0 && length * scale <= 3.0))
                    continue;
                const gePoint2 side = PreviewNormal(v / length) * w;
                const gePoint2 quad[4] = {points[i - 1] + side, points[i] + side, points[i] - side, points[i - 1] - side};
                view->DrawFilledPolygon(quad, 4, colour);
            }
        }
        return true;
    }
    if (m_kind == variableWidth) {
        const double tol = view->pickTolerance / scale * 0.25;
        for (const vdContour* contour : m_paths->GetContours()) {
            utLongWorkTick();
            const vdSpan* last = nullptr;
            for (const vdSpan* span : contour->GetSpans()) {
                const double r0 = span->GetStart().z;
                const double r1 = span->GetEnd().z;
                // Here z holds the sweep radius at the span's ends, so a span with a negative one
                // can't be swept.
                if (r0 < 0.0 || r1 < 0.0)
                    continue;
                last = span;
                if (span->IsArc()) {
                    std::vector<gePoint2> pieces;
                    span->Flatten(CollectPoint, &pieces, false, tol);
                    for (size_t i = 1; i < pieces.size(); ++i)
                        SweepVariable(view, pieces[i - 1], pieces[i], r0, r1);
                } else {
                    SweepVariable(view, span->GetStartXY(), span->GetEndXY(), r0, r1);
                }
            }
            // SweepVariable draws the disc at the start of each piece, so the end of the last
            // swept span still needs its own.
            if (last)
                view->DrawFilledDisc(last->GetEndXY(), last->GetEnd().z, colour);
        }
        return true;
    }
    if (m_kind == drillMarks) {
        for (const vdContour* contour : m_paths->GetContours())
            if (!contour->IsEmpty())
                view->DrawFilledDisc(contour->GetStartPoint().XY(), contour->GetStartPoint().z / 2.0, colour);
        return true;
    }
    // A constant width without a tool diameter has no area to show.
    return false;
}

// Draws the disc at p0 and the body towards p1; the disc at p1 is left to the next sweep or the
// caller. For a narrowing sweep with r0 = 10, r1 = 4 and L = 10, f = 6 and g = 2.4 along the path,
// h0 = 8 and h1 = 3.2 to the sides: the points where a common tangent touches both circles. Equal
// radii give f = g = 0, a plain rectangle.
void vcCadToolpathPreview::SweepVariable(vcCadView* view, const gePoint2& p0, const gePoint2& p1, double r0, double r1)
{
    const uint32_t colour = SolidSettingsShared().colour;
    view->DrawFilledDisc(p0, r0, colour);
    const gePoint2 v = p1 - p0;
    const double L = std::max(std::sqrt(v.LengthSquared()), 0.000001);
    const gePoint2 d = v / L;
    const gePoint2 n = PreviewNormal(d);
    const double f = std::abs(r0 * (r0 - r1) / L);
    const double g = std::abs(r1 * (r1 - r0) / L);
    // When the radii differ by more than L, one circle contains the other and has no common
    // tangent with it; the square roots below would be of negative numbers.
    if (r0 < f || r1 < g)
        return;
    const double h0 = std::sqrt(r0 * r0 - f * f);
    const double h1 = std::sqrt(r1 * r1 - g * g);
    const gePoint2 hexagon[6] = {p0, p0 + d * f + n * h0, p1 + d * g + n * h1, p1, p1 + d * g - n * h1, p0 + d * f - n * h0};
    view->DrawFilledPolygon(hexagon, 6, colour);
}

void vcCadToolpathPreview::DrawArrows(vcCadView* view, const std::vector<gePoint2>& points, int count)
{
    if (count < 2)
        return;
    // The marker square may change the cached pen; the arrows set theirs after it.
    const std::vector<gePoint2> path(points.begin(), points.begin() + count);
    if (m_startMarkers)
        view->DrawMarkerSquare(path[0], 3, vcRGB(0, 0, 0), false, true, toolpathStartFill);
    // Pixel sizes divided by the scale give drawing units, so arrows keep their size and spacing
    // on screen at any zoom.
    const double spacing = arrowSpacingPixels / view->GetScale();
    const double a = arrowSizePixels / view->GetScale();
    view->SelectPen(arrowColour, false);
    // Distance since the last arrow, carried over corners. With a spacing of 60 and segments of 50
    // and 100, the first draws none and leaves 50; the second has arrows at 10 and 70 and leaves
    // 30.
    double run = 0.0;
    for (int i = 1; i < count; ++i) {
        const gePoint2 p0 = path[i - 1];
        const gePoint2 v = path[i] - p0;
        const double length = static_cast<float>(std::sqrt(v.LengthSquared()));
        if (length < 0.0000001)
            continue;
        if (run + length < spacing) {
            run += length;
            continue;
        }
        const gePoint2 d = v / length;
        const gePoint2 n = PreviewNormal(d);
        double pos = spacing - run;
        double last = pos;
        for (; pos <= length; pos += spacing) {
            const gePoint2 q = p0 + d * pos;
            const gePoint2 back = q - d * a;
            const gePoint2 chevron[3] = {back - n * (0.6 * a), q, back + n * (0.6 * a)};
            view->DrawPolyline(chevron, 3, false);
            last = pos;
        }
        run = length - last;
    }
}

void vcCadToolpathPreview::DrawTabEnd(vcCadView* view, const gePoint2& q, gePoint2 d, bool start)
{
    // Draws the half circle the tool leaves at a tab's end, from -90 to 90 degrees about d in
    // steps of 30. Reversing d at the far end makes both half circles bulge into the tab.
    d = PreviewUnit(d);
    if (d.LengthSquared() == 0.0)
        return;
    if (!start)
        d = -d;
    const gePoint2 n = PreviewNormal(d);
    const double r = GetToolRadiusInJobUnits();
    gePoint2 arc[7];
    for (int i = 0; i < 7; ++i) {
        const double angle = (-90.0 + 30.0 * i) * std::numbers::pi / 180.0;
        arc[i] = q + (d * std::cos(angle) + n * std::sin(angle)) * r;
    }
    view->DrawPolyline(arc, 7, false);
}

void vcCadToolpathPreview::DrawTabEnds(vcCadView* view, const vdContour& contour)
{
    const std::vector<const vdSpan*> spans(contour.GetSpans().begin(), contour.GetSpans().end());
    const size_t n = spans.size();
    if (n == 0)
        return;
    const bool closed = contour.IsClosed();
    auto isTab = [&](size_t i) { return spans[i]->GetKind() == vdKindTabLine; };
    view->SelectPen(tabColour, false);
    for (size_t i = 0; i < n; ++i) {
        if (!isTab(i))
            continue;
        // Neighbouring tab spans form one tab, so an end is drawn where a tab meets an ordinary
        // span. On a closed contour the span before the first is the last one.
        const bool hasPrev = i > 0 || closed;
        const size_t prev = i > 0 ? i - 1 : n - 1;
        if (hasPrev && !isTab(prev))
            DrawTabEnd(view, spans[i]->GetStartXY(), spans[prev]->GetEndDirection(true), true);
        if (i + 1 < n && !isTab(i + 1))
            DrawTabEnd(view, spans[i]->GetEndXY(), spans[i + 1]->GetStartDirection(true), false);
    }
    // The loop doesn't look past the last span. A closed contour goes on with its first span; an
    // open one has no next span, so the tab's own end direction serves.
    if (isTab(n - 1) && !isTab(0)) {
        const gePoint2 d = closed ? spans[0]->GetStartDirection(true) : spans[n - 1]->GetEndDirection(true);
        DrawTabEnd(view, spans[n - 1]->GetEndXY(), d, false);
    }
}

void vcCadToolpathPreview::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (!view || !m_paths)
        return;
    // Draws plain lines without arrows, tabs or the solid form, and doesn't ask whether the
    // toolpath is shown.
    view->SelectPen(colour, false);
    for (const vdContour* contour : m_paths->GetContours()) {
        const int n = FlattenForPreview(view, *contour);
        if (n <= 0)
            continue;
        auto& points = view->GetScratchPoints();
        // Transformed in place, which is allowed because the next contour refills the buffer
        // anyway.
        for (int i = 0; i < n; ++i)
            points[i] = m.TransformXY(points[i]);
        view->DrawPointArray(points, n, false);
    }
}

bool vcCadToolpathPreview::HitTest(vCursorHitQuery& query)
{
    if (!m_paths || m_paths->IsEmpty() || !IsToolpathShown() || !(query.mode & 16))
        return false;
    // The first hit ends the search, not the nearest one. Within a contour the nodes are tried
    // before the outline, so near a corner the node wins.
    for (const vdContour* contour : m_paths->GetContours()) {
        const auto& spans = contour->GetSpans();
        if (spans.empty())
            continue;
        std::vector<gePoint2> nodes;
        for (const vdSpan* span : spans)
            nodes.push_back(span->GetStartXY());
        // The loop gathers span starts, so the end of the last span is added by hand; open
        // contours would lose their end node without it.
        nodes.push_back(spans.back()->GetEndXY());
        for (const gePoint2& node : nodes) {
            if ((node - query.point).LengthSquared() < query.toleranceSquared) {
                query.SetResult(new vCursorHitInfo(vCursorHitInfo::node, this, node, query.point));
                return true;
            }
        }
        for (const vdSpan* span : spans) {
            double t = 0.0;
            gePoint2 nearest;
            const double d2 = span->GetClosestPoint(query.point, &t, &nearest, query.tolerance / 10.0);
            if (d2 < query.toleranceSquared) {
                query.SetResult(new vCursorHitInfo(vCursorHitInfo::outline, this, nearest, query.point));
                return true;
            }
        }
    }
    return false;
}

void vcCadToolpathPreview::RecomputeBounds()
{
    m_bounds.Reset();
    if (m_paths && !m_paths->IsEmpty())
        m_paths->AddExtentsTo(m_bounds);
}

void vcCadToolpathPreview::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    uint8_t bytes[16];
    if (ar.IsStoring()) {
        // The loading branch below reads in this same order. A new field goes at the end, with a
        // higher version and its own test on the stored number.
        ar << version;
        utUuidToBytes(m_toolpathId, bytes);
        ar.Write(bytes, 16);
        ar << static_cast<const CObject*>(m_paths.get());
        ar << m_toolDiameter << m_millimetres << m_startMarkers << m_hasTabs << m_kind;
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    if (stored > version)
        throw PersistError(L"vcCadToolpathPreview::Serialize - wrong version");
    ar.ReadExact(bytes, 16);
    utUuidFromBytes(m_toolpathId, bytes);
    // The kept pictures show the paths that are about to be replaced.
    m_kept.reset();
    m_paths.reset(static_cast<vdContourGroup*>(ar.ReadObject(RUNTIME_CLASS(vdContourGroup))));
    // Fields an older archive lacks keep the values the object already has, which for a newly made
    // one are the member defaults.
    if (stored >= 2)
        ar >> m_toolDiameter >> m_millimetres >> m_startMarkers;
    if (stored >= 3)
        ar >> m_hasTabs;
    if (stored >= 4)
        ar >> m_kind;
    InvalidateBounds();
}

// The caller owns the new contour. It is one unbroken path that starts at the centre, which
// DrawSolid relies on when it takes the start point for the hole's centre.
vdContour* MakeDrillMarkContour(const gePoint2& centre, double diameter)
{
    if (centre.IsUnset() || !(diameter > 0.0))
        return nullptr;
    const double r = diameter / 2.0;
    // Bulge is the tangent of a quarter of the arc's angle: tan(90 / 4 degrees) = 0.41421. The
    // minus sign makes the arc clockwise, matching the order top, right, bottom, left.
    const double bulge = -0.41421356237309515;
    // About the same length in both units: 0.001 mm is 0.00004 inch.
    auto* c = new vdContour(GetAppServices().IsJobMetric() ? 0.001 : 0.00004);
    const gePoint2 top = centre + gePoint2(0, r);
    const gePoint2 right = centre + gePoint2(r, 0);
    const gePoint2 bottom = centre + gePoint2(0, -r);
    const gePoint2 left = centre + gePoint2(-r, 0);
    c->AddLine(centre, top);
    c->ArcTo(right, bulge);
    c->ArcTo(bottom, bulge);
    c->ArcTo(left, bulge);
    c->ArcTo(top, bulge);
    c->LineTo(bottom);
    c->LineTo(centre);
    c->LineTo(right);
    c->LineTo(left);
    c->SetZ(diameter);
    return c;
}

/*
 * Entity callbacks reduce their shapes to lines, bulge arcs or full circles in the XY plane. Lines
 * and arcs are appended to the contour StartContour returns, so consecutive pieces that meet grow
 * one m_contour; circles bypass it and go straight to AddContour. FlushContour detaches the open
 * contour, splits off its height and hands it over. An open contour waits for a piece that starts
 * elsewhere or an explicit flush, so the last one needs a final FlushContour.
 */
#include "import/reader/dxfContourChainer.h"

#include "geometry/vdContour.h"
#include "util/utStringConv.h"

#include <numbers>
#include <cmath>
#include <cwctype>

namespace {



// True when the plane of the normal has its x axis along negative world x (the arbitrary-axis rule),
// so that x is seen mirrored from above.
bool Mirrors(const gePoint3& n)
{
    // Normal (0, 0, -1) takes the first branch with x = -1 and z = 0, so ax is -1 and the plane is
    // mirrored; (0, 0, 1) gives 1. A zero normal counts as unmirrored.
    double ax;
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) {
        // world y cross n
        double x = n.z, z = -n.x;
        double len = std::hypot(x, z);
        ax = len > 0 ? x / len : 1.0;
    } else {
        double x = -n.y, y = n.x;
        double len = std::hypot(x, y);
        ax = len > 0 ? x / len : 1.0;
    }
    return ax < -0.999;
}

}  // namespace

bool dxfSameNameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return utSameName(a, b);
}

dxfContourChainer::~dxfContourChainer() { delete m_contour; }

vdContour* dxfContourChainer::StartContour(const gePoint3& p, bool start)
{
    if (m_contour && !m_contour->IsEmpty() && !m_contour->IsPoint()) {
        gePoint3 end = m_contour->GetEndPoint();
        // Only XY is compared, and only with the open contour's end: a piece whose far end touches
        // it is not reversed to fit. No MoveTo follows, so the next span starts at the old end and
        // swallows the small gap.
        if (std::hypot(end.x - p.x, end.y - p.y) < JoinDistance) return m_contour;
    }
    FlushContour();
    m_contour = new vdContour(Tolerance());
    if (start) m_contour->MoveTo(gePoint3(p.x, p.y, 0.0));
    return m_contour;
}

void dxfContourChainer::FlushContour()
{
    if (!m_contour) return;
    vdContour* contour = m_contour;
    m_contour = nullptr;
    if (contour->IsEmpty() || contour->IsPoint()) {
        delete contour;
        return;
    }
    if (contour->IsClosed()) contour->Close(contour->GetTolerance());
    double lo = 0, hi = 0, height = 0;
    // A height exists only when the whole contour lies at one Z: all at 5 gives 5, while a range
    // of 0 to 5 gives 0 and is flattened.
    if (contour->GetZRange(lo, hi) && lo == hi && lo != 0) height = lo;
    contour->SetZ(0.0);
    AddContour(contour, height);
}

void dxfContourChainer::PlineProc(const std::vector<dxfVertex>& vertices, bool closed, const gePoint3& normal,
                               double elevation)
{
    std::size_t n = vertices.size();
    if (n == 0) return;
    bool mirror = Mirrors(normal);
    auto point = [&](std::size_t i) { return gePoint3(mirror ? -vertices[i].x : vertices[i].x, vertices[i].y, 0.0); };
    auto bulge = [&](std::size_t i) { return mirror ? -vertices[i].bulge : vertices[i].bulge; };
    gePoint3 first = point(0), last = point(n - 1);
    // A closed square of 4 vertices gets 3 + 1 segments; with the first vertex repeated as a fifth
    // it gets 4 + 0, avoiding a zero-length closing span.
    bool closing = closed && std::hypot(last.x - first.x, last.y - first.y) >= 0.00001;
    std::size_t segments = n - 1 + (closing ? 1 : 0);
    if (segments == 0) return;
    vdContour* contour = StartContour(first, true);
    auto span = [&](const gePoint3& end, double b) {
        if (b != 0) contour->ArcTo(end, b, vdKindArc);
        else contour->LineTo(end, vdKindLine);
    };
    // A vertex's bulge belongs to the span leaving it, hence i - 1 here and the last vertex's
    // bulge for the closing span.
    for (std::size_t i = 1; i < n; ++i) span(point(i), bulge(i - 1));
    if (closing) span(first, bulge(n - 1));
    if (elevation != 0) contour->SetZ(elevation);
    if (closed) FlushContour();
}

void dxfContourChainer::AddCircle(double cx, double cy, double radius, double z)
{
    if (!HasTarget()) return;
    vdContour* circle = vdContour::CreateCircle(cx, cy, radius, Tolerance(), 0.0);
    if (!circle) return;
    AddContour(circle, z);
}

void dxfContourChainer::CircleProc(const gePoint3& centre, double radius, const gePoint3&)
{
    AddCircle(centre.x, centre.y, radius, centre.z);
}

void dxfContourChainer::ArcProc(const gePoint3& centre, double radius, const gePoint3& normal,
                             const gePoint3& startVector, double sweep)
{
    if (Mirrors(normal)) sweep = -sweep;
    double a = std::atan2(startVector.y, startVector.x);
    if (a < 0) a += 2 * std::numbers::pi;
    // A full turn puts start and end on one spot with the middle opposite, which the three-point
    // overload turns into a circle.
    if (std::fabs(sweep) < 1e-12) sweep = 2 * std::numbers::pi;
    const double cx = centre.x, cy = centre.y, r = radius;
    gePoint3 s(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
    gePoint3 e(cx + r * std::cos(a + sweep), cy + r * std::sin(a + sweep), 0.0);
    gePoint3 m(cx + r * std::cos(a + sweep / 2), cy + r * std::sin(a + sweep / 2), 0.0);
    ArcProc(s, m, e);
}

void dxfContourChainer::ArcProc(const gePoint3& s, const gePoint3& m, const gePoint3& e)
{
    if (std::fabs(s.x - e.x) >= 1e-6 || std::fabs(s.y - e.y) >= 1e-6) {
        vdContour* contour = StartContour(s, true);
        double dx = e.x - s.x, dy = e.y - s.y;
        double len2 = dx * dx + dy * dy;
        // Twice the cross product over the squared chord is the arc's height over half the chord,
        // provided m is the arc's midpoint. From (0, 0) through (1, -1) to (2, 0) it is 2 * 2 / 4
        // = 1, a counterclockwise half circle.
        double bulge = len2 > 0 ? 2.0 * ((m.x - s.x) * dy - (m.y - s.y) * dx) / len2 : 0.0;
        contour->ArcTo(gePoint3(e.x, e.y, 0.0), bulge, vdKindArc);
        return;
    }
    if (std::fabs(m.x - s.x) < 1e-6 && std::fabs(m.y - s.y) < 1e-6) return;
    double cx = (s.x + m.x) / 2, cy = (s.y + m.y) / 2;
    AddCircle(cx, cy, std::hypot(s.x - cx, s.y - cy), s.z);
}

void dxfContourChainer::ShellProc(const std::vector<gePoint3>& vertices, const std::vector<int32_t>& faces)
{
    std::size_t i = 0;
    while (i < faces.size()) {
        int64_t c = faces[i++];
        if (c < 0) c = -c;
        // The list holds a count and then that many indices, a negative count being read by its
        // size. A count running past the end, as in {4, 0, 1, 2}, stops the reading but keeps the
        // faces before it.
        if (static_cast<std::size_t>(c) > faces.size() - i) return;
        std::vector<std::size_t> loop;
        for (int64_t k = 0; k < c; ++k) {
            int32_t index = faces[i++];
            if (index >= 0 && static_cast<std::size_t>(index) < vertices.size())
                loop.push_back(static_cast<std::size_t>(index));
        }
        if (loop.size() < 2) continue;
        vdContour* contour = StartContour(vertices[loop[0]], true);
        for (std::size_t k = 1; k < loop.size(); ++k) {
            const gePoint3& p = vertices[loop[k]];
            // Reusing the end point's Z keeps the contour level, so FlushContour can still find a
            // single height.
            contour->LineTo(gePoint3(p.x, p.y, contour->GetEndPoint().z), vdKindLine);
        }
    }
}

void dxfContourChainer::PolylineOut(const std::vector<gePoint3>& points)
{
    if (!HasTarget() || points.size() < 2) return;
    vdContour* contour = StartContour(points[0], true);
    for (std::size_t k = 1; k < points.size(); ++k)
        contour->LineTo(gePoint3(points[k].x, points[k].y, contour->GetEndPoint().z), vdKindLine);
}

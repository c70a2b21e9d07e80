/*
 * Stores, places, measures and draws a cylinder given by two end points and one or two radii.
 * PlaceOnAxis derives the end points, BuildTriangles turns them into facets, and Draw only sends
 * the facets already held. Changing the shape or loading it from an archive does not rebuild them,
 * so BuildTriangles or SetTriangles must be called before the new shape can be drawn.
 */
#include "view3d/b3dCylinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/CArchive.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_SERIAL(b3dCylinder, b3dDrawable, 1)

b3dCylinder::b3dCylinder(int axisMode, const gePoint3& start, const gePoint3& end, double radius, double secondRadius)
    : m_axisMode(axisMode), m_start(start), m_end(end), m_radius(radius), m_secondRadius(secondRadius),
      m_hollow(secondRadius > 0)
{
}

void b3dCylinder::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The version comes first, and the fields follow in exactly the order in which the reading
        // half below takes them; the two must change together.
        ar << int32_t(1) << m_axisMode;
        m_axis.Serialize(ar);
        ar << static_cast<int32_t>(m_colour) << m_opacity << m_wireFrame;
        m_start.Serialize(ar);
        m_end.Serialize(ar);
        ar << m_radius << m_secondRadius << m_startOffset << m_length << m_count << m_hollow;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"b3dCylinder::Serialize - wrong version");
    int32_t colour = 0;
    ar >> m_axisMode;
    m_axis.Serialize(ar);
    ar >> colour >> m_opacity >> m_wireFrame;
    // Keeps the low 24 bits, the same range that SetColour allows.
    m_colour = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    m_start.Serialize(ar);
    m_end.Serialize(ar);
    ar >> m_radius >> m_secondRadius >> m_startOffset >> m_length >> m_count >> m_hollow;
    // The facets belong to the shape that was stored; the owner builds them again.
    m_vertices.clear();
    m_indices.clear();
    m_normals.clear();
    InvalidateBoundingBox();
}

// Uses the axis mode, not the actual direction between the end points. Mode 0 spreads the ends
// along y and z, mode 1 along x and z, mode 2 along x and y. In mode 0, ends at x 0 and 100 with
// radius 50 give a box from (0, -50, -50) to (100, 50, 50).
void b3dCylinder::ComputeBoundingBox()
{
    gePoint3 a(0, 1, 0), b(0, 0, 1);
    if (m_axisMode == 1)
        a = {1, 0, 0};
    else if (m_axisMode == 2)
        a = {1, 0, 0}, b = {0, 1, 0};
    m_boundingBox.Reset();
    for (const gePoint3& p : {m_start, m_end})
        for (double sa : {-m_radius, m_radius})
            for (double sb : {-m_radius, m_radius})
                m_boundingBox.AddPoint(p + a * sa + b * sb);
}

void b3dCylinder::SetTriangles(std::vector<gePoint3> vertices, std::vector<int> indices, std::vector<gePoint3> normals)
{
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_normals = std::move(normals);
}

// The offset is measured from the origin. Axis (0, 0, 2), offset 10 and length 50 give a start of
// (0, 0, 10) and an end of (0, 0, 60). The axis is kept as given, and the axis mode is not
// changed.
void b3dCylinder::PlaceOnAxis(const gePoint3& axis, double startOffset, double length)
{
    m_axis = axis;
    m_startOffset = startOffset;
    m_length = length;
    gePoint3 unit = axis;
    unit.Normalise();
    m_start = unit * startOffset;
    m_end = m_start + unit * length;
    InvalidateBoundingBox();
}

void b3dCylinder::BuildTriangles()
{
    m_vertices.clear();
    m_indices.clear();
    m_normals.clear();
    gePoint3 axis = m_end - m_start;
    // Coinciding ends or a radius that is not positive leave the facets empty. Writing the radius
    // test as a negation also catches NaN.
    if (axis.Length() <= 0 || !(m_radius > 0))
        return;
    // Unit length is needed for the 0.9 test below, which avoids crossing the axis with a nearly
    // parallel direction; that product would be too short to normalise reliably.
    axis.Normalise();
    // Two directions across the axis.
    gePoint3 u = gePoint3::Cross(axis, std::fabs(axis.x) < 0.9 ? gePoint3(1, 0, 0) : gePoint3(0, 1, 0));
    u.Normalise();
    const gePoint3 w = gePoint3::Cross(axis, u);
    // A count of 1 gives 3 segments, and 2000 gives 1000.
    const int n = std::clamp(static_cast<int>(m_count), 3, 1000);
    auto radial = [&](double angle) { return u * std::cos(angle) + w * std::sin(angle); };
    auto addRing = [&](const gePoint3& centre, double r) {
        const int first = static_cast<int>(m_vertices.size());
        for (int i = 0; i < n; ++i)
            m_vertices.push_back(centre + radial(2 * std::numbers::pi * i / n) * r);
        return first;
    };
    auto addTriangle = [&](int a, int b, int c, const gePoint3& normal) {
        m_indices.insert(m_indices.end(), {a, b, c});
        m_normals.push_back(normal);
    };
    // A band of quads between two rings, each quad two triangles facing the given way.
    auto addBand = [&](int ringA, int ringB, double sign, bool radialNormal) {
        for (int i = 0; i < n; ++i) {
            // Wraps the last segment round to the first vertex of the ring.
            const int j = (i + 1) % n;
            // Wall normals point through the middle of the segment: with 4 segments, the first one
            // faces 45 degrees from u.
            const gePoint3 normal = radialNormal ? radial(2 * std::numbers::pi * (i + 0.5) / n) * sign : axis * sign;
            addTriangle(ringA + i, ringA + j, ringB + j, normal);
            addTriangle(ringA + i, ringB + j, ringB + i, normal);
        }
    };
    const int outerStart = addRing(m_start, m_radius);
    const int outerEnd = addRing(m_end, m_radius);
    addBand(outerStart, outerEnd, 1.0, true);
    // An inner radius that reaches the outer one leaves no wall, so the shape is built solid. With
    // 100 segments a hollow cylinder has 800 facets and a solid one 400.
    if (m_hollow && m_secondRadius < m_radius) {
        const int innerStart = addRing(m_start, m_secondRadius);
        const int innerEnd = addRing(m_end, m_secondRadius);
        addBand(innerStart, innerEnd, -1.0, true);
        addBand(outerStart, innerStart, -1.0, false);
        addBand(outerEnd, innerEnd, 1.0, false);
        return;
    }
    const int startCentre = static_cast<int>(m_vertices.size());
    m_vertices.push_back(m_start);
    m_vertices.push_back(m_end);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // The ring vertices are taken in the opposite order to the end cap, so that each cap winds
        // to face outwards.
        addTriangle(startCentre, outerStart + j, outerStart + i, -axis);
        addTriangle(startCentre + 1, outerEnd + i, outerEnd + j, axis);
    }
}

bool b3dCylinder::Draw(b3dGraphicsView* view)
{
    if (m_wireFrame) {
        view->SetPolygonMode(b3dGraphicsView::PolygonLines);
    } else {
        view->SetPolygonMode(b3dGraphicsView::PolygonFill);
        view->SetLighting(true);
    }
    view->SetColourMaterial(true);
    view->SetColour(m_colour, b3dGraphicsView::AlphaFromOpacity(m_opacity));
    view->SetBlending(true);
    view->SetTwoSidedLighting(true);
    view->DrawTriangles(m_vertices, m_indices, m_normals);
    view->ResetPrimitiveState();
    return true;
}

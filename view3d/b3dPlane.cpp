/*
 * Stores, bounds and draws the area spanned from an origin by two scaled axes. Draw gets a closed
 * five-point walk from GetOutline, passes it whole as a line strip or its first four points as the
 * quad, then lets DrawGrid add its lines. The bounding box depends on the frame and the normal, so
 * code that changes either must call InvalidateBoundingBox.
 */
#include "view3d/b3dPlane.h"

#include <cmath>

#include "platform/CArchive.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_SERIAL(b3dPlane, b3dDrawable, 1)

namespace {
// A grid finer than this many lines along an edge is not drawn: it would hang the view and show
// nothing but a filled area.
constexpr double kMaxGridLines = 100000;
}  // namespace

void b3dPlane::Serialize(CArchive& ar)
{
    // Loading reads the fields in exactly this order. A new field goes at the end under a higher
    // version, as m_outlineOnly did.
    if (ar.IsStoring()) {
        ar << int32_t(2) << m_mode;
        m_normal.Serialize(ar);
        ar << m_facing << static_cast<int32_t>(m_colour) << m_opacity << m_gridShown << m_gridSpacing << m_gridExact
           << static_cast<int32_t>(m_gridColour);
        m_origin.Serialize(ar);
        m_uAxis.Serialize(ar);
        ar << m_uLength;
        m_vAxis.Serialize(ar);
        ar << m_vLength << m_outlineOnly;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"b3dPlane::Serialize - wrong version");
    int32_t colour = 0, gridColour = 0;
    ar >> m_mode;
    m_normal.Serialize(ar);
    ar >> m_facing >> colour >> m_opacity >> m_gridShown >> m_gridSpacing >> m_gridExact >> gridColour;
    // Keeps the three colour bytes only, the same rule the colour setters apply.
    m_colour = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    m_gridColour = static_cast<uint32_t>(gridColour) & 0xFFFFFFu;
    m_origin.Serialize(ar);
    m_uAxis.Serialize(ar);
    ar >> m_uLength;
    m_vAxis.Serialize(ar);
    ar >> m_vLength;
    // A version 1 stream ends before this flag; reading it regardless would take bytes that belong
    // to whatever follows.
    if (version >= 2)
        ar >> m_outlineOnly;
    InvalidateBoundingBox();
}

void b3dPlane::SetGrid(bool shown, double spacing, bool exact, uint32_t colour)
{
    m_gridShown = shown;
    m_gridSpacing = spacing;
    m_gridExact = exact;
    m_gridColour = colour & 0xFFFFFFu;
}

void b3dPlane::SetFrame(const gePoint3& origin, const gePoint3& uAxis, double uLength, const gePoint3& vAxis,
                        double vLength)
{
    m_origin = origin;
    m_uAxis = uAxis;
    m_uLength = uLength;
    m_vAxis = vAxis;
    m_vLength = vLength;
    InvalidateBoundingBox();
}

void b3dPlane::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    m_boundingBox.AddPoint(m_origin);
    m_boundingBox.AddPoint(m_origin + m_uAxis * m_uLength);
    m_boundingBox.AddPoint(m_origin + m_vAxis * m_vLength);
    // Gives a plane that lies along the coordinate axes some thickness: with the default frame and
    // normal the box runs from (0, 0, 0) to (100, 100, 0.0001).
    m_boundingBox.AddPoint(m_origin + m_normal * 0.0001);
}

bool b3dPlane::GetOutline(gePoint3 walk[5]) const
{
    if (m_mode < 0 || m_mode > 2)
        return false;
    const gePoint3 u = m_uAxis * m_uLength;
    const gePoint3 v = m_vAxis * m_vLength;
    // Facing and mode 1 each swap the walking direction, so together they cancel: modes 0 and 2
    // start along U when facing, mode 1 when not facing.
    const bool uFirst = (m_mode == 1) != m_facing;
    const gePoint3 first = uFirst ? u : v;
    const gePoint3 second = uFirst ? v : u;
    walk[0] = m_origin;
    walk[1] = walk[0] + first;
    walk[2] = walk[1] + second;
    walk[3] = walk[2] - first;
    walk[4] = m_origin;
    return true;
}

bool b3dPlane::Draw(b3dGraphicsView* view)
{
    gePoint3 walk[5];
    if (!GetOutline(walk))
        return true;
    // Without the depth test the bare outline shows through nearer things.
    if (m_outlineOnly) {
        view->SetDepthTest(false);
        view->SetPenColour(m_colour);
        view->DrawPolyline(walk, 5);
    } else {
        view->SetLighting(true);
        view->SetPolygonMode(b3dGraphicsView::PolygonFill);
        view->SetColourMaterial(true);
        view->SetColour(m_colour, b3dGraphicsView::AlphaFromOpacity(m_opacity));
        view->SetDepthTest(true);
        view->SetBlending(true);
        view->SetTwoSidedLighting(true);
        // The normal flips with m_facing just as the walk does. With the default mode and axes,
        // the corners therefore run counterclockwise about the normal passed, whichever way the
        // plane faces.
        view->DrawQuad(m_facing ? m_normal : -m_normal, walk);
        if (m_outlineToo) {
            view->SetPenColour(m_colour);
            view->DrawPolyline(walk, 5);
        }
        // Ends the lit, blended state before the grid, whose lines should come out in the plain
        // pen colour.
        view->ResetPrimitiveState();
    }
    if (m_gridShown)
        DrawGrid(view, m_gridSpacing);
    return true;
}

bool b3dPlane::DrawGrid(b3dGraphicsView* view, double s) const
{
    // Written as !(s > 0) so that NaN is refused too. The limit is checked before the casts below,
    // which keeps finite lengths within the range of int.
    if (!(s > 0) || !std::isfinite(s) || std::fabs(m_uLength / s) > kMaxGridLines ||
        std::fabs(m_vLength / s) > kMaxGridLines)
        return false;
    int cu = static_cast<int>(m_uLength / s);
    int cv = static_cast<int>(m_vLength / s);
    double uCover = m_uLength, vCover = m_vLength;
    if (!m_gridExact) {
        // With length 100 and spacing 30, cu is 3 and the remainder 10 exceeds 1.5, so cu becomes
        // 4. With length 91 the remainder 1 is dropped.
        if (m_uLength - cu * s > 0.05 * s)
            ++cu;
        if (m_vLength - cv * s > 0.05 * s)
            ++cv;
        // The crossing lines must end at the last grid line, not at the plane's edge: 120 for
        // length 100, 90 for length 91.
        uCover = cu * s;
        vCover = cv * s;
    }
    // Lifted off the fill so the lines are not hidden in it.
    const gePoint3 lift = m_outlineOnly ? gePoint3(0, 0, 0) : m_normal * (0.01 * s);
    view->SetPenColour(m_gridColour);
    for (int i = 0; i <= cu; ++i) {
        const gePoint3 a = m_origin + m_uAxis * (i * s) + lift;
        const gePoint3 line[2] = {a, a + m_vAxis * vCover};
        view->DrawPolyline(line, 2);
    }
    for (int j = 0; j <= cv; ++j) {
        const gePoint3 a = m_origin + m_vAxis * (j * s) + lift;
        const gePoint3 line[2] = {a, a + m_uAxis * uCover};
        view->DrawPolyline(line, 2);
    }
    return true;
}

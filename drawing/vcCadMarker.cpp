/*
 * Draws a labelled point symbol, moves it and stores it. The position is in world coordinates
 * while the symbol size and label offsets are in pixels, so the area covered depends on the zoom.
 * Draw therefore writes the bounds itself, and RecomputeBounds supplies only the bare point until
 * the next drawing. A marker with an unset position is neither drawn nor moved.
 */
#include "drawing/vcCadMarker.h"

#include "drawing/vcCadView.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vcCadMarker, vcCadObject, 1)

namespace {
constexpr int labelPlacement = 6;  // below right of the point
constexpr uint32_t labelColour = 0;
}  // namespace

void vcCadMarker::SetPosition(const gePoint2& position)
{
    m_position = position;
    InvalidateBounds();
}

void vcCadMarker::Transform(const geMatrix3& m)
{
    if (m_position.IsUnset())
        return;
    m_position = m.TransformXY(m_position);
    InvalidateBounds();
}

void vcCadMarker::DrawTransformed(vcCadView* view, const geMatrix3&, uint32_t colour)
{
    if (!view || m_position.IsUnset())
        return;
    view->DrawMarkerSquare(m_position, m_size, colour, true, m_filled, m_fillColour);
    const vcPixel p = view->WorldToClient(m_position);
    vcPixelRect box;
    view->DrawTextLabel(m_label, p.x + 3, p.y + 3, box, nullptr, true, labelPlacement, labelColour);
}

void vcCadMarker::Draw(vcCadView* view, const vcCadLayer*, vcCadObjectGroup*)
{
    if (!view || m_position.IsUnset())
        return;
    if (m_style == square) {
        view->DrawMarkerSquare(m_position, m_size, m_symbolColour, false, IsSelected(), m_fillColour);
    } else if (m_style == cross) {
        // Dividing by the scale turns the pixel size into world units, and h is half of that: size
        // 5 at scale 2 gives 1.25, so the cross keeps its size on screen at every zoom.
        const double h = m_size / view->GetScale() * 0.5;
        const uint32_t penColour = view->GetPenColour();
        view->SelectPen(m_symbolColour, false);
        const gePoint2 a[2] = {m_position + gePoint2(-h, -h), m_position + gePoint2(h, h)};
        const gePoint2 b[2] = {m_position + gePoint2(-h, h), m_position + gePoint2(h, -h)};
        view->DrawPolyline(a, 2, false);
        view->DrawPolyline(b, 2, false);
        view->SelectPen(penColour, false);
    }
    const vcPixel p = view->WorldToClient(m_position);
    // Integer division: size 5 gives c = 2, so the symbol's box runs from 3 pixels before the
    // point to 3 pixels after it.
    const int c = m_size / 2;
    vcPixelRect box;
    // This corner of the symbol stands in when no label is drawn; otherwise the label's far corner
    // replaces it.
    vcPixel far{p.x + c + 1, p.y + c + 1};
    if (view->DrawTextLabel(m_label, p.x + c + 3, p.y + c + 3, box, nullptr, true, labelPlacement, labelColour))
        far = {box.right, box.bottom};
    m_bounds.Reset();
    m_bounds.AddPoint(view->ClientToWorld(vcPixel{p.x - c - 1, p.y - c - 1}));
    m_bounds.AddPoint(view->ClientToWorld(far));
}

void vcCadMarker::RecomputeBounds()
{
    m_bounds.Reset();
    if (!m_position.IsUnset())
        m_bounds.AddPoint(m_position);
}

void vcCadMarker::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The reading branch below must take the fields in this same order and with the same
        // types.
        ar << int32_t(1) << m_position.x << m_position.y << m_label << m_style << m_size << m_symbolColour << m_filled << m_fillColour;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcCadMarker::Serialize - wrong version");
    ar >> m_position.x >> m_position.y >> m_label >> m_style >> m_size >> m_symbolColour >> m_filled >> m_fillColour;
    m_bounds.Reset();
}

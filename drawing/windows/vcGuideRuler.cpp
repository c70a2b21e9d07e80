/*
 * Draws the marks of the two rulers and the dotted cross of the corner button, and passes the
 * mouse on to the canvas's view. The ruler keeps no mapping of its own: each paint reads origin
 * and scale from the view and remembers them, and FollowView compares against those to decide on a
 * repaint. Mouse positions are turned into canvas pixels before the view sees them, so a guide
 * drag begun here is run by the view. The canvas is used without a null check and has to outlive
 * the ruler.
 */
#include "drawing/windows/vcGuideRuler.h"

#include <wx/dcbuffer.h>

#include <cmath>

#include "drawing/windows/vcCadViewCanvas.h"
#include "platform/vcKeyState.h"
#include "util/utNumberFormat.h"

namespace {
const wxColour rulerColour(236, 238, 242);
const wxColour markColour(110, 110, 110);
}  // namespace

vcGuideRuler::vcGuideRuler(wxWindow* parent, Kind kind, vcCadViewCanvas* canvas)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(thickness, thickness), wxBORDER_NONE),
      m_kind(kind), m_canvas(canvas)
{
    // wxAutoBufferedPaintDC requires this style; OnPaint then has to cover the whole area itself,
    // which its Clear does.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &vcGuideRuler::OnPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION})
        Bind(type, &vcGuideRuler::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    SetCursor(wxCursor(kind == left ? wxCURSOR_SIZEWE : kind == top ? wxCURSOR_SIZENS : wxCURSOR_HAND));
}

double vcGuideRuler::MarkStep(double scale)
{
    // Written as a negation so that NaN is caught along with zero and negative scales, before the
    // division and the logarithm.
    if (!(scale > 0.0))
        return 1.0;
    // At 4 pixels a unit, least is 12.5 and the power of ten below it is 10; 10 is too small, so
    // the step becomes 20 units, or 80 pixels.
    const double least = 50.0 / scale;
    double step = std::pow(10.0, std::floor(std::log10(least)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (step * factor >= least)
            return step * factor;
    return step * 10.0;
}

void vcGuideRuler::FollowView()
{
    const vcCadView& view = m_canvas->GetView();
    if (view.GetOrigin() != m_paintedOrigin || view.GetScale() != m_paintedScale)
        Refresh(false);
}

void vcGuideRuler::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(rulerColour));
    dc.Clear();
    dc.SetPen(wxPen(markColour));
    const vcCadView& view = m_canvas->GetView();
    // Noted before the early returns below, so that the corner and a view with an empty box also
    // count as painted and FollowView does not refresh them again and again.
    m_paintedOrigin = view.GetOrigin();
    m_paintedScale = view.GetScale();
    if (m_kind == corner) {
        // Two crossing guides: the button that shows or hides them.
        dc.SetPen(wxPen(markColour, 1, wxPENSTYLE_DOT));
        dc.DrawLine(size.x / 2, 2, size.x / 2, size.y - 2);
        dc.DrawLine(2, size.y / 2, size.x - 2, size.y / 2);
        return;
    }
    if (m_kind == left)
        dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    else
        dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    const geBox2& box = view.GetVisibleBox();
    if (box.IsEmpty())
        return;
    // Marks at the step, a short one halfway; the value beside each long mark.
    const double step = MarkStep(view.GetScale());
    wxFont font(wxFontInfo(wxSize(0, 9)).FaceName("DejaVu Sans"));
    dc.SetFont(font);
    dc.SetTextForeground(markColour);
    // WorldToClient gives canvas pixels; both windows' positions are relative to the parent they
    // share, so the difference moves a mark into the ruler's own pixels.
    const wxPoint offset = m_canvas->GetPosition() - GetPosition();
    const double low = m_kind == left ? box.minY : box.minX;
    const double high = m_kind == left ? box.maxY : box.maxX;
    // Starts half a step before the last long mark at or below the low edge, since a mark outside
    // the view can still reach in with its label. With low 37 and step 20 the marks run 10, 20,
    // 30, 40 and on.
    for (double v = std::floor(low / step) * step - step / 2; v <= high + step; v += step / 2) {
        // Adding half steps gathers rounding errors, so a long mark is one within a millionth of a
        // step of a multiple, not an exact one.
        const bool major = std::abs(std::remainder(v, step)) < step * 1e-6;
        const vcPixel p = view.WorldToClient(m_kind == left ? gePoint2(0, v) : gePoint2(v, 0));
        const int length = major ? thickness - 2 : thickness / 3;
        if (m_kind == left) {
            const int y = p.y + offset.y;
            dc.DrawLine(size.x - length, y, size.x, y);
            if (major)
                dc.DrawRotatedText(wxString(utFormatDouble(v, 1, 3, 0)), 1, y - 2, 90);
        } else {
            const int x = p.x + offset.x;
            dc.DrawLine(x, size.y - length, x, size.y);
            if (major)
                dc.DrawText(wxString(utFormatDouble(v, 1, 3, 0)), x + 2, 0);
        }
    }
}

void vcGuideRuler::OnMouse(wxMouseEvent& event)
{
    vcCadView& view = m_canvas->GetView();
    // Goes through screen coordinates because the event's position is relative to the ruler, while
    // the view expects canvas pixels.
    const wxPoint at = m_canvas->ScreenToClient(ClientToScreen(event.GetPosition()));
    const vcPixel pixel{at.x, at.y};
    const wxEventType type = event.GetEventType();
    if (m_kind == corner) {
        if (type == wxEVT_LEFT_DOWN)
            view.ToggleGuides();
        return;
    }
    if (type == wxEVT_LEFT_DOWN) {
        view.StartGuideDrag(m_kind == left, pixel);
        return;
    }
    // While the drag runs the view holds the mouse; should the desktop keep sending the events
    // here, they go on to the view as its own.
    if (m_canvas->HasCapture())
        return;
    if (type == wxEVT_MOTION)
        view.OnMouseMove(vcCadViewCanvas::MouseFlags(event), pixel);
    else if (type == wxEVT_LEFT_UP)
        view.OnLButtonUp(vcCadViewCanvas::MouseFlags(event), pixel);
}

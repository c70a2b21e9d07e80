/*
 * Builds a polyline point by point from mouse presses and releases, with straight or smoothed
 * Bezier spans. Each position passes through SnapTaken to AddPoint, which starts, extends or
 * closes the polyline. The preview is XOR feedback, so HidePreview must run before the polyline
 * changes and ShowPreview after it. FinishPolyline hands the result to the active layer and
 * records it for undo, after which the next point starts a new polyline.
 */
#include "drawing/vcDrawPolylineTool.h"

#include <cmath>
#include <numbers>

#include "drawing/vcToolHost.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcDrawingForm.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSnapManager.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "util/utNumberFormat.h"

IMPLEMENT_DYNAMIC(vcDrawPolylineTool, vcCadTool)

namespace {
// Converts the pick tolerance to drawing units: 5 at a scale of 10 gives 0.5. Without a view the
// result is 0, and the strict comparisons against it then find nothing near.
double PickDistance(const vcCadView* view)
{
    return view ? view->pickTolerance / view->GetScale() : 0.0;
}

// Neighbouring Bezier spans meet with one tangent: the control points either side of each join
// are turned onto the mean of their two directions, keeping their distances from the join.
void SmoothBezierJoins(vdContour& contour)
{
    const vdSpanList& spans = contour.GetSpans();
    // The loop stops at the last span but one, since each step needs a following span. Where a
    // closed contour's end meets its start, nothing is turned.
    for (auto it = spans.begin(); it != spans.end() && std::next(it) != spans.end(); ++it) {
        vdSpan* a = *it;
        vdSpan* b = *std::next(it);
        if (!a->IsBezier() || !b->IsBezier())
            continue;
        const gePoint2 joint = a->GetEnd().XY();
        const gePoint2 in = joint - a->GetControlPoint(1);
        const gePoint2 out = b->GetControlPoint(0) - joint;
        const double lin = in.Length();
        const double lout = out.Length();
        // A control point lying on the join has no direction to average.
        if (lin <= 0.0 || lout <= 0.0)
            continue;
        // Unit vectors are added so that the longer handle does not outweigh the shorter. With
        // directions (1, 0) and (0, 1) the shared tangent is about (0.707, 0.707), and handles of
        // 2 and 3 keep those lengths.
        gePoint2 dir = in * (1.0 / lin) + out * (1.0 / lout);
        const double ld = dir.Length();
        // Exactly opposite directions cancel out and leave no tangent to use.
        if (ld <= 0.0)
            continue;
        dir = dir * (1.0 / ld);
        a->SetControlPoint(1, joint - dir * lin);
        b->SetControlPoint(0, joint + dir * lout);
    }
}
}  // namespace

vcDrawPolylineTool::vcDrawPolylineTool(const std::wstring& name, const vcToolRoles& roles, int cursorId,
                                       int closeCursorId, bool smooth)
    : vcCadTool(name, roles),
      m_cursorId(cursorId),
      m_closeCursorId(closeCursorId),
      m_shownCursor(cursorId),
      m_smooth(smooth)
{
    EnableSnapping(true);
}

vcDrawPolylineTool::~vcDrawPolylineTool() = default;

// True once there is a line to draw; after the first click the polyline is only a single point.
bool vcDrawPolylineTool::HasSpan() const
{
    return m_polyline && !m_polyline->IsEmpty() && !m_polyline->IsSinglePoint();
}

bool vcDrawPolylineTool::SnapPoint(vcCadView* view, const gePoint2& raw, gePoint2& out, int& cursor,
                                   const gePoint2& reference)
{
    // Closing comes before every other snap and yields the exact start point, so that AddPoint
    // recognises it. The distance is measured from the raw cursor position.
    if (HasSpan()) {
        const gePoint2 start = m_polyline->GetStartPoint();
        const double t = PickDistance(view);
        if ((raw - start).LengthSquared() < t * t) {
            out = start;
            cursor = m_closeCursorId;
            return true;
        }
    }
    return Snap(view, raw, out, cursor, reference);
}

gePoint2 vcDrawPolylineTool::SnapTaken(vcCadView* view, const gePoint2& raw)
{
    gePoint2 out = raw;
    int cursor = 0;
    // Snapping refers to the last placed point, or to an unset point before the first click.
    const gePoint2 reference = m_polyline && !m_polyline->IsEmpty() ? m_polyline->GetEndPoint() : gePoint2();
    m_shownCursor = SnapPoint(view, raw, out, cursor, reference) ? cursor : m_cursorId;
    return out;
}

bool vcDrawPolylineTool::SnapToolHorizontal(vcCadView* view, const gePoint2& raw, gePoint2& out)
{
    if (!m_polyline || m_polyline->IsEmpty())
        return false;
    const gePoint2 start = m_polyline->GetStartPoint();
    // Lines the cursor up with the polyline's first point, not its last. With a start at y = 10
    // and a pick distance of 0.5, (37, 10.3) becomes (37, 10).
    if (std::fabs(raw.y - start.y) >= PickDistance(view))
        return false;
    out = gePoint2(raw.x, start.y);
    return true;
}

bool vcDrawPolylineTool::SnapToolVertical(vcCadView* view, const gePoint2& raw, gePoint2& out)
{
    if (!m_polyline || m_polyline->IsEmpty())
        return false;
    const gePoint2 start = m_polyline->GetStartPoint();
    if (std::fabs(raw.x - start.x) >= PickDistance(view))
        return false;
    out = gePoint2(start.x, raw.y);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preview

void vcDrawPolylineTool::ToggleRubber(vcCadView* view)
{
    // The ends are those saved when the line was shown, so a second call covers the same pixels
    // and removes it, even if m_rubberEnd has moved on.
    const gePoint2 line[2] = {m_rubberFrom, m_rubberTo};
    view->SelectPen(previewColour, false);
    view->DrawPolyline(line, 2, true);
}

void vcDrawPolylineTool::ShowPreview(vcCadView* view)
{
    // Drawing a second time would erase the preview, so m_drawn lets only the first call through.
    if (!view || m_drawn)
        return;
    m_drawn = true;
    if (HasSpan()) {
        m_polyline->DrawTransformed(view, geMatrix3::Identity(), previewColour);
        m_polylineShown = true;
    }
    if (m_polyline && !m_polyline->IsEmpty() && !m_rubberEnd.IsUnset()) {
        m_rubberFrom = m_polyline->GetEndPoint();
        m_rubberTo = m_rubberEnd;
        ToggleRubber(view);
        m_rubberShown = true;
    }
}

void vcDrawPolylineTool::HidePreview(vcCadView* view)
{
    // Redraws exactly what ShowPreview drew. If the polyline had already changed, the two drawings
    // would not cancel and traces would stay on the screen.
    if (view && m_polylineShown && m_polyline)
        m_polyline->DrawTransformed(view, geMatrix3::Identity(), previewColour);
    if (view && m_rubberShown)
        ToggleRubber(view);
    m_polylineShown = false;
    m_rubberShown = false;
    m_drawn = false;
}

void vcDrawPolylineTool::EraseRubberLine(vcCadView* view)
{
    if (m_rubberEnd.IsUnset())
        return;
    // Only the rubber line goes. The polyline stays on the screen and keeps its flag, so
    // HidePreview can still remove it.
    if (view && m_rubberShown)
        ToggleRubber(view);
    m_rubberShown = false;
    m_rubberEnd = gePoint2();
    m_drawn = false;
}

// ---------------------------------------------------------------------------------------------
// Building the polyline

void vcDrawPolylineTool::AddPoint(vcCadView* view, const gePoint2& point)
{
    if (point.IsUnset())
        return;
    if (!m_polyline) {
        m_polyline = std::make_unique<vcCadPolyline>();
        m_polyline->AppendPoint(point);
        m_rubberEnd = gePoint2();
        return;
    }
    const double t = PickDistance(view);
    // Press and release both add a point. This test drops the second when the mouse has not moved,
    // so a plain click gives one point and a drag from A to B gives a span.
    if ((point - m_polyline->GetEndPoint()).LengthSquared() < t * t)
        return;
    HidePreview(view);
    m_rubberEnd = gePoint2();
    if (HasSpan() && (point - m_polyline->GetStartPoint()).LengthSquared() < t * t) {
        // The start point itself is appended, not the clicked one, so the ends meet exactly. The
        // tool then stays active for another polyline.
        m_polyline->AppendPoint(m_polyline->GetStartPoint());
        FinishPolyline(view, false);
        return;
    }
    if (m_smooth) {
        m_polyline->AppendBezierPoint(point);
        // A join needs two spans, and the new span can turn the control points of the one before
        // it.
        if (m_polyline->GetSpanCount() > 1)
            SmoothBezierJoins(*m_polyline->GetContour());
    } else {
        m_polyline->AppendPoint(point);
    }
    ShowPreview(view);
}

void vcDrawPolylineTool::LeaveTool(bool endTool)
{
    if (!endTool)
        return;
    // An open polyline form is closed; only without one does this method switch to the select tool
    // itself.
    if (auto* form = vcGetDrawingFormAs<vcPolylineFormOps>())
        form->Close();
    else if (vcToolHost* tools = GetToolHost())
        tools->ActivateSelectTool(false, false);
}

void vcDrawPolylineTool::FinishPolyline(vcCadView* view, bool endTool)
{
    // The preview has to go first, while m_polyline still holds what was drawn.
    HidePreview(view);
    vcViewHost* doc = GetViewHost();
    vcCadLayer* layer = doc ? doc->GetLayers().GetActiveLayer() : nullptr;
    // A lone point or a missing active layer stores nothing: the points are dropped, but leaving
    // the tool still works.
    if (!HasSpan() || !layer) {
        m_polyline.reset();
        m_rubberEnd = gePoint2();
        LeaveTool(endTool);
        return;
    }
    // A hidden layer is switched on, otherwise the new polyline would vanish as soon as it was
    // finished.
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    // Ownership passes from the tool to the layer, and the empty m_polyline makes the next point
    // start afresh. The undo state receives the same pointer after the object has been added.
    vcCadPolyline* polyline = m_polyline.release();
    layer->AddObject(polyline, true);
    GetUndoHost()->AddUndoState(std::make_unique<umVectorCreateState>(KindPolyline, polyline));
    m_rubberEnd = gePoint2();
    if (endTool) {
        doc->RedrawView(true);
        LeaveTool(true);
    }
    doc->RedrawView(true);
}

void vcDrawPolylineTool::RemoveLastPoint(vcCadView* view)
{
    if (!m_polyline || m_polyline->IsEmpty())
        return;
    HidePreview(view);
    if (m_polyline->IsSinglePoint()) {
        m_polyline.reset();
        return;
    }
    // Removing the only span goes back to the state after the first click, so a new polyline is
    // made from the start point alone.
    if (m_polyline->GetSpanCount() == 1) {
        const gePoint2 start = m_polyline->GetStartPoint();
        m_polyline = std::make_unique<vcCadPolyline>();
        m_polyline->AppendPoint(start);
        return;
    }
    m_polyline->RemoveLastSpan();
    ShowPreview(view);
}

// ---------------------------------------------------------------------------------------------
// Events

bool vcDrawPolylineTool::Activate(vcCadView*)
{
    m_polyline.reset();
    m_rubberEnd = gePoint2();
    m_drawn = false;
    m_polylineShown = false;
    m_rubberShown = false;
    return true;
}

void vcDrawPolylineTool::Deactivate(vcCadView* view)
{
    // The preview is removed here, but the points stay until the next Activate drops them.
    HidePreview(view);
    vcCadTool::Deactivate(view);
}

void vcDrawPolylineTool::OnLButtonDown(vcCadView* view, unsigned, vcPixel pixel, gePoint2 point)
{
    // While the button is held, a further press is ignored, so each press is paired with one
    // release.
    if (IsMouseCaptured())
        return;
    CaptureMouse(view);
    const gePoint2 snapped = SnapTaken(view, point);
    AddPoint(view, snapped);
    m_lastPixel = pixel;
    lastSnapped = snapped;
}

void vcDrawPolylineTool::OnLButtonUp(vcCadView* view, unsigned, vcPixel, gePoint2 point)
{
    if (!IsMouseCaptured())
        return;
    ReleaseMouse();
    // The release uses the position snapped last by the press or a move. If the press has just
    // closed the polyline, m_polyline is null and the release must not start a new one.
    if (m_polyline)
        AddPoint(view, lastSnapped.IsUnset() ? SnapTaken(view, point) : lastSnapped);
    lastSnapped = gePoint2();
}

void vcDrawPolylineTool::OnMouseMove(vcCadView* view, unsigned, vcPixel pixel, gePoint2 point)
{
    // A move reported for the same pixel would only make the preview flicker.
    if (pixel == m_lastPixel)
        return;
    m_lastPixel = pixel;
    if (!GetViewHost() || !view)
        return;
    const gePoint2 snapped = SnapTaken(view, point);
    ShowStatusPosition(snapped);
    HideCoordinateTip(view);
    if (m_polyline && !m_polyline->IsEmpty()) {
        HidePreview(view);
        const gePoint2 d = snapped - m_polyline->GetEndPoint();
        const double length = d.Length();
        const double angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
        m_rubberEnd = snapped;
        ShowPreview(view);
        const vcSnapManager& settings = GetSnapManager();
        if (settings.displayCursorText) {
            double shown = angle;
            // Folds the angle to the smallest one from the horizontal: 150 shows as 30, -120 as 60
            // and -30 as 30.
            if (settings.display0To90Angles)
                shown = angle > 90.0 ? 180.0 - angle : (angle < -90.0 ? angle + 180.0 : std::fabs(angle));
            std::wstring text = L"L:";
            text += utFormatLength(length);
            text += L"\nA:";
            text += utFormatDouble(shown, 1, 1, 1);
            // The tip stands on the side towards which the line runs: right for angles from -90 to
            // 90, otherwise left.
            const bool right = angle >= -90.0 && angle <= 90.0;
            ShowTipText(view, text, pixel.x + (right ? 5 : -5), pixel.y + 5, right ? 6 : 4);
        }
    } else {
        ShowCoordinateTip(view, pixel, snapped);
    }
    lastSnapped = snapped;
    if (auto* form = vcGetDrawingFormAs<vcPolylineFormOps>())
        form->SetLastPoint(snapped, this);
}

void vcDrawPolylineTool::OnRButtonUp(vcCadView* view, unsigned, vcPixel, gePoint2)
{
    ReleaseMouse();
    // The position of the right click is not added; only points already placed are stored.
    FinishPolyline(view, true);
    m_polyline.reset();
    m_rubberEnd = gePoint2();
    if (vcToolHost* tools = GetToolHost(); tools && !vcGetDrawingFormAs<vcPolylineFormOps>())
        tools->ActivateSelectTool(false, false);
}

void vcDrawPolylineTool::OnKeyDown(vcCadView* view, int key, int, unsigned, vcPixel, gePoint2)
{
    // Escape keeps the spans drawn so far and leaves the tool; it does not discard them. Space
    // stores them too, but the tool stays ready for the next polyline.
    if (key == VK_ESCAPE) {
        ReleaseMouse();
        FinishPolyline(view, true);
    } else if (key == VK_SPACE && HasSpan()) {
        FinishPolyline(view, false);
    }
}

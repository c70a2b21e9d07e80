/*
 * Measures the line between two clicked points, or a clicked span with its contour, and in
 * cross-section mode also hands the finished line to the drawing's edits. A click moves the state
 * from waiting to first placed and the next one back to waiting, while span mode stays in its
 * picking state. A click changes the points or the span first, then the overlay, and tells the
 * monitors last. The overlay ids belong to the view they were added to, so the two are set and
 * cleared together.
 */
#include "drawing/vcMeasureTool.h"

#include <algorithm>
#include <cmath>

#include "drawing/vcDrawingEdits.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcMeasureToolMonitor.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcMeasureTool, vcSelectTool)

namespace {
// The area read out: the contour's own tolerance is a drawing one and loses too much inside arcs,
// so the contour is flattened much finer for it.
double MeasuredArea(const vdContour& contour)
{
    const geBox2& extents = contour.GetExtents();
    const double size = std::max(extents.GetWidth(), extents.GetHeight());
    std::vector<gePoint2> points;
    // The tolerance is a ten-millionth of the larger extent but at least 1e-9: a contour 200 wide
    // is flattened to within 0.00002. Without a positive size or three points, the contour's own
    // area is the answer.
    if (!(size > 0.0) || contour.GetPoints(points, std::max(size * 1e-7, 1e-9)) < 3)
        return contour.GetArea();
    // Shoelace sum, with the modulo joining the last point to the first. A unit square gives 0 + 1
    // + 1 + 0 = 2, halved to 1; the absolute value makes the winding direction irrelevant.
    double sum = 0.0;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const gePoint2& p = points[i];
        const gePoint2& q = points[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2.0;
}
}  // namespace

vcMeasureTool::vcMeasureTool(const std::wstring& name, const vcToolRoles& roles) : vcSelectTool(name, roles)
{
    EnableSnapping(true);
    m_cursor = cursorFree;
}

vcMeasureTool::~vcMeasureTool() = default;

double vcMeasureTool::GetArcRadius() const
{
    if (!m_span || m_arcCentre.IsUnset())
        return 0.0;
    return std::sqrt((m_span->GetStartXY() - m_arcCentre).LengthSquared());
}

// ---------------------------------------------------------------------------------------------
// Feedback

std::vector<vcOverlayItem> vcMeasureTool::BuildFeedback(vcCadView* view) const
{
    std::vector<vcOverlayItem> items;
    if (!view)
        return items;
    auto lines = [](uint32_t colour, bool dotted, std::vector<vcPixel> points) {
        vcOverlayItem item;
        item.kind = vcOverlayItem::lines;
        item.colour = colour;
        item.dotted = dotted;
        item.points = std::move(points);
        return item;
    };
    // Outside span picking the line appears only once both ends are set, so after the first click
    // alone there is nothing to show.
    if (m_state != statePickingSpans) {
        if (!m_first.IsUnset() && !m_second.IsUnset())
            items.push_back(lines(lineColour, true, {view->WorldToClient(m_first), view->WorldToClient(m_second)}));
        return items;
    }
    if (!m_span)
        return items;
    std::vector<gePoint2> points;
    // A third of the pick distance in drawing units: a pick tolerance of 6 at scale 2 flattens to
    // within 1.
    m_span->FlattenToPoints(points, view->pickTolerance / view->GetScale() / 3.0, true);
    std::vector<vcPixel> pixels;
    for (const gePoint2& p : points) {
        const vcPixel q = view->WorldToClient(p);
        if (pixels.empty() || !(q == pixels.back()))
            pixels.push_back(q);
    }
    // A span that shrinks to one pixel still needs two ends to be a line.
    if (pixels.size() == 1)
        pixels.push_back(pixels.front());
    if (!pixels.empty())
        items.push_back(lines(highlightColour, false, std::move(pixels)));
    if (!m_arcCentre.IsUnset()) {
        // Far outside the window the centre's pixel means nothing.
        const vcPixel c = view->WorldToClient(m_arcCentre);
        if (c.x >= 0 && c.x <= crossLimit && c.y >= 0 && c.y <= crossLimit) {
            items.push_back(lines(lineColour, false, {{c.x - 3, c.y}, {c.x + 4, c.y}}));
            items.push_back(lines(lineColour, false, {{c.x, c.y - 3}, {c.x, c.y + 4}}));
        }
    }
    return items;
}

void vcMeasureTool::EraseFeedback()
{
    vcViewHost* doc = GetViewHost();
    // The remembered view is followed only while the document still has it as its view; otherwise
    // the ids are just forgotten, as the pointer may outlive the view.
    if (m_feedbackView && doc && doc->GetView() == m_feedbackView) {
        vcFeedbackOverlay& overlay = m_feedbackView->GetOverlay();
        overlay.BeginBatch();
        for (unsigned id : m_feedbackIds)
            overlay.Remove(id);
        overlay.EndBatch();
    }
    m_feedbackIds.clear();
    m_feedbackView = nullptr;
}

void vcMeasureTool::ShowFeedback(vcCadView* view)
{
    const std::vector<vcOverlayItem> items = BuildFeedback(view);
    if (view && view == m_feedbackView && items.size() == m_feedbackIds.size()) {
        // The same items at new pixels (a zoom, a pan, a moved end): replaced where they differ.
        vcFeedbackOverlay& overlay = view->GetOverlay();
        overlay.BeginBatch();
        for (size_t i = 0; i < items.size(); ++i)
            if (const vcOverlayItem* shown = overlay.Find(m_feedbackIds[i]); !shown || !(*shown == items[i]))
                overlay.Replace(m_feedbackIds[i], items[i]);
        overlay.EndBatch();
    } else {
        // Reached for another view or another number of items, as when an arc's centre comes
        // within the cross limit and one item becomes three. Erasing first empties the id list, so
        // ids and items keep the same order.
        EraseFeedback();
        if (view) {
            vcFeedbackOverlay& overlay = view->GetOverlay();
            overlay.BeginBatch();
            for (const vcOverlayItem& item : items)
                m_feedbackIds.push_back(overlay.Add(item));
            overlay.EndBatch();
            m_feedbackView = view;
        }
    }
    m_drawn = !items.empty();
}

// ---------------------------------------------------------------------------------------------
// Measuring

void vcMeasureTool::DropSpan()
{
    // These three describe one pick and go together: PickSpan sets the centre only for arcs, so a
    // straight span picked after an arc would otherwise keep the arc's centre.
    m_span.reset();
    m_info = ContourInfo();
    m_arcCentre = gePoint2();
}

void vcMeasureTool::Reset()
{
    m_first = gePoint2();
    m_second = gePoint2();
    m_drawn = false;
    DropSpan();
    // Span picking outlasts a reset, so the next click picks again. The overlay is not touched
    // here; callers erase it beforehand.
    if (m_state != statePickingSpans)
        m_state = stateWaiting;
}

bool vcMeasureTool::SnapMeasurePoint(vcCadView* view, const gePoint2& point, gePoint2& snapped)
{
    if (!view || point.IsUnset())
        return false;
    int cursor = 0;
    gePoint2 out = point;
    // The snap manager has precedence over the node search. Its cursor is dropped, because
    // MeasurePoint chooses the cursor, and the caller's point is written only on success.
    if (Snap(view, point, out, cursor, gePoint2())) {
        snapped = out;
        return true;
    }
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers)
        return false;
    vCursorHitQuery query(view, point, view->pickTolerance / view->GetScale(), vCursorHitQuery::nodes);
    if (!layers->HitTest(query) || !query.GetResult() || query.GetResult()->hitPoint.IsUnset())
        return false;
    snapped = query.GetResult()->hitPoint;
    return true;
}

gePoint2 vcMeasureTool::MeasurePoint(vcCadView* view, const gePoint2& point)
{
    gePoint2 snapped;
    if (m_snapping && SnapMeasurePoint(view, point, snapped)) {
        m_cursor = cursorSnap;
        return snapped;
    }
    m_cursor = cursorFree;
    return point;
}

void vcMeasureTool::PickSpan(vcCadView* view, const gePoint2& point)
{
    // A miss leaves the earlier pick as it was, so the caller drops that one first.
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers || !view)
        return;
    vCursorHitQuery query(view, point, view->pickTolerance / view->GetScale(), vCursorHitQuery::anyPoint);
    if (!layers->HitTest(query) || !query.GetResult())
        return;
    const vdContour* contour = nullptr;
    int index = -1;
    const geMatrix3* matrix = nullptr;
    query.GetResult()->GetHitSpan(contour, index, matrix);
    if (!contour || index < 0 || index >= contour->GetSpanCount() || !contour->GetSpan(index))
        return;
    // A copy, so that it can be transformed without changing the drawing and does not depend on
    // the contour's own span afterwards.
    std::unique_ptr<vdSpan> span(contour->GetSpan(index)->Clone());
    if (!span)
        return;
    // A glyph's span and contour are measured where the text puts them in the drawing.
    std::unique_ptr<vdContour> placed;
    // The transformed contour must live until the figures below are read, since the contour
    // pointer may then point to it.
    if (matrix) {
        span->TransformXY(*matrix);
        placed.reset(contour->Clone());
        if (placed && placed->Transform(*matrix))
            contour = placed.get();
    }
    m_info.valid = true;
    m_info.open = !contour->IsClosed();
    m_info.area = MeasuredArea(*contour);
    m_info.length = contour->GetLength();
    m_info.spanCount = contour->GetSpanCount();
    // The centre is taken from the span after its transform, so it is in drawing coordinates.
    // Where IsArc says no, it stays unset, and neither cross nor radius is given.
    if (const auto* arc = dynamic_cast<const vdArcSpan*>(span.get()); arc && span->IsArc()) {
        gePoint3 centre;
        arc->GetCentre(centre);
        m_arcCentre = centre.XY();
    }
    m_span = std::move(span);
}

// ---------------------------------------------------------------------------------------------
// Modes and events

void vcMeasureTool::SetMode(int mode, vcCadView*)
{
    // Choosing the current mode again must not disturb a measurement under way.
    if (mode == m_mode || mode < modeTwoPoints || mode > modeCrossSection)
        return;
    if (mode == modeSpan) {
        EraseFeedback();
        m_drawn = false;
        m_first = m_second = gePoint2();
        m_state = statePickingSpans;
        m_cursor = cursorDefault;
    } else {
        EraseFeedback();
        m_drawn = false;
        // Going from cross section to two points keeps the old ends, though their line is erased;
        // the next click replaces them.
        if (mode == modeCrossSection)
            m_first = m_second = gePoint2();
        DropSpan();
        m_state = stateWaiting;
        m_cursor = cursorFree;
    }
    m_mode = mode;
}

bool vcMeasureTool::Activate(vcCadView* view)
{
    if (!view)
        return false;
    vcSelectTool::Activate(view);
    // The state follows the mode, which the measure form keeps while the tool is away.
    m_state = m_mode == modeSpan ? statePickingSpans : stateWaiting;
    EraseFeedback();
    Reset();
    m_cursor = m_mode == modeSpan ? cursorDefault : cursorFree;
    return true;
}

void vcMeasureTool::Deactivate(vcCadView* view)
{
    vcSelectTool::Deactivate(view);
    EraseFeedback();
    Reset();
    ReleaseMouse();
}

void vcMeasureTool::Draw(vcCadView* view, bool before)
{
    vcSelectTool::Draw(view, before);
    // The feedback keeps its place in the drawing when the view was zoomed or panned.
    if (!before && m_drawn && view == m_feedbackView)
        ShowFeedback(view);
}

void vcMeasureTool::OnLButtonDown(vcCadView* view, unsigned, vcPixel, gePoint2 point)
{
    if (!view)
        return;
    // With the mouse captured, the release reaches the tool even outside the window, and
    // OnLButtonUp lets go of it.
    CaptureMouse(view);
    m_cursorPoint = point;
    if (m_state == statePickingSpans) {
        EraseFeedback();
        m_drawn = false;
        // The old pick goes first, so a click on empty space clears the measurement.
        DropSpan();
        PickSpan(view, point);
        if (m_span)
            ShowFeedback(view);
    } else if (m_state == stateFirstPlaced) {
        // The end is snapped afresh at the click. Going back to waiting keeps both points and the
        // line on show until the next click starts over.
        m_second = MeasurePoint(view, point);
        ShowFeedback(view);
        if (vcDrawingEdits* edits = GetEdits(); m_mode == modeCrossSection && edits)
            edits->CreateCrossSection(m_first, m_second);
        m_state = stateWaiting;
    } else {
        EraseFeedback();
        m_drawn = false;
        m_first = MeasurePoint(view, point);
        m_second = gePoint2();
        m_state = stateFirstPlaced;
    }
    vcMeasureToolMonitor::NotifyChanged(this);
}

void vcMeasureTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    if (!view)
        return;
    m_cursorPoint = point;
    if (m_state == statePickingSpans) {
        m_cursor = cursorSelected;
        return;
    }
    // Measured while waiting too, because this sets the cursor that tells whether a click here
    // would snap.
    const gePoint2 measured = MeasurePoint(view, point);
    if (m_state == stateFirstPlaced) {
        // The free end follows the mouse, so monitors can show the distance before the second
        // click.
        m_second = measured;
        ShowFeedback(view);
    }
    vcMeasureToolMonitor::NotifyChanged(this);
}

void vcMeasureTool::OnLButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    ReleaseMouse();
}

void vcMeasureTool::OnRButtonDown(vcCadView*, unsigned, vcPixel, gePoint2)
{
    // The right button ends measuring at its release: no context menu here.
}

void vcMeasureTool::OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    vcMeasureToolMonitor::RequestClose(this);
}

void vcMeasureTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    if (key == VK_ESCAPE)
        vcDrawingShell::Get().CloseFormAndFocusView();
}

void vcMeasureTool::SetHandleCursor(vcCadView*, int kind)
{
    m_cursor = kind == handleObject ? cursorSelected : kind == 22 ? cursorNode : cursorDefault;
}

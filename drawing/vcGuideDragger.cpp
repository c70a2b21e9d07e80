/*
 * Runs one guide drag at a time, from BeginNew or BeginMove through any number of Move calls to
 * End or Cancel. While an existing guide is moved, it is out of the manager's list and owned by
 * m_moved, and each way of finishing must put it back or delete it. The drag line is toggled on
 * the view's overlay, so it is taken off by drawing the same pixels again, with m_drawn telling
 * whether it is showing. m_type is 1 for a vertical guide, whose x is dragged, and 2 for a
 * horizontal one, whose y is.
 */
#include "drawing/vcGuideDragger.h"

#include "drawing/vcGuideHost.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcGuideLineManager.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSnapManager.h"
#include "util/utNumberFormat.h"

vcGuideDragger::~vcGuideDragger() = default;

void vcGuideDragger::DrawDragLine(vcCadView* view)
{
    if (!m_busy || !view)
        return;
    view->RestoreBackground(m_label, m_label.rect);
    const geBox2& box = view->GetVisibleBox();
    if (box.IsEmpty())
        return;
    if (m_type == 1) {
        // Off the visible box no line is drawn and m_drawn stays false, so RemoveFeedback will not
        // toggle on a line that was never shown.
        if (m_current.x < box.minX || m_current.x > box.maxX)
            return;
        m_lineEnds[0] = view->WorldToClient({m_current.x, box.minY});
        m_lineEnds[1] = view->WorldToClient({m_current.x, box.maxY});
    } else {
        if (m_current.y < box.minY || m_current.y > box.maxY)
            return;
        m_lineEnds[0] = view->WorldToClient({box.minX, m_current.y});
        m_lineEnds[1] = view->WorldToClient({box.maxX, m_current.y});
    }
    // The view's pen is borrowed and must be handed back as it was.
    const uint32_t colour = view->GetPenColour();
    const bool dotted = view->IsPenDotted();
    view->SelectPen(dragLineColour, false);
    view->DrawPixelPolyline(m_lineEnds, 2, true);
    view->SelectPen(colour, dotted);
    m_drawn = true;
}

void vcGuideDragger::RemoveFeedback(vcCadView* view)
{
    if (!view)
        return;
    view->RestoreBackground(m_label, m_label.rect);
    if (m_drawn) {
        // Drawing the same line again takes it off the overlay.
        const uint32_t colour = view->GetPenColour();
        const bool dotted = view->IsPenDotted();
        view->SelectPen(dragLineColour, false);
        // Uses the stored pixel ends instead of computing them again: the match has to be exact
        // even if the view's scale or position has changed since.
        view->DrawPixelPolyline(m_lineEnds, 2, true);
        view->SelectPen(colour, dotted);
        m_drawn = false;
    }
}

void vcGuideDragger::BeginNew(const gePoint2& point, vcPixel pixel, vcCadView* view, bool vertical)
{
    if (!view)
        return;
    // Ending an unfinished drag first puts a guide held in m_moved back before the state is
    // overwritten.
    if (m_busy)
        Cancel(view);
    m_start = m_current = point;
    m_angle = vertical ? 90.0 : 0.0;
    m_type = vertical ? 1 : 2;
    m_pressPixel = pixel;
    m_busy = true;
    m_copy = false;
    m_drawn = false;
    if (vcGuideHost* doc = view->GetGuideHost()) {
        vcGuideLineManager* guides = doc->GetGuideLineManager();
        // Hidden guides are switched on, or the new one would vanish when dropped.
        if (guides && !guides->AreGuidesShown()) {
            guides->SetGuidesShown(true);
            view->Invalidate(false);
        }
    }
    DrawDragLine(view);
}

void vcGuideDragger::BeginMove(vcGuideLine* guide, const gePoint2& point, vcPixel pixel, vcCadView* view)
{
    if (!guide || !view || guide->IsLocked())
        return;
    if (m_busy)
        Cancel(view);
    vcGuideHost* doc = view->GetGuideHost();
    vcGuideLineManager* guides = doc ? doc->GetGuideLineManager() : nullptr;
    if (!guides || guides->IndexOf(guide) < 0)
        return;
    // The start is the guide's own position, not the point pressed, so restoring and relative
    // distances are exact.
    m_start = m_current = guide->GetPosition();
    m_angle = guide->GetAngle();
    m_type = guide->GetType() == vcGuideLine::vertical ? 1 : 2;
    m_movedId = guide->GetId();
    m_pressPixel = pixel;
    m_busy = true;
    m_drawn = false;
    m_copy = vcIsKeyDown(VK_CONTROL);
    (void)point;
    if (m_copy)
        return;  // the guide stays; nothing is drawn until the cursor moves
    // The guide leaves the list for the drag but is kept, with its place, until the drag ends.
    m_movedIndex = guides->IndexOf(guide);
    doc->RemoveGuideLine(view, guide, false);
    m_moved.reset(guide);
    view->Invalidate(false);
    DrawDragLine(view);
}

void vcGuideDragger::Move(const gePoint2& point, vcPixel pixel, vcCadView* view)
{
    if (!m_busy || !view || point.IsUnset())
        return;
    RemoveFeedback(view);
    // Distances count from the original only for a copy and only while Ctrl stays down; releasing
    // it returns to absolute positions.
    const bool relative = m_copy && vcIsKeyDown(VK_CONTROL);
    const bool vertical = m_type == 1;
    double value = vertical ? point.x : point.y;
    const double start = vertical ? m_start.x : m_start.y;
    if (!vcIsKeyDown(VK_SHIFT) && GetSnapManager().snapGuideDragging) {
        // The snapping reference shrinks as the view is enlarged: 1.5 at scale 2, 0.3 at scale 10.
        const double reference = 3.0 / view->GetScale();
        // A relative drag rounds the distance, not the position. From 12.3 to 22.4 it is 10.1 that
        // gets rounded; if that gives 10, the copy lies at 22.3.
        value = relative ? start + RoundSnapLength(value - start, reference) : RoundSnapLength(value, reference);
    }
    m_current = vertical ? gePoint2(value, point.y) : gePoint2(point.x, value);
    DrawDragLine(view);

    if (showValue) {
        const double shown = relative ? value - start : value;
        m_valueText = relative && shown > 0.0 ? L"+" : L"";
        m_valueText += utFormatLength(shown);
        int x = pixel.x + 7;
        int y = pixel.y + 7;
        if (vertical)
            x += 5;
        else
            y += 5;
        vcPixelRect box;
        view->DrawTextLabel(m_valueText, x, y, box, &m_label, false, 6, 0x000000);
    }
}

bool vcGuideDragger::HasMoved(vcPixel pixel) const
{
    // Only movement across the guide counts, and only from press to release: 1 pixel is still a
    // click, 2 is a drag, and sliding along the guide is a click at any length.
    const int across = m_type == 1 ? pixel.x - m_pressPixel.x : pixel.y - m_pressPixel.y;
    return across >= 2 || across <= -2;
}

void vcGuideDragger::RestoreMovedGuide(vcCadView* view)
{
    // Empty for a new guide or a copy, which have nothing to put back.
    if (!m_moved)
        return;
    vcGuideLine* guide = m_moved.release();
    guide->SetPosition(m_start);
    vcGuideHost* doc = view ? view->GetGuideHost() : nullptr;
    vcGuideLineManager* guides = doc ? doc->GetGuideLineManager() : nullptr;
    // With no list to return to, the guide is deleted here, as release has already ended m_moved's
    // ownership.
    if (!guides) {
        delete guide;
        return;
    }
    guides->InsertGuide(guide, m_movedIndex);
    view->Invalidate(false);
}

void vcGuideDragger::End(const gePoint2& point, vcPixel pixel, vcCadView* view)
{
    if (!m_busy || !view)
        return;
    (void)point;
    RemoveFeedback(view);
    m_busy = false;
    vcGuideHost* doc = view->GetGuideHost();
    if (!HasMoved(pixel)) {
        // A click: a moved guide goes back where it was, a copy is not made.
        m_current = m_start;
        RestoreMovedGuide(view);
        view->Invalidate(true);
        return;
    }
    const geBox2& box = view->GetVisibleBox();
    const bool outside = m_type == 1 ? (m_current.x < box.minX || m_current.x > box.maxX)
                                     : (m_current.y < box.minY || m_current.y > box.maxY);
    if (outside || !doc || !doc->GetGuideLineManager()) {
        // Dropped off the view: a moved guide is gone, a copy never made.
        m_moved.reset();
        view->Invalidate(true);
        return;
    }
    // The same guide object returns to its former place in the list, whereas a new guide or a copy
    // is created by the host below.
    if (m_moved) {
        vcGuideLine* guide = m_moved.release();
        guide->SetPosition(m_current);
        doc->GetGuideLineManager()->InsertGuide(guide, m_movedIndex);
        view->Invalidate(true);
        return;
    }
    if (m_type == 1)
        doc->AddVerticalGuide(view, m_current);
    else
        doc->AddHorizontalGuide(view, m_current);
}

void vcGuideDragger::Cancel(vcCadView* view)
{
    // Without a view the feedback cannot be removed, but the state is still reset, and a guide
    // being moved is then deleted by RestoreMovedGuide.
    if (view)
        RemoveFeedback(view);
    m_busy = false;
    m_drawn = false;
    m_label = {};
    RestoreMovedGuide(view);
}

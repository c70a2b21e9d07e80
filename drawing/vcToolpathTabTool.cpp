/*
 * Turns mouse presses on selected contours into tab edits. A press on a tab starts a drag that
 * slides it with XOR outlines; the release then either drops it or, near the press, deletes it. A
 * press elsewhere on a contour goes to the selection tool, and the tab is added only on release.
 * HitSelection decides for the press, the release and the cursor what lies under the point. Each
 * edit is recorded for undo before the contour changes, and leaving the tool also cancels the
 * registered form.
 */
#include "drawing/vcToolpathTabTool.h"

#include "drawing/vcEnvelopeDistorter.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "drawing/vcDrawingEdits.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcToolpathTab.h"
#include "platform/vcKeyState.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

IMPLEMENT_DYNAMIC(vcToolpathTabTool, vcSelectTool)

namespace {
struct FormCanceller {
    const void* owner = nullptr;
    std::function<void()> cancel;
};

// One slot serves the whole program, so a second registration replaces the first without calling
// it.
FormCanceller& Canceller()
{
    static FormCanceller canceller;
    return canceller;
}

bool IsEnvelope(const vcCadObject* object)
{
    return dynamic_cast<const vcEnvelopeDistorter*>(object) != nullptr;
}
}  // namespace

void vcToolpathTabTool::SetFormCanceller(const void* owner, std::function<void()> cancel)
{
    Canceller() = {owner, std::move(cancel)};
}

void vcToolpathTabTool::ClearFormCanceller(const void* owner)
{
    // A form that goes late, after another has registered, fails this test and leaves the newer
    // registration in place.
    if (Canceller().owner == owner)
        Canceller() = {};
}

vcToolpathTabTool::vcToolpathTabTool(const std::wstring& name, const vcToolRoles& roles)
    : vcSelectTool(name, roles, false, false)
{
    m_clearOnEmptyClick = false;
    m_clickNeedsShift = true;
    m_bandEnabled = false;
    m_cursor = cursorElsewhere;
}

void vcToolpathTabTool::ClearTabDrag()
{
    m_dragTab = nullptr;
    m_dragContour = nullptr;
    m_dragOwner = nullptr;
    m_tabMoved = false;
}

// The area is a square: an offset of (4, 4) still counts as a click, (5, 0) does not.
bool vcToolpathTabTool::NearPress(vcPixel pixel) const
{
    return std::abs(pixel.x - m_pressPixel.x) <= clickPixels && std::abs(pixel.y - m_pressPixel.y) <= clickPixels;
}

bool vcToolpathTabTool::Activate(vcCadView* view)
{
    vcSelectTool::Activate(view);
    ClearTabDrag();
    m_cursor = cursorElsewhere;
    vcToolpathTab::SetDisplay(true);
    if (vcViewHost* doc = GetViewHost())
        doc->RedrawView(true);
    return true;
}

void vcToolpathTabTool::Deactivate(vcCadView* view)
{
    // Cancelling the form makes another tool current, which leaves this one again.
    if (m_leaving)
        return;
    // Set before anything else, so that a nested call made through cancel() returns at once
    // instead of repeating the teardown.
    m_leaving = true;
    vcSelectTool::Deactivate(view);
    if (m_dragTab && view)
        DrawDraggedTab(view);
    ClearTabDrag();
    ReleaseMouse();
    vcToolpathTab::SetDisplay(false);
    if (vcViewHost* doc = GetViewHost())
        doc->RedrawView(true);
    // The form is cancelled once; it may go only later, when the toolkit deletes its window.
    std::function<void()> cancel = std::move(Canceller().cancel);
    // A moved-from std::function has no specified content, so the slot is emptied explicitly.
    // Doing it before the call also keeps a registration made during cancel() from being wiped
    // here.
    Canceller() = {};
    if (cancel)
        cancel();
    m_leaving = false;
}

// Fills hit from the selection's hit test. False leaves hit in its default state; true may still
// come with a null contour, as for text or an envelope, so callers check that field before they
// touch tabs.
bool vcToolpathTabTool::HitSelection(vcCadView* view, const gePoint2& point, double tolerance, TabHit& hit)
{
    hit = TabHit();
    vcSelectionList* selection = Selection();
    if (!view || !selection)
        return false;
    vCursorHitQuery query(view, point, tolerance, vCursorHitQuery::anyPoint);
    if (!selection->HitTest(query) || !query.GetResult() || !query.GetResult()->object)
        return false;
    const vCursorHitInfo* info = query.GetResult();
    if (m_onlySelected && !info->object->IsSelected())
        return false;
    hit.owner = info->object;
    hit.point = info->hitPoint;
    hit.text = vcIsOfClassNamed(hit.owner, "txtBlock");
    hit.envelope = IsEnvelope(hit.owner);
    // A contour hit names the contour object, also when a group passed a member's hit on.
    if (const auto* contourHit = dynamic_cast<const vcCadContourHitInfo*>(info); contourHit && contourHit->contourObject) {
        if (IsEnvelope(contourHit->contourObject))
            hit.envelope = true;
        else
            hit.contour = contourHit->contourObject;
    } else if (auto* contour = dynamic_cast<vcCadContour*>(hit.owner); contour && !hit.envelope) {
        hit.contour = contour;
    }
    // Covers an envelope as the owner when the hit named an ordinary contour inside it: the
    // envelope flag wins and no tab can be placed.
    if (hit.envelope)
        hit.contour = nullptr;
    return true;
}

// A tab takes precedence over the contour it lies on, and the handle point then snaps to the tab's
// own position instead of the hit point.
int vcToolpathTabTool::HitHandle(vcCadView* view, const gePoint2& p, double tolerance, gePoint2& handlePoint)
{
    TabHit hit;
    if (!HitSelection(view, p, tolerance, hit))
        return handleNone;
    if (hit.contour)
        if (const vcToolpathTab* tab = hit.contour->FindTab(p, tolerance)) {
            handlePoint = tab->GetPoint(hit.contour->GetContour());
            return handleTab;
        }
    handlePoint = hit.point;
    return handleObject;
}

void vcToolpathTabTool::SetHandleCursor(vcCadView*, int kind)
{
    m_cursor = kind == handleObject ? cursorOverSelected : kind == handleTab ? cursorOverTab : cursorElsewhere;
}

// Must run before the change, since the state is built from the object as it stands. The owner is
// the object in the layer, so a tab on a group's member is recorded through the group.
void vcToolpathTabTool::RecordEdit(vcCadObject* owner)
{
    if (vcUndoHost* undo = GetUndoHost(); undo && owner)
        undo->AddUndoState(std::make_unique<umVectorModifyState>(KindEditTabs, owner));
}

void vcToolpathTabTool::DrawDraggedTab(vcCadView* view)
{
    if (m_dragTab && m_dragContour)
        m_dragTab->Draw(m_dragContour->GetContour(), view, true, true);
}

void vcToolpathTabTool::OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    ClearTabDrag();
    vcDrawingEdits* edits = GetEdits();
    if (!edits || !view || IsAppWorking())
        return;
    CaptureMouse(view);
    m_pressPixel = pixel;
    // Dividing by the scale turns the pick distance into drawing units: 6 at scale 2 gives 3.
    const double t = view->pickTolerance / view->GetScale();
    TabHit hit;
    if (HitSelection(view, point, t, hit)) {
        if (hit.envelope) {
            // The capture is given up before the question, so that the message box can receive the
            // mouse.
            ReleaseMouse();
            if (utMessageBoxId(IdsTabsOnEnvelope, MB_USERICON | MB_YESNO) == IDYES)
                edits->ConvertSelectionToCurves();
            return;
        }
        if (hit.contour) {
            if (vcToolpathTab* tab = hit.contour->FindTab(point, t)) {
                m_dragTab = tab;
                m_dragContour = hit.contour;
                m_dragOwner = hit.owner;
                return;
            }
        } else if (hit.text) {
            ReleaseMouse();
            if (utMessageBoxId(IdsTabsOnText, MB_USERICON | MB_YESNO) == IDYES)
                edits->ConvertTextToCurves(view);
            return;
        }
    }
    // Reached on empty space, on a contour away from its tabs, and on other objects. Nothing is
    // added yet; OnLButtonUp does that if the release is still a click.
    vcSelectTool::OnLButtonDown(view, flags, pixel, point);
}

void vcToolpathTabTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (IsMouseCaptured() && m_dragTab && view) {
        // On the first move there is no outline to erase, so the undo step is taken instead. Later
        // moves erase at the old position, move the tab and draw at the new one; changing that
        // order would leave stale outlines behind.
        if (m_tabMoved)
            DrawDraggedTab(view);
        else
            RecordEdit(m_dragOwner);  // before the tab first moves
        m_tabMoved = true;
        m_dragTab->MoveToNearest(m_dragContour->GetContour(), point);
        DrawDraggedTab(view);
        return;
    }
    // Without the capture a remembered tab no longer belongs to a running drag, so it is
    // forgotten.
    ClearTabDrag();
    vcSelectTool::OnMouseMove(view, flags, pixel, point);
}

void vcToolpathTabTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcViewHost* doc = GetViewHost();
    if (m_dragTab && IsMouseCaptured()) {
        // Erases the last outline while the tab still has the position it was drawn at.
        if (m_tabMoved && view)
            DrawDraggedTab(view);
        // A drag that moved has already recorded its step; a press without a move has not, and the
        // tab is about to be deleted or moved. Either way the gesture makes one step.
        if (!m_tabMoved)
            RecordEdit(m_dragOwner);
        // Back within a click of the press the tab goes: a click on a tab deletes it.
        if (NearPress(pixel))
            m_dragContour->RemoveTab(m_dragTab);
        else
            m_dragTab->MoveToNearest(m_dragContour->GetContour(), point);
        // The tab may just have been removed, so its pointer is dropped before the redraw.
        ClearTabDrag();
        if (doc)
            doc->RedrawView(true);
        ReleaseMouse();
        return;
    }
    ClearTabDrag();
    // With Shift held the release goes to the selection tool alone, which leaves the tabs
    // unchanged.
    if (IsMouseCaptured() && doc && view && !(flags & MK_SHIFT) && NearPress(pixel)) {
        const double t = view->pickTolerance / view->GetScale();
        TabHit hit;
        if (HitSelection(view, point, t, hit) && hit.contour && !hit.contour->IsEmpty()) {
            RecordEdit(hit.owner);
            // A press on a tab would have started a drag, so this finds a tab that only the
            // release point reaches, a few pixels from the press.
            if (vcToolpathTab* tab = hit.contour->FindTab(point, t))
                hit.contour->RemoveTab(tab);
            else
                hit.contour->AddTab(hit.point);
            doc->RedrawView(true);
        }
    }
    vcSelectTool::OnLButtonUp(view, flags, pixel, point);
}

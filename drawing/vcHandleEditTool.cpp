/*
 * Turns mouse and key input into node edits on the single selected object. That object supplies a
 * handle list, which the tool owns and drops whenever the selection or the node structure changes.
 * A press on a handle sets the anchor, moves shift the selected handles and preview the result on
 * the overlay, and the release stores an undo state before the object takes the new shape. Mouse
 * events tell gestures apart by three things: a busy guide dragger, a set anchor, or the
 * box-selecting flag. ResetDrag clears the last two but leaves the guide dragger alone.
 */
#include "drawing/vcHandleEditTool.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "drawing/vcDrawingEdits.h"
#include "drawing/vcGuideHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCommandIds.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcGuideLine.h"
#include "drawing/vcHandle.h"
#include "drawing/vcSelectionList.h"
#include "platform/vcKeyState.h"
#include "util/utMessageBox.h"

IMPLEMENT_DYNAMIC(vcHandleEditTool, vcSelectTool)

vcHandleEditTool::vcHandleEditTool(const std::wstring& name, const vcToolRoles& roles) : vcSelectTool(name, roles)
{
    EnableSnapping(true);
    m_cursor = cursorDefault;
}

vcHandleEditTool::~vcHandleEditTool()
{
    delete m_handles;
}

double vcHandleEditTool::Tolerance(const vcCadView* view)
{
    // Converts the pick distance from pixels to drawing units; without a view it is 0.
    return view ? view->pickTolerance / view->GetScale() : 0.0;
}

vcCadObject* vcHandleEditTool::FirstSelected() const
{
    vcSelectionList* selection = Selection();
    return selection && !selection->IsEmpty() ? selection->GetHead() : nullptr;
}

void vcHandleEditTool::DeleteHandleList()
{
    // The members are cleared before the list goes, so neither m_handles nor m_dragged is left
    // pointing at a deleted object.
    vcHandleList* list = std::exchange(m_handles, nullptr);
    m_dragged = nullptr;
    if (!list)
        return;
    // During a menu or key command, a method of this list or of one of its handles is still
    // running, and deleting the list would destroy the object under it. It is parked in m_retired
    // instead, which the caller empties once the command has returned.
    if (m_commandDepth > 0)
        m_retired.emplace_back(list);
    else
        delete list;
}

void vcHandleEditTool::EndEditing()
{
    if (!m_handles)
        return;
    // The owner is known only through the list, so it must be told before the list is dropped.
    if (vcCadObject* owner = m_handles->GetOwner())
        owner->EndNodeEdit();
    DeleteHandleList();
}

bool vcHandleEditTool::TakeHandlesOf(vcCadObject* object)
{
    if (!object || !object->CanEditNodes())
        return false;
    object->BeginNodeEdit();
    // The old pointer is overwritten without being freed, so any earlier list has to be dropped
    // before this call.
    m_handles = object->CreateHandles();
    // An index into the previous list means nothing in the new one.
    m_currentIndex = -1;
    return m_handles != nullptr;
}

void vcHandleEditTool::RebuildHandles(vcCadView* view)
{
    vcSelectionList* selection = Selection();
    if (!selection || selection->IsEmpty())
        return;
    // Nodes are edited on one object at a time. A larger selection is cleared, and so is a single
    // object that supplies no handles.
    if (selection->GetCount() == 1) {
        DeleteHandleList();
        if (!TakeHandlesOf(selection->GetHead()))
            selection->Clear();
    } else {
        selection->Clear();
    }
    if (view)
        view->Redraw(true);
}

void vcHandleEditTool::ResetDrag()
{
    // An unset anchor means that no handle is held; OnMouseMove and OnLButtonUp branch on it.
    m_anchor = gePoint2();
    m_dragged = nullptr;
    m_boxSelecting = false;
    m_moved = false;
    m_selectedByPress = false;
    vcDrawingShell::Get().UpdateSelectionStatus();
}

vcHandle* vcHandleEditTool::FindHandleAt(const gePoint2& point, double tolerance) const
{
    if (point.IsUnset() || !m_handles)
        return nullptr;
    return m_handles->FindNearest(point, tolerance);
}

int vcHandleEditTool::NextSelectedIndex(int from) const
{
    if (!m_handles)
        return -1;
    const int count = m_handles->GetCount();
    // An index outside the list starts the search at 0. The search then wraps: with 5 handles,
    // only handle 1 selected and from = 3, it tries 3 and 4, then 0 and 1, and returns 1. A
    // negative index needs no second pass, because the first one already covers the whole list.
    const int start = from >= 0 && from < count ? from : 0;
    for (int i = start; i < count; ++i)
        if (m_handles->HandleAt(i)->IsSelected())
            return i;
    if (from >= 0)
        for (int i = 0; i < start && i < count; ++i)
            if (m_handles->HandleAt(i)->IsSelected())
                return i;
    return -1;
}

umUndoRedoState* vcHandleEditTool::MakeSelectionEditUndoState(int kind, vcSelectionList* selection) const
{
    if (!selection || selection->IsEmpty())
        return nullptr;
    // A single object gets the undo state made for node edits; several are recorded together as
    // one modify state.
    if (selection->GetCount() == 1)
        return MakeNodeEditUndoState(kind, selection->GetHead());
    return new umVectorModifyState(kind, selection);
}

void vcHandleEditTool::RefreshSelection()
{
    vcSelectionList* selection = Selection();
    if (!selection)
        return;
    // The bounds depend on geometry that has just changed, so they are invalidated for the list
    // and for each object in it.
    selection->InvalidateBounds();
    for (vcCadObject* object : *selection)
        object->InvalidateBounds();
}

void vcHandleEditTool::AfterStructuralEdit(vcCadView* view)
{
    // The old handles describe nodes that may no longer exist, so they go first and a new set is
    // made from the changed object at the end.
    DeleteHandleList();
    RefreshSelection();
    vcDrawingShell::Get().UpdateSelectionStatus();
    RebuildHandles(view);
}

bool vcHandleEditTool::DeleteSelectedNodes(vcCadView* view)
{
    // On false nothing has been touched, and OnKeyDown goes on to offer the key to the handle or
    // span under the cursor.
    if (!m_handles || !m_handles->HasMultipleSelected())
        return false;
    // The undo state has to capture the object before its nodes are deleted.
    if (view)
        view->AddUndoState(MakeNodeEditUndoState(vcContourHandleList::KindDeleteNodes, m_handles->GetOwner()));
    m_handles->DeleteSelectedNodes();
    AfterStructuralEdit(view);
    ResetDrag();
    return true;
}

bool vcHandleEditTool::SmoothSelectedNodes(vcCadView* view)
{
    if (!m_handles || !m_handles->HasMultipleSelected())
        return false;
    // Taken before smoothing, while the old shape is still there, but handed to the view only if
    // smoothing succeeds. Otherwise the unique_ptr frees it and no empty undo step appears.
    std::unique_ptr<umUndoRedoState> state(MakeNodeEditUndoState(vcContourHandleList::KindSmooth, m_handles->GetOwner()));
    if (!m_handles->SmoothSelectedNodes())
        return false;
    if (view)
        view->AddUndoState(state.release());
    AfterStructuralEdit(view);
    ResetDrag();
    return true;
}

void vcHandleEditTool::ApplyMovedHandles(vcCadView* view, int kind)
{
    vcCadObject* owner = m_handles ? m_handles->GetOwner() : nullptr;
    if (!owner || !view)
        return;
    // The order matters: the undo state needs the old geometry, which ApplyNodeEdit then replaces
    // with the handle positions.
    view->AddUndoState(MakeSelectionEditUndoState(kind, Selection()));
    owner->ApplyNodeEdit(m_handles);
    // The new positions become the base of the next move. Without this, two nudges of 1 from 10
    // would both end at 11 instead of 11 and then 12.
    m_handles->SaveStartPositions();
    RefreshSelection();
}

// ---------------------------------------------------------------------------------------------
// Tool events

bool vcHandleEditTool::Activate(vcCadView* view)
{
    if (view)
        view->SetHighlight(vcHighlightOwnColour, false);
    if (vcViewHost* doc = GetViewHost())
        Attach(&doc->GetSelectionList());
    m_cursor = cursorDefault;
    RebuildHandles(view);
    return true;
}

void vcHandleEditTool::Deactivate(vcCadView* view)
{
    // This has to run while the handles still have the positions they were last drawn with, and
    // before ResetDrag clears m_moved.
    if (m_moved && view && m_handles)
        DrawDrag(view);  // the preview goes
    ResetDrag();
    if (m_handles) {
        // The owner is told that editing ends only while it is still the selected object.
        // Otherwise the handles are dropped without calling it.
        if (FirstSelected() == m_handles->GetOwner())
            EndEditing();
        else
            DeleteHandleList();
        if (view) {
            view->ResetHighlight();
            view->Redraw(true);
        }
    } else if (view) {
        view->ResetHighlight();
    }
    Detach();
    vcCadTool::Deactivate(view);
}

void vcHandleEditTool::SelectionChanged()
{
    // The handles are dropped without a call to their owner, which may no longer be part of the
    // selection.
    DeleteHandleList();
}

void vcHandleEditTool::OnUndoRedo(bool)
{
    // Undo and redo can change the object behind the handles, so a new set is made from its
    // present state.
    RebuildHandles(GetViewHost() ? GetViewHost()->GetView() : nullptr);
}

void vcHandleEditTool::Draw(vcCadView* view, bool before)
{
    vcSelectTool::Draw(view, before);
    vcSelectionList* selection = Selection();
    // If the selection was emptied while handles were still held, the next repaint ends the
    // editing here, so no handles are drawn for an object that is not selected.
    if (selection && selection->IsEmpty() && m_handles) {
        ResetDrag();
        EndEditing();
    }
    // While a drag runs the handles are feedback on the overlay, which a repaint keeps.
    if (!before && m_handles && !m_moved)
        m_handles->Draw(view, false);
}

void vcHandleEditTool::DrawDrag(vcCadView* view)
{
    vcCadObject* owner = FirstSelected();
    if (!view || !m_handles || !owner)
        return;
    // Drawing the same state a second time removes it from the overlay. Every change of handle
    // positions in a drag therefore needs one call before it and one after it; batching keeps both
    // parts of the drawing together.
    view->GetOverlay().BeginBatch();
    owner->DrawNodeEditPreview(view, m_handles, dragPreviewColour);
    m_handles->Draw(view, true);
    view->GetOverlay().EndBatch();
}

gePoint2 vcHandleEditTool::DragDelta(const gePoint2& point) const
{
    gePoint2 delta = point - m_anchor;
    // Alt limits the move to its larger axis: (3, 8) becomes (0, 8) and (8, 3) becomes (8, 0). On
    // a tie x is dropped, so (5, 5) becomes (0, 5).
    if (vcIsKeyDown(VK_MENU)) {
        if (std::fabs(delta.x) <= std::fabs(delta.y))
            delta.x = 0.0;
        else
            delta.y = 0.0;
    }
    return delta;
}

void vcHandleEditTool::OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    ResetDrag();
    vcSelectionList* selection = Selection();
    vcGuideHost* doc = GetGuideHost();
    // Without an object in node editing the press is an ordinary selecting click, which the base
    // class handles.
    if (!selection || selection->IsEmpty() || !m_handles || !view || !doc) {
        vcSelectTool::OnLButtonDown(view, flags, pixel, point);
        return;
    }
    CaptureMouse(view);
    m_pressBox.Reset();
    vcHandle* handle = FindHandleAt(point, Tolerance(view));
    if (!handle) {
        // Guides are tried only after the handles, so a node lying on a guide can still be picked.
        // A locked guide is not dragged, and the press starts a selection box instead.
        if (vcGuideLine* guide = doc->HitTestGuideLine(view, point)) {
            if (!guide->IsLocked()) {
                m_guideDragger.BeginMove(guide, point, pixel, view);
                m_guidePressed = true;
                return;
            }
            SetHandleCursor(view, handleNone);
        }
        m_boxSelecting = true;
        m_nodeBand.Begin(pixel, point);
        return;
    }
    const int index = m_handles->IndexOf(handle);
    // Shift on a selected handle deselects it and ends the gesture at once: the capture is
    // released and the anchor stays unset, so the button release finds nothing to do.
    if (flags & MK_SHIFT) {
        if (handle->IsSelected()) {
            handle->SetSelected(false, m_handles, false);
            m_pressBox = m_handles->GetBounds(false);
            ReleaseMouse();
            view->RedrawWorldBox(m_pressBox, 5);
            // The current handle supplies the coordinate for X and Y alignment, so when it is
            // deselected the role passes to the next selected handle, or to none (-1).
            if (index == m_currentIndex)
                m_currentIndex = NextSelectedIndex(index);
            return;
        }
        handle->SetSelected(true, m_handles, false);
        m_pressBox = m_handles->GetBounds(false);
        if (m_currentIndex == -1)
            m_currentIndex = index;
    } else if (!handle->IsSelected()) {
        // An unselected handle replaces the selection and is remembered as picked by this press. A
        // handle that was already selected skips both branches, so the whole selection is dragged
        // along with it.
        m_handles->DeselectAll();
        handle->SetSelected(true, m_handles, true);
        m_selectedByPress = true;
        m_pressBox = m_handles->GetBounds(false);
        m_currentIndex = index;
    }
    // The anchor is the handle's position, not the press point. With the handle at 10, pressed at
    // 10.4 and the cursor snapped to 15, the move is 5 and the handle lands exactly on 15.
    m_anchor = handle->position;
    m_dragged = handle;
    if (!m_pressBox.IsEmpty())
        view->RedrawWorldBox(m_pressBox, 5);
}

void vcHandleEditTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    vcSelectionList* selection = Selection();
    if (!view || !selection)
        return;
    if (selection->GetCount() > 1) {
        const geBox2 bounds = selection->GetBounds();
        selection->Clear();
        view->RedrawWorldBox(bounds, 10);
        ResetDrag();
        ReleaseMouse();
        return;
    }
    const double t = Tolerance(view);
    // Without capture no node drag is running, so apart from a pending guide drag this part only
    // picks the cursor.
    if (!IsMouseCaptured()) {
        int type = 0;
        if (FindHandleAt(point, t)) {
            type = overHandle;
        } else {
            vCursorHitQuery query(view, point, t, vCursorHitQuery::anyPoint);
            if (selection->HitTest(query))
                type = overObject;
        }
        // The guide drag has lost the mouse capture. With the button still down it takes the
        // capture back and goes on; with the button up the release was not seen here, so the drag
        // is cancelled and a moved guide returns to its place.
        if (m_guideDragger.IsBusy()) {
            if (flags & MK_LBUTTON) {
                CaptureMouse(view);
                m_guideDragger.Move(point, pixel, view);
            } else {
                m_guideDragger.Cancel(view);
            }
        }
        // HitHandle is asked last, so a node or the object itself decides the cursor first.
        if (type == 0) {
            gePoint2 handlePoint;
            type = HitHandle(view, point, t, handlePoint);
        }
        SetHandleCursor(view, type);
        return;
    }
    if (m_guideDragger.IsBusy()) {
        m_guideDragger.Move(point, pixel, view);
        return;
    }
    // The mouse is captured but no handle is held, so either a selection box is being drawn or
    // there is nothing to update.
    if (m_handles && m_anchor.IsUnset()) {
        if (m_boxSelecting)
            m_nodeBand.Update(view, pixel, point, false, false, true);
        return;
    }
    if (m_handles) {
        view->GetOverlay().BeginBatch();
        // The previous preview is taken away before the handles move; on the first move there is
        // none yet.
        if (m_moved)
            DrawDrag(view);
        gePoint2 reference;
        vcHandle* only = m_handles->HasMultipleSelected() ? nullptr : m_handles->GetFirstSelected();
        // A control point dragged on its own gives its node's position to the snap as reference.
        // For a second control that node follows it in the list, for the other control it precedes
        // it. In other cases the reference stays unset.
        if (auto* control = dynamic_cast<vcContourHandle*>(only); control && control->IsControlPoint()) {
            auto* list = static_cast<vcContourHandleList*>(m_handles);
            vcContourHandle* node = control->kind == vcContourHandle::secondControl ? list->GetNextHandle(control)
                                                                                    : list->GetPreviousHandle(control);
            if (node)
                reference = node->position;
        }
        gePoint2 snapped;
        int cursor = 0;
        if (Snap(view, point, snapped, cursor, reference)) {
            m_cursor = cursor;
            point = snapped;
        } else {
            m_cursor = cursorHandle;
        }
        // This is the whole distance from the anchor, not the step since the last event, which
        // fits handles that move from their start positions.
        const gePoint2 delta = DragDelta(point);
        m_handles->MoveSelected(delta.x, delta.y);
        DrawDrag(view);
        m_moved = true;
        view->GetOverlay().EndBatch();
        return;
    }
    const geBox2 bounds = selection->GetBounds();
    selection->Clear();
    view->RedrawWorldBox(bounds, 10);
    ResetDrag();
    ReleaseMouse();
}

void vcHandleEditTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        // Asked before End, which finishes the drag whose press position HasMoved compares with.
        const bool moved = m_guideDragger.HasMoved(pixel);
        m_guidePressed = false;
        m_guideDragger.End(point, pixel, view);
        // A guide pressed but not moved counts as a plain click, so the code below goes on to
        // select whatever lies at that point.
        if (moved) {
            ReleaseMouse();
            return;
        }
    }
    vcSelectionList* selection = Selection();
    vcDrawingEdits* doc = GetEdits();
    if (!selection || !doc)
        return;
    if (selection->IsEmpty()) {
        vcSelectTool::OnLButtonUp(view, flags, pixel, point);
        if (selection->IsEmpty())
            return;
        vcCadObject* object = selection->GetHead();
        // The click has just selected something. If it supplies no handles, text can be converted
        // to curves and a group ungrouped after a question; whatever the answer, the selection is
        // cleared afterwards.
        if (!TakeHandlesOf(object)) {
            if (vcIsOfClassNamed(object, "txtBlock")) {
                if (utMessageBoxId(IdsEditTextQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                    ReleaseMouse();
                    ResetDrag();
                    doc->ConvertTextToCurves(view);
                }
            } else if (dynamic_cast<vcCadObjectGroup*>(object)) {
                if (utMessageBoxId(IdsEditGroupQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                    ReleaseMouse();
                    ResetDrag();
                    doc->Ungroup(view, false, true);
                }
            }
            selection->Clear();
        }
        if (view)
            view->Redraw(true);
        return;
    }
    // Read before the release, which ends the capture. Without capture the gesture was already
    // finished, as after deselecting with Shift.
    const bool wasCaptured = IsMouseCaptured();
    ReleaseMouse();
    if (!wasCaptured || !view)
        return;
    const double t = Tolerance(view);
    if (m_anchor.IsUnset()) {
        geBox2 box;
        const bool band = m_boxSelecting && m_nodeBand.GetBox(box);
        if (m_boxSelecting)
            m_nodeBand.Erase(view, true);
        // A box no larger than the pick tolerance is treated as a click: at a tolerance of 3, a
        // box of 2 by 1 does not select nodes.
        if (!band || box.GetMaxDimension() <= t) {
            bool clickedSelected = false;
            // A click that hits nothing leaves node editing. One that hits an object ends the old
            // editing and makes handles for the object now selected.
            if (!SelectAtPoint(view, false, point, t, clickedSelected) && !selection->IsEmpty()) {
                EndEditing();
                selection->Clear();
            }
            if (!selection->IsEmpty()) {
                EndEditing();
                // No view is passed, because the redraw at the end of this branch covers it.
                RebuildHandles(nullptr);
            }
        } else if (m_handles && m_handles->SelectInBox(box, (flags & MK_SHIFT) != 0)) {
            // The box may have deselected the current handle. In that case the first selected one
            // takes over, so that alignment still has a handle to go by.
            vcHandle* current = m_handles->HandleAt(m_currentIndex);
            if (!current || !current->IsSelected())
                m_currentIndex = -1;
            if (m_currentIndex == -1)
                m_currentIndex = NextSelectedIndex(0);
        }
        m_boxSelecting = false;
        view->Redraw(true);
        return;
    }
    if (!m_handles) {
        ResetDrag();
        return;
    }
    if (m_moved)
        DrawDrag(view);  // the preview and the moving handles go
    // This distance only decides whether the drag counts. The new shape comes from the handle
    // positions set by the last mouse move, which may have been snapped.
    const gePoint2 delta = DragDelta(point);
    if (delta.Length() <= t) {
        // A drag that ends within the pick tolerance of the anchor is undone, so a shaky click
        // does not alter the object or leave an undo step.
        m_handles->RestoreStartPositions();
        ResetDrag();
        view->RedrawWorldBox(m_handles->GetBounds(false), 5);
        return;
    }
    vcCadObject* object = FirstSelected();
    // If the selection no longer holds the owner of the handles, the move is dropped without being
    // applied.
    if (object != m_handles->GetOwner()) {
        ResetDrag();
        return;
    }
    // The repaint area joins the bounds from before and after the edit, since both the old outline
    // and the new one have to be redrawn.
    geBox2 area = m_pressBox;
    area.AddBox(object->GetBounds());
    ApplyMovedHandles(view, vcContourHandleList::KindEditNodes);
    object->SetState40(false);
    vcDrawingShell::Get().UpdateSelectionStatus();
    area.AddBox(m_handles->GetBounds(false));
    area.AddBox(object->GetBounds());
    if (m_selectedByPress)
        m_handles->DeselectAll();
    // Draw leaves the handles out while m_moved is set, so the drag is reset before the repaint is
    // requested.
    ResetDrag();
    view->RedrawWorldBox(area, 5);
    selection->NotifyEdited();
}

void vcHandleEditTool::OnRButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    ResetDrag();
    vcSelectionList* selection = Selection();
    if (!selection || !view)
        return;
    if (selection->IsEmpty()) {
        OfferToLeave(pixel);
        return;
    }
    if (!m_handles)
        return;
    const double t = Tolerance(view);
    if (vcHandle* handle = FindHandleAt(point, t)) {
        // The command gets the list by reference and may end the editing. The raised depth makes
        // DeleteHandleList keep the list alive until the handle's method has returned.
        ++m_commandDepth;
        const bool changed = handle->OnContextMenu(this, m_handles, view, flags, pixel, point);
        --m_commandDepth;
        m_retired.clear();
        if (!changed)
            return;
        // The command may have cleared the list, so it is tested again.
        if (m_handles && m_handles->GetOwner()) {
            vcCadObject* owner = m_handles->GetOwner();
            owner->InvalidateBounds();
            if (vcIsOfClassNamed(owner, vcContourHandleList::envelopeClass)) {
                // For this class the handles carry the new positions, which are applied to the
                // owner before AfterStructuralEdit discards them.
                owner->ApplyNodeEdit(m_handles);
                m_handles->SaveStartPositions();
            }
        }
        AfterStructuralEdit(view);
        return;
    }
    vCursorHitQuery query(view, point, t, vCursorHitQuery::anyPoint);
    if (selection->HitTest(query)) {
        ++m_commandDepth;
        // The object was hit between its handles, so the command concerns the span described by
        // the query. The list is protected in the same way as above.
        const bool changed = m_handles->OnSpanContextMenu(this, query, view, flags, pixel, point);
        --m_commandDepth;
        m_retired.clear();
        if (changed)
            AfterStructuralEdit(view);
        return;
    }
    ResetDrag();
    // A click beside the object drops the selection before offering to leave node editing.
    selection->Clear();
    view->Redraw(true);
    OfferToLeave(pixel);
}

void vcHandleEditTool::OfferToLeave(vcPixel pixel)
{
    vcContextMenuHost* host = vcGetContextMenuHost();
    if (!host)
        return;
    // The span menu with its one item that needs no span.
    vcContextMenu menu;
    menu.menuId = vcContourHandleList::spanMenu;
    menu.removeLastThree = false;
    menu.removed = {cmd::ConvertToLine, cmd::ConvertToArc, cmd::ConvertToBezier, cmd::InsertNode,
                    cmd::CutInSpan,     cmd::DeleteSpan,   cmd::CloseWithASmoothCurve, cmd::CloseWithAStraightLine,
                    cmd::CloseByMovingTheEndsTogether};
    if (host->TrackMenu(menu, {pixel.x + 2, pixel.y + 2}) == cmd::LeaveNodeEditing)
        vcDrawingShell::Get().PostCommand(vcCadView::cmdToggleNodeEditing);
}

void vcHandleEditTool::OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                                 gePoint2 cursorPoint)
{
    vcSelectionList* selection = Selection();
    vcDrawingEdits* doc = GetEdits();
    if (!selection || !doc)
        return;
    if (selection->IsEmpty()) {
        if (key == VK_ESCAPE)
            vcDrawingShell::Get().PostCommand(vcCadView::cmdSelectTool);
        else
            vcSelectTool::OnKeyDown(view, key, repeat, keyFlags, cursorPixel, cursorPoint);
        return;
    }
    if (!m_handles)
        return;
    const bool shift = vcIsKeyDown(VK_SHIFT);
    const bool ctrl = vcIsKeyDown(VK_CONTROL);
    if (key == VK_ESCAPE) {
        // Fetched before the base class handles Escape, because a selection change there would
        // delete the handle list through SelectionChanged.
        vcCadObject* owner = m_handles->GetOwner();
        vcSelectTool::OnKeyDown(view, key, repeat, keyFlags, cursorPixel, cursorPoint);
        ResetDrag();
        if (owner)
            owner->EndNodeEdit();
        DeleteHandleList();
        return;
    }
    // Apart from Escape, keys are ignored while the mouse is captured, so nodes cannot be changed
    // in the middle of a drag.
    if (IsMouseCaptured())
        return;
    const int letter = std::toupper(key);
    if (!m_handles->IsEmpty()) {
        vcCadObject* owner = m_handles->GetOwner();
        if (FirstSelected() != owner) {
            ResetDrag();
            return;
        }
        switch (key) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            const gePoint2 step = NudgeVector(key, view, shift, ctrl);
            m_handles->MoveSelected(step.x, step.y);
            // Each arrow key press is applied at once and adds its own undo state.
            ApplyMovedHandles(view, vcContourHandleList::KindNudgeNodes);
            if (view)
                view->Redraw(true);
            return;
        }
        case VK_DELETE:
            doc->OnEditDelete();
            ResetDrag();
            return;
        default: break;
        }
        if (letter == 'X' || letter == 'Y') {
            vcHandle* current = m_handles->HandleAt(m_currentIndex);
            if (current && current->IsSelected()) {
                // The current handle supplies the coordinate to align to: its x for X, its y for
                // Y. If it is no longer selected, the index is forgotten and nothing is aligned.
                m_handles->AlignSelected(letter == 'X', letter == 'X' ? current->position.x : current->position.y);
                ApplyMovedHandles(view, letter == 'X' ? KindAlignX : KindAlignY);
                ResetDrag();
                if (view)
                    view->Redraw(true);
            } else {
                m_currentIndex = -1;
            }
        }
        // L and D delete nodes if the owner allows it, and S smooths them. When the edit is
        // refused, the key goes on to the code below.
        if (((letter == 'L' || letter == 'D') && owner->CanDeleteSelectedNodes() && DeleteSelectedNodes(view)) ||
            (letter == 'S' && SmoothSelectedNodes(view)))
            return;
    }
    ResetDrag();
    if (cursorPoint.IsUnset() || !m_handles || !view)
        return;
    bool changed = false;
    ++m_commandDepth;
    // A handle under the cursor gets the key before the span there. The depth counter again keeps
    // the list alive during the command, and the rebuild waits until the command has finished.
    if (vcHandle* handle = FindHandleAt(cursorPoint, Tolerance(view))) {
        changed = handle->OnKey(this, m_handles, view, key, repeat, keyFlags, cursorPixel, cursorPoint);
    } else {
        vCursorHitQuery query(view, cursorPoint, Tolerance(view), vCursorHitQuery::anyPoint);
        if (selection->HitTest(query))
            changed = m_handles->OnSpanKey(this, query, view, key, repeat, keyFlags, cursorPixel, cursorPoint);
    }
    --m_commandDepth;
    m_retired.clear();
    if (changed)
        AfterStructuralEdit(view);
}

void vcHandleEditTool::SetHandleCursor(vcCadView*, int kind)
{
    switch (kind) {
    case overObject: m_cursor = cursorObject; break;
    case overHandle: m_cursor = cursorHandle; break;
    case handleVerticalGuide: m_cursor = cursorSizeWE; break;
    case handleHorizontalGuide: m_cursor = cursorSizeNS; break;
    // Kinds without a cursor of their own, including handleNone over a locked guide, get the
    // default one.
    default: m_cursor = cursorDefault; break;
    }
}

/*
 * Runs the press, drag and release that box-drawing tools share. The press captures the mouse and
 * starts the band at the snapped point, moves stretch it while the capture and the left button
 * hold, and the release erases it and either calls Finish or treats the gesture as a click on an
 * object. Derived tools build their shape in Finish and can pass it to AddShape, which handles
 * layer, undo and selection. Capture marks a drag in progress, so a release without it is ignored.
 */
#include "drawing/vcDrawTool.h"

#include "drawing/vcToolHost.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadLayerManager.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSelectionList.h"

IMPLEMENT_DYNAMIC(vcDrawTool, vcCadTool)

vcDrawTool::vcDrawTool(const std::wstring& name, const vcToolRoles& roles, int cursorId)
    : vcCadTool(name, roles), m_cursorId(cursorId), m_shownCursor(cursorId)
{
    EnableSnapping(true);
}

void vcDrawTool::Finish(vcCadView*, unsigned, vcPixel, gePoint2) {}

bool vcDrawTool::AcceptsObject(vcCadObject*)
{
    return false;
}

void vcDrawTool::EndTool()
{
    vcViewHost* doc = GetViewHost();
    // Cancelling mid-drag drops the band and the capture, so the button release that follows finds
    // no capture and Finish is not called.
    if (IsMouseCaptured()) {
        m_band.Erase(doc ? doc->GetView() : nullptr, m_bandDrawn);
        ReleaseMouse();
    }
    if (vcDrawingShell::Get().HasDrawingForm())
        vcDrawingShell::Get().CloseFormAndFocusView();
    if (vcToolHost* tools = GetToolHost())
        tools->ActivateSelectTool(false, false);
}

gePoint2 vcDrawTool::SnapToolPoint(vcCadView* view, const gePoint2& raw)
{
    gePoint2 snapped = raw;
    int cursor = 0;
    if (IsSnappingEnabled() && Snap(view, raw, snapped, cursor, gePoint2()))
        m_shownCursor = cursor;
    else
        m_shownCursor = m_cursorId;
    return snapped;
}

void vcDrawTool::AddShape(vcCadObject* shape, int undoKind)
{
    vcViewHost* doc = GetViewHost();
    vcCadLayer* layer = doc ? doc->GetLayers().GetActiveLayer() : nullptr;
    // The shape is this method's from the call on: with no host or active layer it is deleted
    // here, so the caller must not use the pointer afterwards.
    if (!shape || !layer) {
        delete shape;
        return;
    }
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    layer->AddObject(shape, true);
    GetUndoHost()->AddUndoState(std::make_unique<umVectorCreateState>(undoKind, shape));
    doc->RedrawView(true);
    vcSelectionList& selection = doc->GetSelectionList();
    selection.Clear();
    selection.Add(shape, true, false);
    vcDrawingShell::Get().UpdateSelectionStatus();
}

void vcDrawTool::Draw(vcCadView*, bool)
{
    // The box lives in the view's feedback overlay, which a repaint keeps; the tip is the overlay's
    // too and goes with the next move.
}

void vcDrawTool::OnLButtonDown(vcCadView* view, unsigned, vcPixel pixel, gePoint2 point)
{
    CaptureMouse(view);
    const gePoint2 snapped = SnapToolPoint(view, point);
    m_current = snapped;
    lastSnapped = snapped;
    m_band.Begin(pixel, snapped);
}

void vcDrawTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    if (!GetViewHost())
        return;
    const gePoint2 snapped = SnapToolPoint(view, point);
    ShowStatusPosition(snapped);
    const bool centred = m_alwaysCentred || (flags & MK_SHIFT) != 0;
    const bool square = m_alwaysSquare || (flags & MK_CONTROL) != 0;
    if (IsMouseCaptured() && (flags & MK_LBUTTON))
        m_band.Update(view, pixel, snapped, centred, square, m_bandDrawn);
    m_current = snapped;
}

void vcDrawTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (!IsMouseCaptured())
        return;
    const gePoint2 release = lastSnapped.IsUnset() ? SnapToolPoint(view, point) : lastSnapped;
    m_band.Erase(view, m_bandDrawn);
    ReleaseMouse();
    vcViewHost* doc = GetViewHost();
    geBox2 box;
    // The pick tolerance is divided by the view scale to compare it with the box: a tolerance of 6
    // at scale 2 gives 3, so a box with a maximum dimension of 2.5 counts as a click and one of 4
    // as a drag. Without a view it is 0.
    const double t = view ? view->pickTolerance / view->GetScale() : 0.0;
    if (!doc || (m_band.GetBox(box) && box.GetMaxDimension() > t)) {
        // Cleared before Finish so the next gesture starts without an old point; release is a copy
        // and keeps its value.
        lastSnapped = gePoint2();
        Finish(view, flags, pixel, release);
        return;
    }
    vCursorHitQuery query(view, release, t, vCursorHitQuery::nodes | vCursorHitQuery::anyPoint);
    vcCadObject* hit = doc->GetLayers().HitTest(query) && query.GetResult() ? query.GetResult()->object : nullptr;
    vcSelectionList& selection = doc->GetSelectionList();
    // An object the tool accepts wins over m_clickFinishes, so clicking one selects it and Finish
    // is not called. The base AcceptsObject refuses every object, which leaves the other two
    // branches.
    if (hit && AcceptsObject(hit)) {
        if (!selection.IsEmpty())
            selection.Clear();
        selection.Add(hit, true, false);
        doc->RedrawView(true);
    } else if (m_clickFinishes) {
        Finish(view, flags, pixel, release);
    } else if (!selection.IsEmpty()) {
        selection.Clear();
        doc->RedrawView(true);
    }
    lastSnapped = gePoint2();
}

void vcDrawTool::OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2)
{
    EndTool();
}

void vcDrawTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    if (key == VK_ESCAPE)
        EndTool();
}

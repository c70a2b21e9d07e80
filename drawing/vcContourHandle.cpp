/*
 * Implements one node-editing handle, which draws itself, moves and takes menu and key input.
 * Whatever concerns neighbours or the contour goes through the handle list passed in, once a cast
 * shows it to be a contour handle list. Moving changes handle positions only; the list writes them
 * to the spans in ApplyToContour.
 */
#include "drawing/vcContourHandle.h"

#include "drawing/vcViewHost.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourHandleList.h"

IMPLEMENT_DYNAMIC(vcContourHandle, vcHandle)

vcContourHandle::vcContourHandle(const gePoint2& point, int index, int handleKind, vdSpanPos position,
                                 vdSpanPos copyPosition)
    : vcHandle(point, index), kind(handleKind), spanPosition(position), copySpanPosition(copyPosition)
{
}

void vcContourHandle::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    if (!IsNode() || IsSelected()) {
        vcHandle::Draw(view, xorMode);
        return;
    }
    const uint32_t colour = IsSmooth() ? smoothColour : cornerColour;
    view->DrawMarkerSquare(position, halfSize, colour, xorMode, true, colour);
}

void vcContourHandle::MoveBy(double dx, double dy, bool several, vcHandleList* list)
{
    // The base moves this handle first, so the direction worked out below starts from its new
    // place.
    vcHandle::MoveBy(dx, dy, several, list);
    auto* handles = dynamic_cast<vcContourHandleList*>(list);
    if (several || !IsControlPoint() || !IsSmooth() || !handles)
        return;
    vcContourHandle* nodeHandle = nullptr;
    vcContourHandle* far = nullptr;
    // Handles lie in contour order: the node follows a second control point and precedes a first
    // one, and the far control point is one step beyond the node.
    if (kind == secondControl) {
        nodeHandle = handles->GetNextHandle(this);
        far = nodeHandle ? handles->GetNextHandle(nodeHandle) : nullptr;
        if (far && far->kind == secondControl)
            far = nullptr;
    } else {
        nodeHandle = handles->GetPreviousHandle(this);
        far = nodeHandle ? handles->GetPreviousHandle(nodeHandle) : nullptr;
        if (far && far->kind == firstControl)
            far = nullptr;
    }
    if (!nodeHandle || !far || !nodeHandle->IsNode() || far == this)
        return;
    if (nodeHandle->IsSmooth()) {
        gePoint2 direction = nodeHandle->position - position;
        const double length = direction.Length();
        if (length <= 0.0)
            return;
        direction /= length;
        // With the node at (0, 0), this handle moved to (3, 4) and the far one 10 away, the
        // direction is (-0.6, -0.8) and the far one lands on (-6, -8).
        far->position = nodeHandle->position + direction * (nodeHandle->position - far->position).Length();
    } else {
        smooth = 0;
        far->smooth = 0;
    }
}

void vcContourHandle::SetSelected(bool on, vcHandleList* list, bool propagate)
{
    // The list is told after the handle's own state is set; for a node it may then select the
    // control points beside it.
    vcHandle::SetSelected(on, list, propagate);
    if (auto* handles = dynamic_cast<vcContourHandleList*>(list))
        handles->OnHandleSelected(this, on, propagate);
}

bool vcContourHandle::OnContextMenu(vcSelectTool* tool, vcHandleList*& list, vcCadView* view, unsigned,
                                    vcPixel pixel, gePoint2)
{
    auto* handles = dynamic_cast<vcContourHandleList*>(list);
    vcContextMenuHost* host = vcGetContextMenuHost();
    if (!IsNode() || !handles || !host)
        return false;
    vcSelectionList* selection = view && view->GetViewHost() ? &view->GetViewHost()->GetSelectionList() : nullptr;
    const vcContextMenu menu = handles->BuildNodeMenu(this, selection);
    const int command = host->TrackMenu(menu, {pixel.x + 2, pixel.y + 2});
    // The command may drop the handles (this one too): nothing of the handle is used after it.
    return handles->RunNodeCommand(this, tool, list, view, command);
}

bool vcContourHandle::OnKey(vcSelectTool* tool, vcHandleList* list, vcCadView* view, int key, int, unsigned,
                            vcPixel, gePoint2)
{
    auto* handles = dynamic_cast<vcContourHandleList*>(list);
    if (!IsNode() || !handles)
        return false;
    return handles->RunNodeKey(this, tool, view, key);
}

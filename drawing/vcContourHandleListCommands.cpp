// The context menus and keys of nodes and spans in node editing.
#include <cctype>
#include <memory>

#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vCursorHitQuery.h"
#include "geometry/vdContour.h"
#include "drawing/vcCommandIds.h"

namespace {
// Command ids of the node and span menus.
enum : int {
    cmdToLine = cmd::ConvertToLine,
    cmdToArc = cmd::ConvertToArc,
    cmdToBezier = cmd::ConvertToBezier,
    cmdInsertNode = cmd::InsertNode,
    cmdDeleteNode = cmd::DeleteNode,
    cmdSmooth = cmd::SmoothNode,
    cmdCutAtNode = cmd::CutAtNode,
    cmdStartOrReverse = cmd::MakeStartPoint,
    cmdCutAtPoint = cmd::CutInSpan,
    cmdDeleteSpan = cmd::DeleteSpan,
    cmdCloseCurve = cmd::CloseWithASmoothCurve,
    cmdCloseLine = cmd::CloseWithAStraightLine,
    cmdCloseMeet = cmd::CloseByMovingTheEndsTogether,
    cmdNodeEditing = cmd::LeaveNodeEditing,
    cmdProperties = cmd::NodeProperties,
};

// Used by BuildSpanMenu to grey the conversion to a line. Kinds 1 to 4, 7 to 10, 14 and 15 pass; 5
// and 6 fall neither here nor in the arc group below.
bool IsLineSpanKind(int kind)
{
    return (kind >= 1 && kind <= 4) || (kind >= 7 && kind <= 10) || kind == 14 || kind == 15;
}

bool IsArcSpanKind(int kind)
{
    return kind == 0 || (kind >= 11 && kind <= 13);
}

// The three closing commands are greyed together, since each needs the selection to be exactly one
// open contour.
void GreyCloseUnlessSingleOpen(vcContextMenu& menu, const vcSelectionList* selection)
{
    if (!SelectionIsSingleOpenContour(selection))
        for (int id : {cmdCloseCurve, cmdCloseLine, cmdCloseMeet})
            menu.Disable(id);
}

// Closing modes of 33095, 33096 and 33097.
int CloseMode(int command)
{
    // Everything but the curve and line commands gives 2, so callers must pass one of the three
    // closing ids; cmdCloseLine, for example, gives 0.
    return command == cmdCloseCurve ? 1 : command == cmdCloseLine ? 0 : 2;
}
}  // namespace

vcCadLayerManager* vcContourHandleList::LayersOf(vcCadView* view) const
{
    // Null without a view or when the view has no host. The layers belong to the host, so callers
    // must not delete the result.
    return view && view->GetViewHost() ? &view->GetViewHost()->GetLayers() : nullptr;
}

void vcContourHandleList::PushBatch(vcCadView* view, int kind, bool begin) const
{
    // Each call with begin true needs a later one with begin false and the same kind, on every
    // path, or the steps that follow would land in the open group.
    Push(view, new umBatchUndoRedoState(kind, begin));
}

void vcContourHandleList::PushCreated(vcCadView* view, vcCadContour* made) const
{
    // A null object means the cut made none, as when a closed contour merely opens at a node, and
    // then there is nothing to record.
    if (made)
        Push(view, new umVectorCreateState(KindCreate, made));
}

bool vcContourHandleList::CutAtNodeWithUndo(vcContourHandle* node, vcCadView* view)
{
    PushBatch(view, KindCut, true);
    // The object's state goes in before the cut changes it, while the new object can be recorded
    // only afterwards, once it exists. The batch holds both steps together.
    PushNodeEditState(view, KindCut);
    vcCadContour* made = nullptr;
    CutAtNode(node, LayersOf(view), &made);
    PushCreated(view, made);
    PushBatch(view, KindCut, false);
    return true;
}

bool vcContourHandleList::DeleteNodeWithUndo(vcContourHandle* node, vcCadView* view, int kind)
{
    // Recorded only when the node went: a refused delete (an envelope's corner) is no step.
    std::unique_ptr<umUndoRedoState> state(MakeNodeEditUndoState(kind, m_owner));
    // The state was made before this call because it must hold the contour with the node still in
    // it. If the delete is refused, the unique_ptr frees it.
    if (!DeleteNode(node))
        return false;
    Push(view, state.release());
    return true;
}

vcContextMenu vcContourHandleList::BuildNodeMenu(const vcContourHandle* node, const vcSelectionList* selection) const
{
    vcContextMenu menu;
    menu.menuId = IsOnEnvelope() ? envelopeNodeMenu : nodeMenu;
    menu.removeLastThree = false;
    // Without a node only the menu resource is chosen, and nothing is checked or greyed.
    if (!node)
        return menu;
    if (node->IsSmooth())
        menu.Check(cmdSmooth);
    // At the ends of an open contour one neighbour is null, which greys smoothing below; on a
    // closed contour the search wraps round.
    const vcContourHandle* previous = GetPreviousHandle(node);
    const vcContourHandle* next = GetNextHandle(node);
    // Each neighbour must be a node, meaning a line lies on that side, or the nearer control point
    // of a Bézier. An arc's middle handle on either side rules smoothing out. A node with a line
    // before it and a Bézier after it has a node and a firstControl as neighbours, so it passes.
    const bool canSmooth = previous && next &&
                           (previous->IsNode() || previous->kind == vcContourHandle::secondControl) &&
                           (next->IsNode() || next->kind == vcContourHandle::firstControl);
    if (!canSmooth)
        menu.Disable(cmdSmooth);
    // On a closed contour any node can become the start, but on an open one the command is offered
    // at the end node only.
    if (!IsClosed() && node->kind != vcContourHandle::endNode)
        menu.Disable(cmdStartOrReverse);
    GreyCloseUnlessSingleOpen(menu, selection);
    return menu;
}

// The list parameter is a reference to the caller's pointer, so the test after CloseSelection sees
// a null set meanwhile. Passed by value, it could be a pointer to a list already gone.
bool vcContourHandleList::RunNodeCommand(vcContourHandle* node, vcSelectTool* tool, vcHandleList*& list,
                                         vcCadView* view, int command)
{
    if (!node || !node->IsNode())
        return false;
    // On an envelope, cutting, moving the start point and closing are refused here, before any
    // undo state is pushed.
    const bool envelope = IsOnEnvelope();
    switch (command) {
    case cmdDeleteNode: DeleteNodeWithUndo(node, view, KindEditNodes); return true;
    case cmdSmooth:
        // The envelope brings its distortion up to date in its own override.
        PushNodeEditState(view, KindSmooth);
        ToggleSmooth(node, view);
        return false;
    case cmdCutAtNode:
        return !envelope && CutAtNodeWithUndo(node, view);
    case cmdStartOrReverse:
        if (envelope)
            return false;
        PushNodeEditState(view, KindStartPoint);
        MakeStartOrReverse(node);
        return true;
    case cmdCloseCurve:
    case cmdCloseLine:
    case cmdCloseMeet:
        if (envelope)
            return false;
        if (tool)
            tool->CloseSelection(view, CloseMode(command));
        // The document replaced the object: these handles belong to nothing now. The selection
        // change may already have taken the list from the tool.
        if (list)
            list->Detach();
        return true;
    // The toggle is posted rather than run here, so this method is not left working on handles
    // that leaving node editing takes away.
    case cmdNodeEditing: vcDrawingShell::Get().PostCommand(vcCadView::cmdToggleNodeEditing); return false;
    case cmdProperties: return ShowProperties(node, view);
    default: return false;
    }
}

bool vcContourHandleList::RunNodeKey(vcContourHandle* node, vcSelectTool*, vcCadView* view, int key)
{
    if (!node || !node->IsNode())
        return false;
    const bool envelope = IsOnEnvelope();
    switch (std::toupper(key)) {
    case 'C': return !envelope && CutAtNodeWithUndo(node, view);
    // Same delete as the menu command, but recorded under its own undo kind.
    case 'D': return DeleteNodeWithUndo(node, view, KindDeleteNodes);
    case 'P':
        // The same rule that greys the menu entry. It is tested again because a key press does not
        // pass through the menu.
        if (envelope || (!IsClosed() && node->kind != vcContourHandle::endNode))
            return false;
        PushNodeEditState(view, KindStartPoint);
        MakeStartOrReverse(node);
        return true;
    case 'S':
        // ToggleSmooth can push steps of its own when lines beside a Bézier become Béziers first,
        // so the batch keeps them with the state pushed here.
        PushBatch(view, KindSmooth, true);
        PushNodeEditState(view, KindSmooth);
        ToggleSmooth(node, view);
        PushBatch(view, KindSmooth, false);
        return false;
    case 'X': return ShowProperties(node, view);
    default: return false;
    }
}

vcContextMenu vcContourHandleList::BuildSpanMenu(vCursorHitQuery& query, const vcSelectionList* selection) const
{
    vcContextMenu menu;
    vcCadContour* owner = GetContourObject();
    // The reduced menu appears only if the owner refuses all three kinds of span editing; a single
    // one allowed gives the full menu.
    const bool reduced = owner && !owner->AllowsSpanEditing() && !owner->AllowsSpanEditing2() &&
                         !owner->AllowsSpanEditing3();
    menu.menuId = reduced ? reducedSpanMenu : spanMenu;
    menu.removeLastThree = false;
    // Greys the conversion to what the span already is. When the query hits no span of the owner,
    // all three conversions stay enabled.
    if (vcCadContourHitInfo* hit = HitOnOwner(query)) {
        const int kind = hit->span->GetKind();
        if (IsLineSpanKind(kind))
            menu.Disable(cmdToLine);
        if (IsArcSpanKind(kind))
            menu.Disable(cmdToArc);
        if (kind == vdKindBezier)
            menu.Disable(cmdToBezier);
    }
    if (!reduced)
        GreyCloseUnlessSingleOpen(menu, selection);
    return menu;
}

bool vcContourHandleList::CutAtHit(vcCadView* view, vCursorHitQuery& query)
{
    if (!HitOnOwner(query))
        return false;
    const bool closed = IsClosed();
    PushBatch(view, KindCut, true);
    PushNodeEditState(view, KindCut);
    vdSpan* second = nullptr;
    // On a closed contour the new node also becomes the start point, ready for opening there. On
    // an open one the split only yields the second part, which is then moved to an object of its
    // own.
    const bool done = SplitAtHit(view, query, closed, &second);
    if (done && closed) {
        // Started at the new node, the contour opens there.
        m_contour->SetForcedOpen(true);
        // The forced-open flag changes the contour's shape without touching its spans, so cached
        // data is dropped. The working copy gets the same flag, or the preview would still be
        // drawn closed.
        m_contour->ClearCache();
        if (m_copy)
            m_copy->SetForcedOpen(true);
    } else if (done && second) {
        // False keeps the given span as part of the result; DeleteHitSpan passes true to remove
        // it.
        vcCadContour* made = GetContourObject()->SplitAtSpan(second, false, LayersOf(view));
        PushCreated(view, made);
    }
    // Reached whether or not the split worked, so the batch opened above is closed either way.
    PushBatch(view, KindCut, false);
    return done;
}

bool vcContourHandleList::DeleteHitSpan(vcCadView* view, vCursorHitQuery& query)
{
    vcCadContourHitInfo* hit = HitOnOwner(query);
    // The last remaining span is left alone, since removing it would leave a contour without
    // spans.
    if (!hit || m_contour->GetSpanCount() <= 1)
        return true;
    PushBatch(view, KindDeleteSpan, true);
    PushNodeEditState(view, KindDeleteSpan);
    vcCadContour* made = GetContourObject()->SplitAtSpan(hit->span, true, LayersOf(view));
    // The span is no longer part of the contour, so the hit must not keep pointing at it.
    hit->span = nullptr;
    // Dropping the working copy makes IsStale answer true, which marks these handles as no longer
    // matching the contour.
    m_copy.reset();
    PushCreated(view, made);
    PushBatch(view, KindDeleteSpan, false);
    return true;
}

bool vcContourHandleList::RunSpanCommand(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, int command)
{
    switch (command) {
    case cmdToLine: return ConvertHitSpanToLine(view, query);
    case cmdToArc: return ConvertHitSpanToArc(view, query);
    case cmdToBezier: return ConvertHitSpanToBezier(view, query);
    case cmdInsertNode:
        // Tested before the state is pushed, so a query that misses the owner leaves no undo step.
        if (!HitOnOwner(query))
            return false;
        PushNodeEditState(view, KindInsertNode);
        return SplitAtHit(view, query, false, nullptr);
    case cmdCutAtPoint: return CutAtHit(view, query);
    case cmdDeleteSpan: return DeleteHitSpan(view, query);
    case cmdCloseCurve:
    case cmdCloseLine:
    case cmdCloseMeet:
        if (tool)
            tool->CloseSelection(view, CloseMode(command));
        return true;
    case cmdNodeEditing: vcDrawingShell::Get().PostCommand(vcCadView::cmdToggleNodeEditing); return false;
    default: return false;
    }
}

bool vcContourHandleList::OnSpanContextMenu(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, unsigned,
                                            vcPixel pixel, gePoint2)
{
    vcContextMenuHost* host = vcGetContextMenuHost();
    if (!host || !HitOnOwner(query))
        return false;
    const vcSelectionList* selection =
        view && view->GetViewHost() ? &view->GetViewHost()->GetSelectionList() : nullptr;
    const vcContextMenu menu = BuildSpanMenu(query, selection);
    // The menu opens two pixels right of and below the click: at 100, 50 it appears at 102, 52.
    // The chosen command runs at once with the same query, so the hit must still be valid.
    return RunSpanCommand(tool, query, view, host->TrackMenu(menu, {pixel.x + 2, pixel.y + 2}));
}

bool vcContourHandleList::OnSpanKey(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, int key, int,
                                    unsigned, vcPixel, gePoint2)
{
    if (!HitOnOwner(query))
        return false;
    const bool envelope = IsOnEnvelope();
    bool result = false;
    switch (std::toupper(key)) {
    case 'A': result = RunSpanCommand(tool, query, view, cmdToArc); break;
    case 'B': result = RunSpanCommand(tool, query, view, cmdToBezier); break;
    // Cutting, deleting and setting the start point are refused on an envelope; the conversions
    // and inserting a node stay available.
    case 'C':
        if (envelope)
            return false;
        result = CutAtHit(view, query);
        break;
    case 'D':
        if (envelope)
            return false;
        result = DeleteHitSpan(view, query);
        break;
    case 'I': result = RunSpanCommand(tool, query, view, cmdInsertNode); break;
    case 'L': result = RunSpanCommand(tool, query, view, cmdToLine); break;
    case 'P':
        if (envelope)
            return false;
        PushNodeEditState(view, KindStartPoint);
        // Splits the span at the hit and makes the new node the start point, so no existing node
        // is needed there.
        result = SplitAtHit(view, query, true, nullptr);
        break;
    default: return false;
    }
    // Reached by each key that was acted on, even when its result is false. Unknown keys and those
    // refused on an envelope have returned earlier.
    if (m_owner)
        m_owner->SetState40(false);
    return result;
}

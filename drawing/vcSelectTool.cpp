/*
 * Turns mouse and key events into selecting and transforming the drawing's objects. What lies
 * under a press decides its course: a transform handle, a guide line or a rubber band; moves feed
 * the one in progress and the release finishes it. The selection belongs to the view host, and the
 * tool keeps the drag's state: the handle, its point, the selection's box at the press and the
 * matrix last previewed. HitHandle and DrawHandles each lay the handles out from the selection's
 * bounds, so a change to one layout must be made in both. Moves, turns and scales made here record
 * their undo state before the objects change.
 */
#include "drawing/vcSelectTool.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "components/BramlexModelManager.h"
#include "util/utAppServices.h"
#include "drawing/vcComponentHost.h"
#include "drawing/vcDrawingEdits.h"
#include "drawing/vcGuideHost.h"
#include "drawing/vcToolHost.h"
#include "drawing/vcToolpathPreviewHost.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vcObjectWalk.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcGuideLine.h"
#include "platform/vcKeyState.h"
#include "drawing/vcMarkerColours.h"
#include "drawing/vcSelectionList.h"
#include "drawing/MirrorSelection.h"
#include "util/utMessageBox.h"

IMPLEMENT_DYNAMIC(vcSelectTool, vcCadTool)

namespace {
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t rotateHandleOutline = 0xB40000;  // RGB(0, 0, 180)

bool Near(const gePoint2& p, const gePoint2& q, double tolerance)
{
    // Compares squares, so no root is needed; a point exactly at the tolerance does not count as
    // near.
    return (p - q).LengthSquared() < tolerance * tolerance;
}
}  // namespace

vcSelectTool::vcSelectTool(const std::wstring& name, const vcToolRoles& roles, bool singleObject,
                           bool transformsAllowed)
    : vcCadTool(name, roles), m_singleObject(singleObject), m_transformsAllowed(transformsAllowed)
{
}

vcSelectionList* vcSelectTool::Selection() const
{
    // Null exactly when there is no view host, so code that has tested the host may use the result
    // directly.
    return GetViewHost() ? &GetViewHost()->GetSelectionList() : nullptr;
}

void vcSelectTool::SetHandleMode(bool shown, bool sticky)
{
    // Where transforms are not allowed the handles stay hidden whatever is asked for, and the
    // sticky flag keeps its value.
    if (m_transformsAllowed) {
        m_handlesShown = shown;
        m_sticky = sticky;
    } else {
        m_handlesShown = false;
    }
}

void vcSelectTool::ClearDragState()
{
    // Draw leaves the handles out while a drag handle is set, so a path that ends or gives up a
    // drag has to come through here or they would stay hidden.
    m_dragHandle = handleNone;
    m_dragHandlePoint = gePoint2();
    m_dragMoved = false;
}

void vcSelectTool::HideTransientHandles()
{
    // Sticky handles outlast a click elsewhere; the drag itself is forgotten either way.
    if (!m_sticky)
        m_handlesShown = false;
    ClearDragState();
}

void vcSelectTool::EndOnEscape(int key)
{
    if (vcToolHost* tools = GetToolHost(); key == VK_ESCAPE && tools)
        tools->ActivateSelectTool(true, false);
}

bool vcSelectTool::CanSelect(vcCadObject*)
{
    // Accepts any object. Both SelectAtPoint and SelectInBox ask it before adding one, so this is
    // the one place to restrict what can be picked.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handles

bool vcSelectTool::HandleEnabled(uint32_t bits)
{
    vcSelectionList* selection = Selection();
    if (!m_handlesShown || !m_transformsAllowed || !selection || selection->IsEmpty() || bits == 0)
        return false;
    // What the selection supports is asked again only when its change counter has moved. HitHandle
    // comes here once per candidate on each hovering mouse move, and most of those calls find the
    // bits ready.
    if (selection->GetChangeCounter() != m_flagsCounter) {
        m_flagsCounter = selection->GetChangeCounter();
        m_flagBits = 0;
        for (uint32_t bit : {vcOpMove, vcOpRotate, vcOpOther, vcOpScale, vcOpStretch})
            if (selection->SupportsOperation(bit))
                m_flagBits |= bit;
    }
    // All the bits asked for must be supported: asking for move and rotate together fails on a
    // selection that can only move.
    return (m_flagBits & bits) == bits;
}

int vcSelectTool::HitHandle(vcCadView* view, const gePoint2& p, double t, gePoint2& handlePoint)
{
    vcGuideHost* guides = GetGuideHost();
    vcSelectionList* selection = Selection();
    if (!guides || !view)
        return handleNone;
    // With the handles hidden only guide lines can be hit; with them shown guides are not looked
    // for here.
    if (!m_handlesShown) {
        if (const vcGuideLine* guide = guides->HitTestGuideLine(view, p))
            return guide->GetType() == vcGuideLine::horizontal ? handleHorizontalGuide : handleVerticalGuide;
        return handleNone;
    }
    if (selection->IsEmpty())
        return handleNone;
    const geBox2 box = selection->GetBounds();
    if (box.IsEmpty())
        return handleNone;
    // The offset is given in screen pixels and divided by the scale, so the rotate handles keep
    // their distance on screen at any zoom: 10 pixels at scale 2 are 5 drawing units.
    const double off = handleOffsetPixels / view->GetScale();
    const gePoint2 c = box.GetCentre();
    struct Candidate {
        int kind;
        gePoint2 point;
        uint32_t bit;
    };
    // The order is the priority, as the first candidate within tolerance wins. When a small box
    // brings its handles together, a corner is taken before the centre, the centre before an edge
    // and an edge before a rotate handle.
    const Candidate candidates[] = {
        {handleCornerMinMin, {box.minX, box.minY}, vcOpScale},
        {handleCornerMaxMin, {box.maxX, box.minY}, vcOpScale},
        {handleCornerMaxMax, {box.maxX, box.maxY}, vcOpScale},
        {handleCornerMinMax, {box.minX, box.maxY}, vcOpScale},
        {handleCentre, c, vcOpMove},
        {handleBottom, {c.x, box.minY}, vcOpStretch},
        {handleTop, {c.x, box.maxY}, vcOpStretch},
        {handleLeft, {box.minX, c.y}, vcOpStretch},
        {handleRight, {box.maxX, c.y}, vcOpStretch},
        {handleRotateMinMin, {box.minX - off, box.minY - off}, vcOpRotate},
        {handleRotateMaxMax, {box.maxX + off, box.maxY + off}, vcOpRotate},
        {handleRotateMaxMin, {box.maxX + off, box.minY - off}, vcOpRotate},
        {handleRotateMinMax, {box.minX - off, box.maxY + off}, vcOpRotate},
    };
    for (const Candidate& candidate : candidates) {
        if (HandleEnabled(candidate.bit) && Near(p, candidate.point, t)) {
            handlePoint = candidate.point;
            return candidate.kind;
        }
    }
    // The objects themselves come last, so a handle lying over a contour is still reachable. The
    // point hit on the object becomes the drag's handle point, and the move is measured from
    // there.
    if (HandleEnabled(vcOpMove)) {
        vCursorHitQuery query(view, p, t, vCursorHitQuery::anyPoint);
        if (selection->HitTest(query) && query.GetResult()) {
            handlePoint = query.GetResult()->hitPoint;
            return handleObject;
        }
    }
    return handleNone;
}

void vcSelectTool::SetHandleCursor(vcCadView*, int kind)
{
    switch (kind) {
    case handleObject:
    case handleCentre: m_cursor = cursorSizeAll; break;
    case handleCornerMinMin:
    case handleCornerMaxMax: m_cursor = cursorSizeNESW; break;
    case handleCornerMaxMin:
    case handleCornerMinMax: m_cursor = cursorSizeNWSE; break;
    case handleLeft:
    case handleRight:
    case handleVerticalGuide: m_cursor = cursorSizeWE; break;
    case handleTop:
    case handleBottom:
    case handleHorizontalGuide: m_cursor = cursorSizeNS; break;
    case handleRotateMinMin:
    case handleRotateMaxMin:
    case handleRotateMaxMax:
    case handleRotateMinMax: m_cursor = cursorRotate; break;
    // Over nothing, the cursor still tells whether the handles are showing.
    default: m_cursor = m_handlesShown ? cursorTransform : cursorArrow; break;
    }
}

void vcSelectTool::DrawHandles(vcCadView* view)
{
    vcSelectionList* selection = Selection();
    if (!view || !selection)
        return;
    const geBox2 box = selection->GetBounds();
    if (box.IsEmpty())
        return;
    const gePoint2 c = box.GetCentre();
    auto square = [&](const gePoint2& p) { view->DrawMarkerSquare(p, 3, vcMarkerBlack, false, true, white); };
    if (HandleEnabled(vcOpScale))
        for (const gePoint2& p : {box.Min(), gePoint2(box.maxX, box.minY), box.Max(), gePoint2(box.minX, box.maxY)})
            square(p);
    if (HandleEnabled(vcOpStretch))
        for (const gePoint2& p : {gePoint2(c.x, box.minY), gePoint2(c.x, box.maxY), gePoint2(box.minX, c.y),
                                  gePoint2(box.maxX, c.y)})
            square(p);
    if (HandleEnabled(vcOpMove))
        square(c);
    // These handles lie outside the box by the same pixel offset HitHandle uses, so they do not
    // cover the scale handles at the corners.
    if (HandleEnabled(vcOpRotate)) {
        const double off = handleOffsetPixels / view->GetScale();
        for (const gePoint2& p : {gePoint2(box.minX - off, box.minY - off), gePoint2(box.maxX + off, box.minY - off),
                                  gePoint2(box.maxX + off, box.maxY + off), gePoint2(box.minX - off, box.maxY + off)})
            view->DrawMarkerSquare(p, 2, rotateHandleOutline, false, true, vcMarkerBlack);
    }
}

// ---------------------------------------------------------------------------------------------
// Transforms of a handle drag

gePoint2 vcSelectTool::HandleAnchor(int kind, const geBox2& box)
{
    // The point that stays still while a handle is dragged: the opposite corner for a corner, the
    // middle of the opposite edge for an edge. Dragging the left edge holds the middle of the
    // right one.
    const gePoint2 c = box.GetCentre();
    switch (kind) {
    case handleCornerMinMin: return {box.maxX, box.maxY};
    case handleCornerMaxMin: return {box.minX, box.maxY};
    case handleCornerMaxMax: return {box.minX, box.minY};
    case handleCornerMinMax: return {box.maxX, box.minY};
    case handleLeft: return {box.maxX, c.y};
    case handleRight: return {box.minX, c.y};
    case handleTop: return {c.x, box.minY};
    case handleBottom: return {c.x, box.maxY};
    default: return c;
    }
}

// Moves the cursor point c so that the box scaled from e keeps its proportions; h is where the
// handle was at the press. One of the cursor's two distances is kept and the other derived from
// it, while the signs follow the cursor, so dragging past e still mirrors the box.
gePoint2 vcSelectTool::KeepAspectPoint(int, const gePoint2& h, const gePoint2& c, const gePoint2& e)
{
    const double hx = h.x - e.x;
    const double hy = h.y - e.y;
    const double aspect = (hx == 0.0 || hy == 0.0) ? 1.0 : std::fabs(hx / hy);
    double dx = c.x - e.x;
    double dy = c.y - e.y;
    // A distance of exactly zero would give a scale factor of zero and flatten the objects beyond
    // recovery, so a tiny one takes its place.
    if (dx == 0.0)
        dx = 0.001;
    if (dy == 0.0)
        dy = 0.001;
    double ax = std::fabs(dx);
    double ay = std::fabs(dy);
    if (hx != 0.0 && hy != 0.0) {
        // The shorter distance decides. With h - e = (4, 2) the aspect is 2: a cursor at (3, 5)
        // from e gives (3, 1.5), and one at (6, 5) gives (10, 5).
        if (ax < ay)
            ay = ax / aspect;
        else
            ax = ay * aspect;
    }
    return {e.x + std::copysign(ax, dx), e.y + std::copysign(ay, dy)};
}

// Looks for a snap for a selection being moved: first for the cursor, then for the centre and
// corners of the box as moved so far. The first snap found wins; offset gets the extra shift that
// lands that point on its target and is left untouched when there is none. The tool's cursor is
// set in either case.
bool vcSelectTool::SnapMovedSelection(vcCadView* view, const gePoint2& c, const gePoint2& h, const geBox2& box,
                                      gePoint2& offset)
{
    gePoint2 snapped;
    int cursor = 0;
    if (Snap(view, c, snapped, cursor, gePoint2())) {
        offset = snapped - c;
        m_cursor = cursor;
        return true;
    }
    if (!box.IsEmpty() && !h.IsUnset()) {
        const gePoint2 v = c - h;
        for (const gePoint2& corner : {box.GetCentre(), box.Min(), gePoint2(box.minX, box.maxY), box.Max(),
                                       gePoint2(box.maxX, box.minY)}) {
            // With the handle point at (0, 0), the cursor at (10, 0) and a corner at (-5, -5), the
            // corner is tried at (5, -5). If that snaps to (6, -5), the offset is (1, 0) and the
            // whole move becomes (11, 0).
            const gePoint2 candidate = corner + v;
            if (Snap(view, candidate, snapped, cursor, gePoint2())) {
                offset = snapped - candidate;
                m_cursor = cursor;
                return true;
            }
        }
    }
    m_cursor = cursorTransform;
    return false;
}

geMatrix3 vcSelectTool::ComputeHandleTransform(vcCadView* view, int kind, const gePoint2& c, const gePoint2& h,
                                               const geBox2& box, bool modifierA, bool modifierB)
{
    // OnMouseMove passes Shift as modifierA and Alt as modifierB. Shift keeps a move to one axis,
    // turns in steps of 15 degrees and scales about the centre; Alt turns about the opposite
    // corner and lets a corner scale freely. Each branch also sets m_undoKind, which
    // FinishHandleDrag uses for the undo state.
    if (kind == handleObject || kind == handleCentre) {
        gePoint2 q = c;
        gePoint2 offset;
        const bool snapped = IsSnappingEnabled() && SnapMovedSelection(view, c, h, box, offset);
        if (snapped)
            q = c + offset;
        gePoint2 v = q - h;
        // A snap takes precedence over the axis lock, which would pull the selection off the point
        // it snapped to. Otherwise the larger part of the move is kept: (3, -7) becomes (0, -7),
        // and equal parts keep y.
        if (!snapped && modifierA) {
            if (std::fabs(v.x) <= std::fabs(v.y))
                v.x = 0.0;
            else
                v.y = 0.0;
        }
        m_undoKind = KindMove;
        return geMatrix3::Translation(v);
    }
    // The range tests here and for the corners need the four kinds of each group to be numbered in
    // a row, from MinMin to MinMax.
    if (kind >= handleRotateMinMin && kind <= handleRotateMinMax) {
        gePoint2 centre = box.GetCentre();
        if (modifierB) {
            switch (kind) {
            case handleRotateMinMin: centre = box.Max(); break;
            case handleRotateMaxMin: centre = {box.minX, box.maxY}; break;
            case handleRotateMaxMax: centre = box.Min(); break;
            default: centre = {box.maxX, box.minY}; break;
            }
        }
        const gePoint2 a = h - centre;
        const gePoint2 b = c - centre;
        // The signed angle from the handle to the cursor, from their cross and dot products; atan2
        // keeps the right quadrant and accepts a zero dot product. From (1, 0) to (0, -1) gives
        // -90, which becomes 270 below.
        double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 180.0 / std::numbers::pi;
        if (angle < 0.0)
            angle += 360.0;
        if (modifierA) {
            // Rounds to the nearest step, with an exact half going down: 22.5 gives 15 and 22.6
            // gives 30. An angle of 359 gives 360, a full turn.
            double n = std::floor(angle / 15.0);
            if (angle - 15.0 * n > 7.5)
                n += 1.0;
            angle = 15.0 * n;
        }
        m_undoKind = KindRotate;
        return geMatrix3::Rotation(centre, angle);
    }
    const gePoint2 e = modifierA ? box.GetCentre() : HandleAnchor(kind, box);
    gePoint2 target = c;
    if (!modifierB && kind >= handleCornerMinMin && kind <= handleCornerMinMax)
        target = KeepAspectPoint(kind, h, c, e);
    // An edge handle is level with the fixed point along one axis, so that axis keeps factor 1
    // instead of dividing by zero. For a box from 0 to 10 with its right edge dragged to 15, the
    // factor is 1.5 from the left edge, or (15 - 5) / (10 - 5) = 2 about the centre.
    const double sx = (h.x - e.x) == 0.0 ? 1.0 : (target.x - e.x) / (h.x - e.x);
    const double sy = (h.y - e.y) == 0.0 ? 1.0 : (target.y - e.y) / (h.y - e.y);
    m_undoKind = KindScale;
    return geMatrix3::ScalingAbout(e, {sx, sy});
}

void vcSelectTool::DrawDragPreview(vcCadView* view, const geMatrix3& m)
{
    // Drawing again with the same matrix takes the preview away, so the matrix last shown has to
    // be kept in m_dragMatrix until then.
    if (vcSelectionList* selection = Selection())
        for (vcCadObject* object : selection->ToVector())
            object->DrawTransformed(view, m, previewColour);
}

// ---------------------------------------------------------------------------------------------
// Selecting

bool vcSelectTool::SelectAtPoint(vcCadView* view, bool add, const gePoint2& p, double tolerance,
                                 bool& clickedSelected)
{
    // True means that an object was hit, even one CanSelect refuses; OnLButtonUp takes false as a
    // click on empty ground. A plain click on an object already selected changes nothing and is
    // reported through clickedSelected, while with add the same click removes it.
    vcCadLayerManager* layers = GetLayerManager();
    vcSelectionList* selection = Selection();
    if (!layers || !selection)
        return false;
    vCursorHitQuery query(view, p, tolerance, vCursorHitQuery::nodes | vCursorHitQuery::anyPoint);
    if (!layers->HitTest(query) || !query.GetResult() || !query.GetResult()->object)
        return false;
    vcCadObject* object = query.GetResult()->object;
    if (CanSelect(object) && object->IsSelected()) {
        if (add)
            selection->Remove(object, false);
        else
            clickedSelected = true;
    } else {
        // A plain click on an object that cannot be selected still clears the selection.
        if (!add)
            selection->Clear();
        if (CanSelect(object))
            selection->Add(object, true, false);
    }
    return true;
}

bool vcSelectTool::SelectInBox(bool add, const geBox2& box, bool crossing, vcCadView* view)
{
    vcCadLayerManager* layers = GetLayerManager();
    vcSelectionList* selection = Selection();
    if (!layers || !selection)
        return false;
    bool changed = false;
    // Clearing counts as a change, so a box over empty ground still reports one when something was
    // selected.
    if (!add && !selection->IsEmpty()) {
        selection->Clear();
        changed = true;
    }
    const int sheet = layers->GetCurrentSheet();
    for (vcCadLayer* layer : layers->GetLayers()) {
        if (!layer->IsVisible() || layer->IsLocked() || layer->IsSystemLayer())
            continue;
        const std::vector<vcCadObject*> objects = layer->GetObjects().ToVector();
        // A return inside the function passes over one object only; the walk goes on with the
        // next.
        vcForEachObjectAhead(objects.begin(), objects.end(), [&](vcCadObject* object) {
            if (object->IsKindOf(RUNTIME_CLASS(vcCadToolpathPreview)) || object->GetSheetIndex() != sheet ||
                !CanSelect(object) || !object->IsInBox(box, crossing, view))
                return;
            // With add the box toggles: selected objects inside it leave the selection and the
            // others join it.
            if (!object->IsSelected()) {
                selection->Add(object, true, true);
                changed = true;
            } else if (add) {
                selection->Remove(object, true);
                changed = true;
            }
        });
    }
    // One notice from here covers the whole box; if nothing was cleared, added or removed, none is
    // sent.
    if (changed)
        selection->NotifyChanged();
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Events

bool vcSelectTool::Activate(vcCadView* view)
{
    if (view)
        view->ResetHighlight();
    m_cursor = m_handlesShown ? cursorTransform : cursorArrow;
    return true;
}

void vcSelectTool::Deactivate(vcCadView* view)
{
    vcCadTool::Deactivate(view);
    // The handles were painted by this tool's Draw, so the view is repainted to be rid of them.
    if (vcViewHost* doc = GetViewHost(); m_handlesShown && doc)
        doc->RedrawView(true);
}

void vcSelectTool::Draw(vcCadView* view, bool before)
{
    // The box and the drag preview live in the view's feedback overlay, which a repaint keeps.
    if (before)
        return;
    vcSelectionList* selection = Selection();
    if (!selection)
        return;
    // The selection can be emptied from outside the tool, so handles that are not sticky are put
    // away here, at the next paint.
    if (selection->IsEmpty()) {
        if (!m_sticky)
            m_handlesShown = false;
        m_dragMoved = false;
    } else if (m_handlesShown && m_dragHandle == handleNone) {
        DrawHandles(view);
    }
}

void vcSelectTool::OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (IsAppWorking())
        return;
    // Cleared on every press, so that a release cannot take an earlier press on a guide for this
    // one.
    m_guidePressed = false;
    CaptureMouse(view);
    m_pressPixel = pixel;
    m_bandStarted = false;
    vcViewHost* doc = GetViewHost();
    if (!doc || !view)
        return;
    vcSelectionList* selection = Selection();
    // The pick tolerance is in pixels; dividing by the scale keeps it equally wide on screen at
    // any zoom.
    const double t = view->pickTolerance / view->GetScale();
    gePoint2 handlePoint;
    const int kind = HitHandle(view, point, t, handlePoint);
    if (m_handlesShown && kind != handleNone && kind < handleVerticalGuide && !selection->IsEmpty()) {
        m_dragHandle = kind;
        m_dragHandlePoint = handlePoint;
        // The transform is worked out from the box as it was at the press, since the objects are
        // not altered until the release.
        m_dragStartBox = selection->GetBounds();
        m_dragMoved = false;
        // The repaint takes the handles off the screen for the drag. A press on an object itself
        // skips it, as it may turn out to be a click.
        if (kind != handleObject)
            doc->RedrawView(true);
        return;
    }
    if (!m_handlesShown || selection->IsEmpty()) {
        HideTransientHandles();
    } else if (flags & MK_SHIFT) {
        // Shift on an object means adding to the selection or removing from it, so the handles
        // stay; Shift on empty ground puts them away like any other press.
        vCursorHitQuery query(view, point, t, vCursorHitQuery::anyPoint);
        if (!doc->GetLayers().HitTest(query))
            HideTransientHandles();
    } else {
        HideTransientHandles();
    }
    if (vcGuideLine* guide = GetGuideHost()->HitTestGuideLine(view, point)) {
        // A guide moves only with the handles hidden, and sticky handles are still shown at this
        // point. A locked guide, or one met while they show, lets the press go on to the band
        // below.
        if (!m_handlesShown && !guide->IsLocked()) {
            m_guideDragger.BeginMove(guide, point, pixel, view);
            m_guidePressed = true;
            return;
        }
        SetHandleCursor(view, handleNone);
    }
    // A tool that picks single objects has no band, and its release is then always treated as a
    // click.
    if (m_bandEnabled && !m_singleObject) {
        m_band.Begin(pixel, point);
        m_bandStarted = true;
    }
}

void vcSelectTool::BeginGuideDrag(vcCadView* view, vcPixel pixel, const gePoint2& point, bool vertical)
{
    // A second guide must not start while one is still being dragged, or the first would never be
    // ended or cancelled.
    if (m_guideDragger.IsBusy())
        return;
    m_guideDragger.BeginNew(point, pixel, view, vertical);
    CaptureMouse(view);
}

void vcSelectTool::OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        // Cut short: nothing is placed, and a guide being moved goes back where it was.
        m_guideDragger.Cancel(view);
        ReleaseMouse();
        return;
    }
    vcCadTool::OnCaptureLost(view, pixel, point);
}

void vcSelectTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        // The button found up means that the release was not seen here, so the drag is cancelled
        // rather than left following a free mouse.
        if (flags & MK_LBUTTON) {
            m_guideDragger.Move(point, pixel, view);
        } else {
            m_guideDragger.Cancel(view);
            ReleaseMouse();
        }
        return;
    }
    vcCadTool::OnMouseMove(view, flags, pixel, point);
    if (!GetViewHost() || !view)
        return;
    // No press is in progress, so the move only picks the cursor for what lies beneath it.
    if (!IsMouseCaptured()) {
        gePoint2 handlePoint;
        SetHandleCursor(view, HitHandle(view, point, view->pickTolerance / view->GetScale(), handlePoint));
        return;
    }
    if (m_dragHandle != handleNone) {
        if (m_dragMoved) {
            DrawDragPreview(view, m_dragMatrix);  // the previous preview goes
        } else {
            // The first move of the drag: the objects are told before the first preview, and
            // FinishHandleDrag gives each its EndDrag. A press that never moves does neither.
            for (vcCadObject* object : Selection()->ToVector())
                object->BeginDrag(view);
        }
        // Worked out afresh from the press point on every move, not added to the last matrix, so
        // rounding does not build up and a modifier pressed or let go midway takes effect at once.
        m_dragMatrix = ComputeHandleTransform(view, m_dragHandle, point, m_dragHandlePoint, m_dragStartBox,
                                              (flags & MK_SHIFT) != 0, vcIsKeyDown(VK_MENU));
        DrawDragPreview(view, m_dragMatrix);
        m_dragMoved = true;
    } else if (m_bandStarted) {
        m_band.Update(view, pixel, point, false, false, true);
    }
}

void vcSelectTool::FinishHandleDrag(vcCadView* view, vcPixel pixel)
{
    vcUndoHost* undo = GetUndoHost();
    vcDrawingEdits* edits = GetEdits();
    // Every component dragged rebuilds the composite once, when the drag is done.
    cmModelUpdateHold hold(GetComponentHost()->GetModelManager());
    vcSelectionList* selection = Selection();
    // Takes the last preview away. It has to come before the transform, because the preview is
    // drawn from the objects and would no longer match once they had moved.
    DrawDragPreview(view, m_dragMatrix);
    for (vcCadObject* object : selection->ToVector())
        object->EndDrag(view);
    // A copy needs Ctrl and more than 2 pixels of travel along either axis: released 2 pixels away
    // the objects just move, at 3 they are copied.
    const bool nearPress = std::abs(pixel.x - m_pressPixel.x) <= 2 && std::abs(pixel.y - m_pressPixel.y) <= 2;
    if (!vcIsKeyDown(VK_CONTROL) || nearPress) {
        undo->AddUndoState(std::make_unique<umVectorTransformState>(m_undoKind, selection, m_dragMatrix));
        selection->TransformAll(m_dragMatrix);
        return;
    }
    // A moved copy. It goes through the clipboard's format in memory: the desktop's clipboard keeps
    // whatever the user put there.
    undo->AddUndoState(std::make_unique<umBatchUndoRedoState>(m_undoKind, true));
    // The batch state before this and the one after it bracket the paste and the transform, so the
    // copy belongs to one undo batch.
    std::vector<uint8_t> block;
    if (edits->CopySelectionToBlock(block) && edits->PasteBlock(block, true, true)) {
        undo->AddUndoState(std::make_unique<umVectorTransformState>(m_undoKind, selection, m_dragMatrix));
        selection->TransformAll(m_dragMatrix);
    }
    // Added whether or not the copy and paste succeeded; without it the batch opened above would
    // stay open.
    undo->AddUndoState(std::make_unique<umBatchUndoRedoState>(m_undoKind, false));
}

void vcSelectTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    if (m_guideDragger.IsBusy()) {
        // A press on a guide that did not move it across is a click like any other.
        const bool click = m_guidePressed && !m_guideDragger.HasMoved(pixel);
        m_guidePressed = false;
        m_guideDragger.End(point, pixel, view);
        // A real guide drag ends here. A mere click on a guide goes on to select whatever lies
        // under it, provided the mouse is still captured.
        if (!click || !IsMouseCaptured()) {
            ReleaseMouse();
            return;
        }
    }
    if (!IsMouseCaptured())
        return;
    // The band comes off the overlay before anything is redrawn; its points stay, so GetBox and
    // IsCrossing still answer below.
    if (m_bandStarted)
        m_band.Erase(view, true);
    ReleaseMouse();
    vcViewHost* doc = GetViewHost();
    if (!doc || !view || vcDrawingShell::Get().IsJobSetupOpen()) {
        // The gesture is dropped without touching the objects, and the preview is drawn once more
        // to remove it.
        if (m_dragMoved && view)
            DrawDragPreview(view, m_dragMatrix);
        ClearDragState();
        m_bandStarted = false;
        return;
    }
    vcSelectionList* selection = Selection();
    if (m_dragHandle != handleNone) {
        // A press on a selected object released without any move is a click, and puts away handles
        // that are not sticky.
        if (m_dragMoved)
            FinishHandleDrag(view, pixel);
        else if (m_dragHandle == handleObject && m_handlesShown)
            HideTransientHandles();
        ClearDragState();
        doc->RedrawView(true);
        vcDrawingShell::Get().UpdateSelectionStatus();
        return;
    }

    const double t = view->pickTolerance / view->GetScale();
    geBox2 box;
    // A box no larger than the pick tolerance in both directions is a shaky click, not a band:
    // with t at 2 units, a box of 1.5 by 1 selects at the point.
    const bool useBox = m_bandStarted && m_band.GetBox(box) && box.GetMaxDimension() > t;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool add = shift && !m_singleObject;
    const bool wasEmpty = selection->IsEmpty();
    bool changed = false;
    bool clickedSelected = false;
    if (useBox) {
        changed = SelectInBox(add, box, m_band.IsCrossing(), view);
    } else if (!m_clickNeedsShift || shift) {
        if (SelectAtPoint(view, add, point, t, clickedSelected)) {
            changed = !clickedSelected;
        } else if (!selection->IsEmpty()) {
            // Where the tool is set to keep its selection, or Shift is held, a click on nothing
            // changes nothing, so a Shift click that misses does not lose what was gathered.
            if (!m_clearOnEmptyClick || shift) {
                m_bandStarted = false;
                return;
            }
            selection->Clear();
            changed = true;
        }
    }
    m_bandStarted = false;
    if (selection->IsEmpty()) {
        const bool shown = m_handlesShown;
        HideTransientHandles();
        if (shown)
            doc->RedrawView(true);
    } else if (clickedSelected) {
        // Clicking a selected object again switches the handles on, and the next such click
        // switches them off unless they are sticky. The selection is the same, so this branch
        // redraws for itself and returns.
        if (m_handlesShown)
            HideTransientHandles();
        else if (m_transformsAllowed)
            SetHandleMode(true, m_sticky);
        doc->RedrawView(true);
        vcDrawingShell::Get().UpdateSelectionStatus();
        return;
    }
    // Redrawn also when a selection existed before and did not change; only a click that began
    // with nothing selected and picked nothing is skipped.
    if (changed || !wasEmpty) {
        doc->RedrawView(true);
        vcDrawingShell::Get().UpdateSelectionStatus();
    }
}

void vcSelectTool::RotateSelection(vcCadView*, double degrees)
{
    vcViewHost* doc = GetViewHost();
    if (degrees == 0.0 || !doc)
        return;
    // Objects that cannot be turned leave the selection first, with a message, and the rest are
    // still turned; if none remain, nothing is recorded.
    if (doc->DeselectUnsupported(vcOpRotate) > 0) {
        utMessageBoxId(IdsCannotRotate, MB_USERICON);
        doc->RedrawView(true);
    }
    vcSelectionList* selection = Selection();
    if (selection->IsEmpty())
        return;
    const geMatrix3 m = geMatrix3::Rotation(selection->GetBounds().GetCentre(), degrees);
    // Added before the transform, as in the other edits here; the state is given the same matrix
    // that is then applied.
    GetUndoHost()->AddUndoState(std::make_unique<umVectorTransformState>(KindRotate, selection, m));
    selection->TransformAll(m);
    doc->RedrawView(true);
    vcDrawingShell::Get().UpdateSelectionStatus();
}

bool vcSelectTool::GroupSelection(vcCadView* view)
{
    return GetEdits() && GetEdits()->Group(view);
}

bool vcSelectTool::UngroupSelection(vcCadView* view, bool allLevels, bool useOwnLayers)
{
    return GetEdits() && GetEdits()->Ungroup(view, allLevels, useOwnLayers);
}

bool vcSelectTool::JoinSelection(vcCadView* view, int joinMode)
{
    vcDrawingEdits* edits = GetEdits();
    const vcSelectionList* selection = Selection();
    if (!edits || !view)
        return false;
    // Only two open contours, or a single one, can be joined; any other selection is refused
    // before the edits are asked.
    if (!SelectionIsTwoOpenContours(selection) && !SelectionIsSingleOpenContour(selection))
        return false;
    return edits->JoinOpenVectors(joinMode);
}

bool vcSelectTool::CloseSelection(vcCadView* view, int joinMode)
{
    vcDrawingEdits* edits = GetEdits();
    if (!edits || !view || !SelectionIsSingleOpenContour(Selection()))
        return false;
    return edits->CloseOpenVector(joinMode);
}

bool vcSelectTool::SelectionHasText(vcCadView*, bool all, bool* multiLine) const
{
    // Set first, so a caller gets a definite answer even when there are no edits to ask.
    if (multiLine)
        *multiLine = false;
    // Text blocks belong to the text side, which the document knows.
    const vcDrawingEdits* edits = GetEdits();
    return edits && edits->SelectionHasText(all, multiLine);
}

void vcSelectTool::OnKeyDown(vcCadView* view, int key, int, unsigned keyFlags, vcPixel, gePoint2)
{
    // The flips take the modifiers the key came with: by the time a busy window handles it, a quick
    // Ctrl+H may be released, and the keyboard's state now would make it a plain flip.
    const bool shift = (keyFlags & MK_SHIFT) != 0, control = (keyFlags & MK_CONTROL) != 0;
    vcViewHost* doc = GetViewHost();
    if (!doc)
        return;
    vcSelectionList* selection = Selection();
    switch (key) {
    case VK_ESCAPE:
        if (!selection->IsEmpty()) {
            selection->Clear();
            doc->RedrawView(true);
        }
        // Escape puts away even sticky handles, which HideTransientHandles would leave showing.
        m_sticky = false;
        m_handlesShown = false;
        ClearDragState();
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // The flag shuts out a second nudge arriving while the first is still being carried out,
        // so two cannot interleave their undo states and transforms.
        if (selection->IsEmpty() || !m_transformsAllowed || m_nudging || !view)
            break;
        m_nudging = true;
        // The step is worked out by NudgeVector from the arrow, the view and the state of Shift
        // and Ctrl at this moment.
        const gePoint2 v = NudgeVector(key, view, vcIsKeyDown(VK_SHIFT), vcIsKeyDown(VK_CONTROL));
        const geMatrix3 m = geMatrix3::Translation(v);
        GetUndoHost()->AddUndoState(std::make_unique<umVectorTransformState>(KindNudge, selection, m));
        selection->TransformAll(m);
        doc->RedrawView(true);
        m_nudging = false;
        break;
    }
    case VK_DELETE: GetEdits()->OnEditDelete(); break;
    case '0': RotateSelection(view, -45.0); break;
    case '9': RotateSelection(view, 45.0); break;
    case 'G':
    case 'g': GroupSelection(view); break;
    case 'U':
    case 'u': UngroupSelection(view, vcIsKeyDown(VK_SHIFT), !vcIsKeyDown(VK_CONTROL)); break;
    // Flips about the selection's centre lines (Shift: the material's), with Ctrl a flipped copy.
    // Ctrl+V is the menus' Paste: the vertically flipped copies are Ctrl+B, the key beside V.
    case 'H':
    case 'h': MirrorSelection(4, selection, control, shift); break;
    case 'V':
    case 'v':
        if (!control)
            MirrorSelection(5, selection, false, shift);
        break;
    case 'B':
    case 'b':
        if (control)
            MirrorSelection(5, selection, true, shift);
        break;
    default: break;
    }
}

void vcSelectTool::OnLButtonDblClk(vcCadView* view, unsigned, vcPixel, gePoint2 point)
{
    vcViewHost* drawing = GetViewHost();
    if (!drawing || !view)
        return;
    vCursorHitQuery query(view, point, view->pickTolerance / view->GetScale(), 18);
    vcCadLayerManager& layers = drawing->GetLayers();
    // A toolpath preview opens its toolpath for editing, and another object shows its properties
    // only with Ctrl. Either way a hit ends here, so a double click on an object never changes the
    // sheet.
    if (layers.HitTest(query) && query.GetResult() && query.GetResult()->object) {
        vcCadObject* object = query.GetResult()->object;
        if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(object)) {
            if (vcToolpathPreviewHost* previews = GetPreviewHost())
                previews->EditToolpathOfPreview(preview->GetToolpathId());
        } else if (vcIsKeyDown(VK_CONTROL)) {
            object->ShowProperties(*drawing);
        }
        return;
    }
    if (layers.GetSheetCount() > 1) {
        // A negative answer means no sheet to switch to. The view is redrawn only if the sheet
        // differs from the current one and the change is accepted.
        const int sheet = layers.SheetAtPoint(point, true);
        if (sheet >= 0 && sheet != layers.GetCurrentSheet() && layers.SetCurrentSheet(sheet))
            drawing->RedrawView(true);
    }
}

// Building the contour handles, applying them to the contours, the smooth marks, drawing, and the
// node and span operations.
#include "drawing/vcContourHandleList.h"

#include <iterator>
#include <stdexcept>
#include <utility>

#include "drawing/umModelEnvelopeEditState.h"
#include "drawing/umVectorModifyState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcMarkerColours.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdLineSpan.h"
#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcContourHandleList, vcHandleList)

namespace {
constexpr uint32_t handleStartFill = 0x0000DC00;  // RGB(0, 220, 0)
// Shorter moves count as none. The tests compare squared lengths, so this value is squared there
// too.
constexpr double movedDistance = 1e-8;

// Null gives null, so callers can pass the missing neighbour at the end of an open contour without
// a test of their own.
vdBezierSpan* AsBezier(vdSpan* span)
{
    return span && span->IsBezier() ? dynamic_cast<vdBezierSpan*>(span) : nullptr;
}

vdArcSpan* AsArc(vdSpan* span)
{
    return span && span->IsArc() ? dynamic_cast<vdArcSpan*>(span) : nullptr;
}

bool IsPlainLine(const vdSpan* span)
{
    return span && span->GetKind() == vdKindLine;
}
}  // namespace

// The caller owns the new state. It has to be made before the object changes, because it is built
// from the object as it stands.
umUndoRedoState* MakeNodeEditUndoState(int kind, const vcCadObject* object)
{
    if (!object)
        return nullptr;
    // A component envelope keeps only its envelope: the component bends back to it.
    if (auto* envelope = dynamic_cast<const vcComponentEnvelopeDistorter*>(object))
        return new umModelEnvelopeEditState(kind, envelope);
    return new umVectorModifyState(kind, object);
}

vcContourHandleList::vcContourHandleList(vcCadContour* owner, vdContour* contour)
    : vcHandleList(owner), m_contour(contour)
{
    // The handles are elements of m_store, not separate allocations, so the base list must not
    // delete them.
    m_ownsHandles = false;
    BuildHandles();
}

template <typename... Args>
void vcContourHandleList::Make(Args&&... args)
{
    // Room for every handle was reserved, so the handles never move; one more would move them.
    if (m_store.size() == m_store.capacity())
        throw std::logic_error("vcContourHandleList - more handles than reserved");
    m_store.emplace_back(std::forward<Args>(args)...);
    AddHandle(&m_store.back());
}

vcContourHandleList::~vcContourHandleList() = default;

// The constructor accepts only a vcCadContour as owner, so the cast back needs no check.
vcCadContour* vcContourHandleList::GetContourObject() const
{
    return static_cast<vcCadContour*>(m_owner);
}

bool vcContourHandleList::IsClosed() const
{
    return m_contour && m_contour->IsClosed();
}

bool vcContourHandleList::IsOnEnvelope() const
{
    return vcIsOfClassNamed(m_owner, envelopeClass);
}

vcContourHandle* vcContourHandleList::ContourHandleAt(int index) const
{
    return static_cast<vcContourHandle*>(HandleAt(index));
}

// ---------------------------------------------------------------------------------------------
// Building and applying

bool vcContourHandleList::BuildHandles()
{
    // Starts afresh from the object's contour: a new working copy, new handles in contour order
    // and new smooth marks. It is needed after any operation that adds, removes or replaces spans,
    // since the handles hold positions in the span lists. Without a contour the list ends up empty
    // and the answer is false.
    m_copy.reset();
    DeleteHandles(true);
    // The old block is kept, not freed, because callers may still hold a pointer to one of its
    // handles, as SmoothNode does when it rebuilds in the middle of its work. Moving the vector
    // leaves its elements where they are.
    if (!m_store.empty())
        m_oldStores.push_back(std::move(m_store));
    m_store = {};
    if (!m_contour)
        return false;
    m_copy.reset(m_contour->Clone());
    if (!m_copy)
        return false;
    const bool closed = m_contour->IsClosed();
    // The count must match what the loop below makes, or Make throws. An open contour of a line
    // and a Bézier span needs 1 + 1 + 3 = 5 handles: first node, node, two control points and end
    // node. Closed, it needs 4, as its end is its first node.
    size_t count = closed ? 0 : 1;
    for (vdSpan* span : m_contour->GetSpans())
        count += AsArc(span) ? 2 : AsBezier(span) ? 3 : 1;
    m_store.reserve(count);
    ReserveHandles(count);
    // The contour and its clone are walked in step, so that each handle knows the same span in
    // both.
    vdSpanPos pos = m_contour->GetHeadPosition();
    vdSpanPos copyPos = m_copy->GetHeadPosition();
    vdSpanPos last = m_contour->EndPosition();
    vdSpanPos lastCopy = m_copy->EndPosition();
    int index = 0;
    for (; pos != m_contour->EndPosition() && copyPos != m_copy->EndPosition(); ++pos, ++copyPos, ++index) {
        vdSpan* span = *pos;
        Make(span->GetStartXY(), index, index == 0 ? vcContourHandle::firstNode : vcContourHandle::node, pos,
             copyPos);
        if (vdArcSpan* arc = AsArc(span)) {
            Make(arc->GetMidArcPoint(), index, vcContourHandle::arcMidpoint, pos, copyPos);
        } else if (auto* bezier = AsBezier(span)) {
            Make(bezier->GetControlPoint(0), index, vcContourHandle::firstControl, pos, copyPos);
            Make(bezier->GetControlPoint(1), index, vcContourHandle::secondControl, pos, copyPos);
        }
        last = pos;
        lastCopy = copyPos;
    }
    // The end node belongs to the last span and shares its index, so an index alone does not tell
    // it from that span's start node.
    if (!closed && last != m_contour->EndPosition())
        Make((*last)->GetEndXY(), index - 1, vcContourHandle::endNode, last, lastCopy);
    ComputeSmoothFlags();
    return true;
}

// Writes the moved handles into the object's contour or the working copy; the target must be one
// of these two, as the handles hold span positions for no other. Start positions stay as they are,
// apart from arc middles on the object, so the same move can be applied to one contour and then to
// the other.
bool vcContourHandleList::ApplyToContour(vdContour* target)
{
    if (!target || !m_contour)
        return false;
    const bool onObject = target == m_contour;
    const bool closed = m_contour->IsClosed();
    int refitArcs = -1;  // asked only when an arc's middle moved
    for (vcHandle* plain : GetHandles()) {
        auto* h = static_cast<vcContourHandle*>(plain);
        if ((h->position - h->startPosition).LengthSquared() < movedDistance * movedDistance)
            continue;
        const vdSpanPos pos = onObject ? h->spanPosition : h->copySpanPosition;
        vdSpan* span = *pos;
        switch (h->kind) {
        case vcContourHandle::firstNode:
            // On a closed contour the last span ends at the first node, and both ends must move
            // together or a gap opens.
            span->SetStartXY(h->position);
            if (closed)
                target->GetLastSpan()->SetEndXY(h->position);
            break;
        case vcContourHandle::node:
            span->SetStartXY(h->position);
            (*std::prev(pos))->SetEndXY(h->position);
            break;
        case vcContourHandle::endNode: span->SetEndXY(h->position); break;
        case vcContourHandle::arcMidpoint:
            // With two or more handles selected, arc middles are not written to their spans; the
            // arcs then change only through their end nodes.
            if (refitArcs < 0)
                refitArcs = GetSelectedCount() <= 1 ? 1 : 0;
            if (refitArcs) {
                span->SetControlPoint(0, h->position);
                // The arc decides its own middle after the change, which need not be the point
                // dragged to, so the handle is set to the arc's answer.
                if (auto* arc = dynamic_cast<vdArcSpan*>(span))
                    h->position = arc->GetMidArcPoint();
            }
            break;
        case vcContourHandle::firstControl: span->SetControlPoint(0, h->position); break;
        case vcContourHandle::secondControl: span->SetControlPoint(1, h->position); break;
        default: target->ClearCache(); return false;
        }
    }
    target->ClearCache();
    // Moving an end node shifts an arc's middle as well. The recomputation reads the object's
    // spans, so it follows only a change to the object.
    if (onObject)
        RecomputeArcMidpoints();
    return true;
}

void vcContourHandleList::RecomputeArcMidpoints()
{
    for (vcHandle* plain : GetHandles()) {
        auto* h = static_cast<vcContourHandle*>(plain);
        if (h->kind != vcContourHandle::arcMidpoint)
            continue;
        // Both positions are set, so that the corrected middle does not count as a move the next
        // time the handles are applied.
        if (auto* arc = dynamic_cast<vdArcSpan*>(*h->spanPosition))
            h->position = h->startPosition = arc->GetMidArcPoint();
    }
}

// With several handles selected the nodes' marks are worked out again from the object's contour,
// which overrides marks changed by hand. Otherwise they are left alone.
void vcContourHandleList::SaveStartPositions()
{
    vcHandleList::SaveStartPositions();
    if (HasMultipleSelected())
        ComputeSmoothFlags();
}

void vcContourHandleList::RestoreStartPositions()
{
    // The moved handles are applied to the copy with their start positions as the new places.
    bool moved = false;
    for (vcHandle* h : GetHandles()) {
        if ((h->position - h->startPosition).LengthSquared() < movedDistance * movedDistance)
            continue;
        // A handle dragged from (0, 0) to (5, 0) now has position (0, 0) and start (5, 0). It
        // still counts as moved, so ApplyToContour writes (0, 0) to the copy; the last loop then
        // makes both positions equal.
        std::swap(h->position, h->startPosition);
        moved = true;
    }
    if (moved && m_copy)
        ApplyToContour(m_copy.get());
    for (vcHandle* h : GetHandles())
        h->startPosition = h->position;
}

// ---------------------------------------------------------------------------------------------
// Smooth marks and neighbours

void vcContourHandleList::ComputeSmoothFlags()
{
    // A single pass marks nodes and the control points on both sides of them: the handle before
    // through the remembered pointer, the one after through markNext. Control point marks are only
    // raised here, never cleared, so the mark that the first node of a closed contour puts on the
    // last handle survives that handle's own turn.
    if (IsEmpty())
        return;
    vcContourHandle* before = ContourHandleAt(GetCount() - 1);
    bool markNext = false;
    for (vcHandle* plain : GetHandles()) {
        auto* h = static_cast<vcContourHandle*>(plain);
        if (h->IsNode()) {
            h->smooth = IsSmoothAtNode(h) ? 1 : 0;
            if (h->smooth)
                before->smooth = 1;
            markNext = h->smooth != 0;
        } else {
            if (markNext)
                h->smooth = 1;
            markNext = false;
        }
        before = h;
    }
}

bool vcContourHandleList::IsSmoothAtNode(const vcContourHandle* node) const
{
    vdSpan* in = nullptr;
    vdSpan* out = nullptr;
    GetAdjacentSpans(node, true, in, out);
    if (!AsBezier(in) || !AsBezier(out))
        return false;
    const gePoint2 sum = in->GetEndDirection(true) + out->GetStartDirection(true);
    // Two unit vectors in the same direction add up to length 2, squared 4. The limit is 1.9999
    // squared, which lets the directions differ by about 1.1 degrees.
    return sum.LengthSquared() > 3.99960001;
}

// Steps back in handle order, wrapping round on a closed contour. The answer is null before the
// first handle of an open contour and for a handle that is not in this list, such as one from
// before a rebuild.
vcContourHandle* vcContourHandleList::GetPreviousHandle(const vcHandle* handle) const
{
    const int index = IndexOf(handle);
    if (index < 0)
        return nullptr;
    if (index > 0)
        return ContourHandleAt(index - 1);
    return IsClosed() ? ContourHandleAt(GetCount() - 1) : nullptr;
}

vcContourHandle* vcContourHandleList::GetNextHandle(const vcHandle* handle) const
{
    const int index = IndexOf(handle);
    if (index < 0)
        return nullptr;
    if (index + 1 < GetCount())
        return ContourHandleAt(index + 1);
    return IsClosed() ? ContourHandleAt(0) : nullptr;
}

// An open contour gives its first node only a span after and its end node only a span before; the
// other stays null. Both are null for a handle that is not a node, or when the working copy is
// asked for after it was dropped.
void vcContourHandleList::GetAdjacentSpans(const vcContourHandle* node, bool usesObjectContour, vdSpan*& before,
                                           vdSpan*& after) const
{
    before = after = nullptr;
    vdContour* contour = usesObjectContour ? m_contour : m_copy.get();
    if (!node || !contour || !node->IsNode())
        return;
    const vdSpanPos pos = usesObjectContour ? node->spanPosition : node->copySpanPosition;
    switch (node->kind) {
    case vcContourHandle::firstNode:
        after = *pos;
        if (IsClosed() && contour->GetSpanCount() > 0)
            before = contour->GetLastSpan();
        break;
    case vcContourHandle::node:
        after = *pos;
        before = *std::prev(pos);
        break;
    default: before = *pos; break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing and selecting

void vcContourHandleList::Draw(vcCadView* view, bool xorMode)
{
    if (!view)
        return;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        vcContourHandle* h = ContourHandleAt(i);
        h->Draw(view, xorMode);
        vcContourHandle* other = nullptr;
        if (h->kind == vcContourHandle::firstControl)
            other = GetPreviousHandle(h);
        else if (h->kind == vcContourHandle::secondControl)
            other = i + 1 < count ? ContourHandleAt(i + 1) : ContourHandleAt(0);
        if (other) {
            const gePoint2 line[2] = {other->position, h->position};
            view->DrawPolyline(line, 2, xorMode);
        }
    }
    // The start marker is painted last, over the first node's ordinary square. A selected first
    // node keeps its selected look.
    vcHandle* first = HandleAt(0);
    if (first && !xorMode && !first->IsSelected())
        view->DrawMarkerSquare(first->position, vcHandle::halfSize, vcMarkerBlack, false, true, handleStartFill);
}

void vcContourHandleList::OnHandleSelected(vcContourHandle* handle, bool selected, bool propagate)
{
    // Only selecting a node spreads, and only to control points directly beside it. They are
    // selected with propagate off, so their own call back into this method ends here.
    if (!selected || !propagate || !handle || !handle->IsNode())
        return;
    vcContourHandle* previous = GetPreviousHandle(handle);
    vcContourHandle* next = GetNextHandle(handle);
    if (previous && previous->kind == vcContourHandle::secondControl)
        previous->SetSelected(true, this, false);
    if (next && next->kind == vcContourHandle::firstControl)
        next->SetSelected(true, this, false);
}

// ---------------------------------------------------------------------------------------------
// Node operations

bool vcContourHandleList::DeleteNode(vcContourHandle* node)
{
    // An inner node goes by merging its two spans into one; an end of an open contour goes with
    // its whole span, unless that is the only one. The owner may refuse beforehand. After success
    // the handles still point at the old spans, so BuildHandles must run before they are used
    // again.
    if (!node || !node->IsNode() || !m_contour || !m_owner)
        return false;
    vdSpan* before = nullptr;
    vdSpan* after = nullptr;
    GetAdjacentSpans(node, true, before, after);
    if (!m_owner->CanDeleteNode(before, after))
        return false;
    bool changed = false;
    if (before && after) {
        changed = m_contour->MergeAdjacentSpans(before, after);
    } else if (m_contour->GetSpanCount() > 1) {
        if (node->kind == vcContourHandle::firstNode)
            changed = m_contour->DeleteFirstSpan();
        else if (node->kind == vcContourHandle::endNode)
            changed = m_contour->DeleteLastSpan();
    }
    if (changed) {
        m_contour->ClearCache();
        m_owner->InvalidateBounds();
        // The copy no longer matches the contour span for span, so it is dropped; BuildHandles
        // clones a new one.
        m_copy.reset();
    }
    return changed;
}

// An open contour is split in two, and the part from the node onwards comes back as a new object
// through made. A closed one stays a single object that is opened at the node, so made remains
// null although the answer is true. The ends of an open contour cannot be cut.
bool vcContourHandleList::CutAtNode(vcContourHandle* node, vcCadLayerManager* layers, vcCadContour** made)
{
    if (made)
        *made = nullptr;
    if (!node || !node->IsNode() || !m_contour || !m_owner)
        return false;
    vdSpan* before = nullptr;
    vdSpan* after = nullptr;
    GetAdjacentSpans(node, true, before, after);
    if (!before || !after)
        return false;
    if (!IsClosed()) {
        vcCadContour* rest = GetContourObject()->SplitAtSpan(after, false, layers);
        if (made)
            *made = rest;
        m_copy.reset();
        return rest != nullptr;
    }
    // The start has to move to the node first, because forcing the contour open leaves the gap
    // where the start is.
    m_contour->SetStartSpan(after);
    m_contour->SetForcedOpen(true);
    m_contour->ClearCache();
    m_owner->InvalidateBounds();
    m_copy.reset();
    return true;
}

bool vcContourHandleList::MakeStartOrReverse(vcContourHandle* node)
{
    if (!node || !node->IsNode() || !m_contour || !m_owner)
        return false;
    // The clicked node becomes the start of a closed contour, while an open contour is reversed
    // whichever of its nodes was clicked.
    const bool done = IsClosed() ? m_contour->SetStartNearest(node->position) : m_contour->Reverse();
    m_contour->ClearCache();
    m_owner->InvalidateBounds();
    m_copy.reset();
    return done;
}

// Lines up the control points around a node and answers the node's handle, or null if it cannot.
// In the direct case only handles move, and the caller must apply them to the contours. Otherwise
// plain lines are first converted in the object itself and the handles rebuilt, so the answer may
// be a different handle from the one passed in, and only the answer may be used afterwards.
vcContourHandle* vcContourHandleList::SmoothNode(vcContourHandle* node, bool bothMustBeBezier, vcCadView* view)
{
    if (!node || !node->IsNode())
        return nullptr;
    vdSpan* in = nullptr;
    vdSpan* out = nullptr;
    GetAdjacentSpans(node, true, in, out);
    if (!in || !out)
        return nullptr;
    const bool inBezier = AsBezier(in) != nullptr;
    const bool outBezier = AsBezier(out) != nullptr;
    // With bothMustBeBezier a line beside the node is not accepted as it is and leads to the
    // conversion below. Without it one Bézier side is enough, and the line stays straight.
    const bool ready = bothMustBeBezier ? (inBezier && outBezier) : (inBezier || outBezier);
    if (ready) {
        vcContourHandle* previous = GetPreviousHandle(node);
        vcContourHandle* next = GetNextHandle(node);
        if (inBezier && (!previous || previous->kind != vcContourHandle::secondControl))
            return nullptr;
        if (outBezier && (!next || next->kind != vcContourHandle::firstControl))
            return nullptr;
        // Both directions point along the contour's run: from the control point into the node, and
        // out of the node to the next control point.
        gePoint2 inDirection = inBezier ? node->position - previous->position : in->GetEndDirection(false);
        gePoint2 outDirection = outBezier ? next->position - node->position : out->GetStartDirection(false);
        if (inDirection.Length() < 1e-11 || outDirection.Length() < 1e-11)
            return nullptr;
        inDirection.Normalise();
        outDirection.Normalise();
        // The sum of two unit vectors halves the angle between them: (1, 0) and (0, 1) give
        // (0.707, 0.707).
        gePoint2 direction = inDirection + outDirection;
        // At a cusp the two directions cancel out and leave no mean, so the tangent is taken
        // square to them.
        if (direction.Length() < 1e-14)
            direction = outDirection.Perpendicular();
        else
            direction.Normalise();
        // A side that is not a Bézier span has no control point to turn, so its direction is the
        // one the other side must follow.
        if (!inBezier)
            direction = inDirection;
        if (!outBezier)
            direction = outDirection;
        if (inBezier) {
            // Each control point keeps its distance from the node and only turns about it, so the
            // two arms may stay unequal in length.
            previous->position = node->position - direction * (node->position - previous->position).Length();
            previous->smooth = 1;
        }
        if (outBezier) {
            next->position = node->position + direction * (next->position - node->position).Length();
            next->smooth = 1;
        }
        return node;
    }
    // Only lines and Bézier spans can be smoothed this way; an arc on either side ends the attempt
    // before anything has changed.
    if (!(IsPlainLine(in) || inBezier) || !(IsPlainLine(out) || outBezier) || !GetContourObject())
        return nullptr;
    const gePoint2 at = node->position;
    for (vdSpan* span : {in, out}) {
        if (!IsPlainLine(span))
            continue;
        // The state is recorded before the span is replaced. A node between two lines therefore
        // adds two undo states.
        PushNodeEditState(view, KindToBezier);
        GetContourObject()->ConvertSpanToBezier(span);
    }
    // After the rebuild the node passed in belongs to an old block, so its successor is found by
    // place. The place is unchanged, as converting a span keeps its ends.
    BuildHandles();
    auto* again = dynamic_cast<vcContourHandle*>(FindNearest(at, 0.0001));
    if (!again || !again->IsNode())
        return nullptr;
    // Once both sides are Bézier spans the node is ready whatever the key says, so this second
    // call takes the direct case.
    return SmoothNode(again, !vcIsKeyDown(VK_CONTROL), view);
}

void vcContourHandleList::ToggleSmooth(vcContourHandle* node, vcCadView* view)
{
    if (!node || !node->IsNode())
        return;
    // Removing smoothness only clears the marks. The curve keeps its shape, but the control points
    // can then be moved independently.
    if (node->IsSmooth()) {
        node->smooth = 0;
        vcContourHandle* previous = GetPreviousHandle(node);
        vcContourHandle* next = GetNextHandle(node);
        if (previous && previous->kind == vcContourHandle::secondControl)
            previous->smooth = 0;
        if (next && next->kind == vcContourHandle::firstControl)
            next->smooth = 0;
        if (view)
            view->RedrawWorldBox(geBox2(node->position, node->position), 5);
        return;
    }
    // The redraw must cover the old shape and the new one, and the handles of both, so the area is
    // gathered before and after the change.
    geBox2 area = m_owner ? m_owner->GetBounds() : geBox2();
    area.AddBox(GetBounds(false));
    vcContourHandle* smoothed = SmoothNode(node, !vcIsKeyDown(VK_CONTROL), view);
    if (!smoothed)
        return;
    // Both contours are brought up to date while the handles still know where they started; saving
    // the start positions earlier would make the moves invisible to ApplyToContour.
    ApplyToContour(m_contour);
    ApplyToContour(m_copy.get());
    if (m_owner) {
        m_owner->InvalidateBounds();
        area.AddBox(m_owner->GetBounds());
    }
    area.AddBox(GetBounds(false));
    SaveStartPositions();
    if (view)
        view->RedrawWorldBox(area, 5);
    // Set last, because saving the start positions may have worked the marks out anew, and because
    // SmoothNode marks the control points but not the node. With a Bézier span on one side only,
    // the node stays unmarked.
    vcContourHandle* previous = GetPreviousHandle(smoothed);
    vcContourHandle* next = GetNextHandle(smoothed);
    if (previous && next && previous->kind == vcContourHandle::secondControl &&
        next->kind == vcContourHandle::firstControl) {
        previous->smooth = next->smooth = smoothed->smooth = 1;
    }
}

bool vcContourHandleList::ShowProperties(vcContourHandle* node, vcCadView* view)
{
    if (!node || !node->IsNode() || !m_owner)
        return false;
    const vcNodeProperties answer = vcRunNodePropertiesDialog(node->position);
    if (answer.result != 1 || !answer.changed)
        return false;
    // The undo state must hold the old place, so it is added before the node moves, and only once
    // the dialog has reported a change.
    PushNodeEditState(view, KindNodeProperties);
    node->position = gePoint2(answer.x, answer.y);
    ApplyToContour(m_contour);
    m_owner->InvalidateBounds();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Span operations

vcCadContourHitInfo* vcContourHandleList::HitOnOwner(vCursorHitQuery& query) const
{
    // The hit may concern another object or a span replaced since it was found. Looking the
    // pointer up in the contour settles this before anything reads through it.
    auto* hit = dynamic_cast<vcCadContourHitInfo*>(query.GetResult());
    if (!hit || !m_owner || hit->contourObject != m_owner || !hit->span || !m_contour ||
        m_contour->FindSpan(hit->span) == m_contour->EndPosition())
        return nullptr;
    return hit;
}

bool vcContourHandleList::SplitAtHit(vcCadView*, vCursorHitQuery& query, bool makeStart, vdSpan** secondPart)
{
    if (secondPart)
        *secondPart = nullptr;
    vcCadContourHitInfo* hit = HitOnOwner(query);
    if (!hit || !m_owner->CanInsertNode(hit->span, hit->parameter))
        return false;
    vdSpan* second = nullptr;
    // A new start can be asked for only on a closed contour; on an open one makeStart has no
    // effect.
    const bool closed = IsClosed();
    if (!m_contour->SplitSpanAt(hit->span, hit->parameter, makeStart && closed, nullptr, &second))
        return false;
    // The hit's span is gone now.
    hit->span = nullptr;
    m_contour->ClearCache();
    m_owner->InvalidateBounds();
    m_copy.reset();
    if (secondPart)
        *secondPart = second;
    m_owner->NodesChanged();
    return true;
}

bool vcContourHandleList::ConvertHitSpan(vcCadView* view, vCursorHitQuery& query, int kind,
                                         const std::function<bool(vcCadContour*, vdSpan*)>& convert)
{
    vcCadContourHitInfo* hit = HitOnOwner(query);
    if (!hit)
        return false;
    // The undo state comes before the conversion and remains even if the conversion then fails.
    PushNodeEditState(view, kind);
    const bool done = convert(GetContourObject(), hit->span);
    hit->span = nullptr;  // replaced
    m_copy.reset();
    return done;
}

bool vcContourHandleList::ConvertHitSpanToLine(vcCadView* view, vCursorHitQuery& query)
{
    return ConvertHitSpan(view, query, KindToLine, [](vcCadContour* c, vdSpan* s) { return c->ConvertSpanToLine(s); });
}

bool vcContourHandleList::ConvertHitSpanToArc(vcCadView* view, vCursorHitQuery& query)
{
    return ConvertHitSpan(view, query, KindToArc, [](vcCadContour* c, vdSpan* s) { return c->ConvertSpanToArc(s); });
}

bool vcContourHandleList::ConvertHitSpanToBezier(vcCadView* view, vCursorHitQuery& query)
{
    return ConvertHitSpan(view, query, KindToBezier,
                          [](vcCadContour* c, vdSpan* s) { return c->ConvertSpanToBezier(s) != nullptr; });
}

// ---------------------------------------------------------------------------------------------
// Several selected nodes

bool vcContourHandleList::DeleteSelectedNodes()
{
    // Replaces the spans around selected nodes by straight lines in one walk along the span list.
    // In an open run of lines A-B-C-D with B and C selected, AB and BC become AC, then AC and CD
    // become AD. An end node of an open contour is not removed. On success the handles are out of
    // date and have to be rebuilt.
    if (IsEmpty() || !m_contour || m_contour->GetSpanCount() < 2)
        return false;
    // Nodes are remembered by place, not by handle or span, since the spans are deleted as the
    // walk goes on while the points at their ends stay the same.
    std::vector<gePoint2> selected;
    for (vcHandle* plain : GetHandles())
        if (static_cast<vcContourHandle*>(plain)->IsNode() && plain->IsSelected())
            selected.push_back(plain->position);
    auto isSelected = [&](const gePoint2& p) {
        for (const gePoint2& q : selected)
            if ((p - q).LengthSquared() < 0.00001 * 0.00001)
                return true;
        return false;
    };
    vdSpanList& spans = const_cast<vdSpanList&>(m_contour->GetSpans());
    // Both spans go and one line takes their place; the place of the line is answered.
    auto bridge = [&](vdSpanPos first, vdSpanPos second) {
        // The line takes its ends from both spans, so it has to be made before they are deleted.
        vdSpan* line = new vdLineSpan((*first)->GetStart(), (*second)->GetEnd(), vdKindLine);
        delete *first;
        delete *second;
        *first = line;
        spans.erase(second);
        return first;
    };
    bool changed = false;
    vdSpanPos previous = spans.end();
    for (vdSpanPos pos = spans.begin(); pos != spans.end();) {
        vdSpan* current = *pos;
        const bool startSelected = isSelected(current->GetStartXY());
        const bool endSelected = isSelected(current->GetEndXY());
        // The order of the cases matters: a curve with both ends selected is straightened in place
        // only if the span before it does not also start at a selected node; if it does, the two
        // are joined.
        if (previous != spans.end() && startSelected && endSelected && isSelected((*previous)->GetStartXY())) {
            // The walk goes on behind the new line, which becomes the previous span, so a run of
            // selected nodes folds into one line step by step.
            pos = std::next(bridge(previous, pos));
            previous = std::prev(pos);
            changed = true;
        } else if (!current->IsLine() && startSelected && endSelected) {
            *pos = new vdLineSpan(current->GetStart(), current->GetEnd(), vdKindLine);
            delete current;
            previous = pos++;
            changed = true;
        } else if (startSelected && previous != spans.end()) {
            pos = std::next(bridge(previous, pos));
            previous = std::prev(pos);
            changed = true;
        } else {
            previous = pos++;
        }
    }
    // The walk has no previous span for the first one, so the joint across the start of a closed
    // contour is handled here. It is closed up only if the nodes on both sides of the start node
    // are selected as well.
    if (IsClosed() && spans.size() > 1) {
        vdSpanPos first = spans.begin();
        vdSpanPos last = std::prev(spans.end());
        if (isSelected((*last)->GetStartXY()) && isSelected((*first)->GetStartXY()) &&
            isSelected((*first)->GetEndXY())) {
            vdSpan* line = new vdLineSpan((*last)->GetStart(), (*first)->GetEnd(), vdKindLine);
            delete *last;
            delete *first;
            *last = line;
            // The line stands in the last place, so the contour now starts with what was its
            // second span.
            spans.erase(first);
            changed = true;
        }
    }
    if (!changed)
        return false;
    m_contour->ClearCache();
    if (m_owner)
        m_owner->InvalidateBounds();
    m_copy.reset();
    return true;
}

// Toggles each selected node that has a span on both sides: a smooth one loses its mark, another
// is smoothed directly in the object's contour, not by way of the handles as in SmoothNode. Nodes
// beside an arc are left alone. It adds no undo state of its own.
bool vcContourHandleList::SmoothSelectedNodes()
{
    if (IsEmpty() || !m_contour || m_contour->GetSpanCount() < 2)
        return false;
    std::vector<vcContourHandle*> nodeOf(static_cast<size_t>(m_contour->GetSpanCount()), nullptr);
    for (vcHandle* plain : GetHandles()) {
        auto* h = static_cast<vcContourHandle*>(plain);
        // Control points, arc middles and the end node carry a span index too, so the kind is
        // tested; otherwise they would overwrite the node at the start of their span.
        if ((h->kind == vcContourHandle::firstNode || h->kind == vcContourHandle::node) && h->spanIndex >= 0 &&
            h->spanIndex < static_cast<int>(nodeOf.size()))
            nodeOf[static_cast<size_t>(h->spanIndex)] = h;
    }
    bool reshaped = false;
    bool flags = false;
    // On an open contour the first node has no span before it and is skipped, because previous is
    // still null there.
    vdSpan* previous = IsClosed() ? m_contour->GetLastSpan() : nullptr;
    int index = 0;
    for (vdSpanPos pos = m_contour->GetHeadPosition(); pos != m_contour->EndPosition(); ++pos, ++index) {
        vcContourHandle* node = nodeOf[static_cast<size_t>(index)];
        if (node && node->IsSelected() && previous) {
            vdSpan* current = *pos;
            if (node->IsSmooth()) {
                node->smooth = 0;
                flags = true;
            } else if ((IsPlainLine(previous) || AsBezier(previous)) && (IsPlainLine(current) || AsBezier(current))) {
                if (!AsBezier(previous))
                    previous = m_contour->ConvertSpanToBezier(previous);
                if (!AsBezier(current))
                    current = m_contour->ConvertSpanToBezier(current);
                reshaped = true;
                vdBezierSpan* a = AsBezier(previous);
                vdBezierSpan* b = AsBezier(current);
                if (a && b) {
                    const gePoint2 at = node->position;
                    // With the node at (0, 0) and control points at (-1, 0) and (0, 2), the
                    // lengths are 1 and 2 and the shared direction is (0.707, 0.707). The control
                    // points move to about (-0.707, -0.707) and (1.414, 1.414).
                    gePoint2 in = at - a->GetControlPoint(1);
                    gePoint2 out = b->GetControlPoint(0) - at;
                    const double inLength = in.Length();
                    const double outLength = out.Length();
                    // A control point lying on the node gives no direction, so such a pair is left
                    // unchanged.
                    if (inLength > 1e-8 && outLength > 1e-8) {
                        in /= inLength;
                        out /= outLength;
                        gePoint2 d = in + out;
                        if (d.Length() < 1e-15)
                            d = out.Perpendicular();
                        else
                            d.Normalise();
                        a->SetControlPoint(1, at - d * inLength);
                        b->SetControlPoint(0, at + d * outLength);
                    }
                }
            }
        }
        // Read from the list again, as a conversion may have put a new span in this place.
        previous = *pos;
    }
    // If only marks were cleared, the contour is unchanged and the copy and handles stay valid,
    // yet the answer is still true.
    if (reshaped) {
        m_contour->ClearCache();
        if (m_owner)
            m_owner->InvalidateBounds();
        m_copy.reset();
        return true;
    }
    return flags;
}

// ---------------------------------------------------------------------------------------------
// Undo states

bool vcContourHandleList::Push(vcCadView* view, umUndoRedoState* state) const
{
    // The state belongs to this method from the call on: the view receives it, or it is deleted
    // here when there is no view.
    if (!view) {
        delete state;
        return false;
    }
    return view->AddUndoState(state);
}

bool vcContourHandleList::PushNodeEditState(vcCadView* view, int kind) const
{
    return Push(view, MakeNodeEditUndoState(kind, m_owner));
}

/*
 * Bends artwork by an outline whose four corner spans split it into sides. The inherited contour
 * is the editable outline, m_contents is the artwork, and m_mapping carries points from a unit
 * square into the outline. Setting up builds the mapping from contour and corners and applies it
 * to the contents; later edits change the contour first, then UpdateDistortion brings mapping and
 * artwork into line. The corner indices in m_corners must follow each span added or removed, since
 * the mapping is rebuilt from them. The free functions at the end build such an outline from one
 * or two open curves.
 */
#include "drawing/vcEnvelopeDistorter.h"

#include <algorithm>
#include <iterator>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcComponentEnvelopeDistorter.h"
#include "drawing/vcDistortLimits.h"
#include "drawing/vcDistortableComponentPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

// Clone's CreateObject and the archive's reading both make the object through this registration,
// which needs the default constructor. The 1 here is separate from the version number Serialize
// writes.
IMPLEMENT_SERIAL(vcEnvelopeDistorter, vcCadContour, 1)

namespace {
constexpr int gridLines = 10;

// Runs from (minX, minY) along the minY side first. A box from (0,0) to (40,20) gives span 0 to
// (40,0), span 1 to (40,20), span 2 to (0,20) and span 3 back to the start.
std::unique_ptr<vdContour> BoxContour(const geBox2& box)
{
    auto contour = std::make_unique<vdContour>(vcDefaultContourTolerance());
    contour->AddLine(gePoint2(box.minX, box.minY), gePoint2(box.maxX, box.minY));
    contour->LineTo(gePoint2(box.maxX, box.maxY));
    contour->LineTo(gePoint2(box.minX, box.maxY));
    contour->LineTo(gePoint2(box.minX, box.minY));
    return contour;
}

// Whether the segments a-b and c-d cross (touching counts).
bool SegmentsCross(const gePoint2& a, const gePoint2& b, const gePoint2& c, const gePoint2& d)
{
    // Gives 1, -1 or 0 for r on one side of the line p-q, on the other, or on it. A product of two
    // sides at or below zero then means the two points do not lie on the same side.
    auto side = [](const gePoint2& p, const gePoint2& q, const gePoint2& r) {
        const double cross = (q - p).x * (r - p).y - (q - p).y * (r - p).x;
        return (cross > 0.0) - (cross < 0.0);
    };
    const int s1 = side(a, b, c);
    const int s2 = side(a, b, d);
    const int s3 = side(c, d, a);
    const int s4 = side(c, d, b);
    // The last term refuses segments on one common line. For (0,0)-(1,0) and (2,0)-(3,0) all four
    // sides are 0, so the products alone would call them crossing although they are apart.
    return s1 * s2 <= 0 && s3 * s4 <= 0 && !(s1 == 0 && s2 == 0);
}
}  // namespace

vcEnvelopeDistorter::vcEnvelopeDistorter() = default;

// The answer of the set-up is dropped here; after a failure there is no mapping and GetEnvelope
// returns null.
vcEnvelopeDistorter::vcEnvelopeDistorter(vcDistortableObject* contents)
{
    InitialiseFromBox(contents, nullptr, nullptr);
}

vcEnvelopeDistorter::~vcEnvelopeDistorter() = default;

// The contour and the corners stay: only the artwork and its mapping go. InitialiseFromBox relies
// on this to reuse an outline that is already there.
void vcEnvelopeDistorter::Clear()
{
    m_mapping.reset();
    m_contents.reset();
}

bool vcEnvelopeDistorter::InitialiseFromBox(vcDistortableObject* contents, const geBox2* box,
                                            const vdEnvelopeDistorter* source)
{
    Clear();
    // Ownership passes at once, so the contents are deleted on each early return too, and the
    // caller must not use the pointer after a failure.
    std::unique_ptr<vcDistortableObject> taken(contents);
    if (!taken || taken->IsEmpty())
        return false;
    m_contents = std::move(taken);
    geBox2 bounds;
    if (box && !box->IsEmpty())
        bounds = *box;
    else
        m_contents->GetSourceBounds(bounds);
    // Refused only when both sides are below the minimum; a long thin box passes this test and is
    // left to the span and side checks further down.
    if (bounds.IsEmpty() || (bounds.GetWidth() < vcMinimumDistortSide && bounds.GetHeight() < vcMinimumDistortSide)) {
        Clear();
        return false;
    }
    int corners[4];
    // With a source, its outline and corners are taken over together, since the indices mean
    // nothing for another contour. If there is no source envelope or its clone fails, the steps
    // below use the present contour or the box.
    if (const vdContour* envelope = source ? source->GetEnvelope(corners) : nullptr) {
        if (vdContour* copy = envelope->Clone()) {
            SetContour(copy);
            std::copy(corners, corners + 4, m_corners);
        }
    }
    // An existing contour is kept with its own corners. The box outline does not set m_corners
    // either, so it must have exactly the four spans that four different corner indices need.
    if (!GetContour()) {
        std::unique_ptr<vdContour> outline = BoxContour(bounds);
        if (outline->GetSpanCount() != 4) {
            Clear();
            return false;
        }
        SetContour(outline.release());
    }
    // Built from the object's own contour, after SetContour, so the mapping starts from the same
    // outline that node editing changes.
    m_mapping = std::make_unique<vdEnvelopeDistorter>(GetContour(), m_corners, mappingResolution);
    if (!m_mapping->HasSides()) {
        Clear();
        return false;
    }
    ApplyCurrentMapping();
    return true;
}

// Replaces the outline of an envelope that is already set up: without a mapping from
// InitialiseFromBox it is refused. The given contour is cloned and stays the caller's.
bool vcEnvelopeDistorter::InitialiseEnvelope(const vdContour* envelope, const int corners[4])
{
    if (!envelope || envelope->GetSpanCount() <= 3 || !m_mapping || !corners)
        return false;
    // Tried first, so a contour the mapping cannot use leaves the envelope as it was.
    vdEnvelopeDistorter trial(envelope, corners, m_mapping->GetResolution());
    if (!trial.HasSides())
        return false;
    vdContour* copy = envelope->Clone();
    if (!copy)
        return false;
    // Contour and corners change together, and only after the trial and the clone have succeeded.
    // The mapping is set from them next, and the artwork is mapped last because it reads that
    // mapping.
    SetContour(copy);
    std::copy(corners, corners + 4, m_corners);
    InvalidateBounds();
    IncrementEditCount();
    if (!m_mapping->SetEnvelope(GetContour(), m_corners))
        return false;
    ApplyCurrentMapping();
    return true;
}

// Answers the mapping's envelope, not the object's contour, and the mapping keeps ownership.
// Without one the corners array is left untouched, so the caller tests the pointer before reading
// it.
vdContour* vcEnvelopeDistorter::GetEnvelope(int corners[4]) const
{
    vdContour* envelope = m_mapping ? m_mapping->GetEnvelope() : nullptr;
    if (envelope && corners)
        std::copy(m_corners, m_corners + 4, corners);
    return envelope;
}

bool vcEnvelopeDistorter::UpdateDistortion()
{
    if (!m_mapping || !GetContour())
        return false;
    // The contour has already been edited by now. If the trial finds no sides, mapping and artwork
    // keep their last usable shape while the contour keeps the edit.
    vdEnvelopeDistorter trial(GetContour(), m_corners, m_mapping->GetResolution());
    if (!trial.HasSides() || !m_mapping->SetEnvelope(GetContour(), m_corners))
        return false;
    ApplyCurrentMapping();
    InvalidateBounds();
    return true;
}

void vcEnvelopeDistorter::ApplyCurrentMapping()
{
    if (m_mapping && m_contents)
        m_contents->ApplyMapping(m_mapping.get());
}

// ---------------------------------------------------------------------------------------------
// The drawing object

vcCadObject* vcEnvelopeDistorter::Clone() const
{
    if (!GetConstContour())
        return nullptr;
    // Made through the runtime class, so a derived class is cloned as its own type. The unique_ptr
    // holds the copy until the end and deletes it, half filled, on any early return.
    std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<vcEnvelopeDistorter*>(made.get());
    if (!copy || !CopyInto(copy))
        return nullptr;
    if (m_contents) {
        // Contents and mapping are cloned too, so editing one envelope cannot bend the other's
        // artwork.
        copy->m_contents.reset(m_contents->Clone());
        if (!copy->m_contents)
            return nullptr;
    }
    if (m_mapping) {
        copy->m_mapping.reset(m_mapping->Clone());
        if (!copy->m_mapping)
            return nullptr;
    }
    std::copy(m_corners, m_corners + 4, copy->m_corners);
    copy->m_allMarked = m_allMarked;
    made.release();
    return copy;
}

// Outline, artwork and mapping all take the same matrix, so they still fit each other and the
// mapping is not applied again.
void vcEnvelopeDistorter::Transform(const geMatrix3& m)
{
    vcCadContour::Transform(m);
    if (m_contents)
        m_contents->TransformXY(m);
    if (m_mapping)
        m_mapping->TransformEnvelope(m);
    InvalidateBounds();
}

void vcEnvelopeDistorter::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (IsSelected() && m_nodeEditing)
        vcCadContour::DrawTransformed(view, m, colour);
    if (m_contents)
        m_contents->DrawTransformed(view, m, colour);
}

void vcEnvelopeDistorter::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    if (!view)
        return;
    if (IsSelected() && m_nodeEditing && GetContour()) {
        // The pen is saved because the dotted outline changes it and the contents are drawn
        // afterwards.
        const uint32_t penColour = view->GetPenColour();
        const bool penDotted = view->IsPenDotted();
        view->SelectPen(envelopeColour, true);
        std::vector<gePoint2>& points = view->GetScratchPoints();
        // A quarter of the pick tolerance sets how finely curves are divided: a tolerance of 2
        // units gives 0.5, so the outline gets finer as the view's tolerance shrinks.
        const int count = GetPoints(points, view->GetWorldPickTolerance() * 0.25);
        if (count > 0)
            view->DrawPointArray(points, count, false);
        // Members of a group draw their artwork with the pen the group chose.
        view->SelectPen(penColour, penDotted);
    }
    if (m_contents)
        m_contents->Draw(view, layer, this, owner != nullptr);
}

bool vcEnvelopeDistorter::HitTest(vCursorHitQuery& query)
{
    if (!m_contents)
        return false;
    // The outline can be hit only while the envelope is selected; otherwise a click has to meet
    // the artwork itself.
    if (IsSelected() && vcCadContour::HitTest(query))
        return true;
    return m_contents->HitTest(query, this);
}

bool vcEnvelopeDistorter::IsInBox(const geBox2& box, bool crossing, vcCadView* view)
{
    if (IsSelected() && vcCadContour::IsInBox(box, crossing, view))
        return true;
    return m_contents && m_contents->IsInBox(box, crossing, view);
}

bool vcEnvelopeDistorter::AppendContours(vdContourGroup& group, double tolerance, bool* allMarked)
{
    if (!m_contents)
        return false;
    // The flag is only ever lowered, so a caller can start with true and pass it through many
    // objects; one unmarked object settles it.
    if (allMarked && !m_allMarked)
        *allMarked = false;
    // Remembers where the new contours start. With 5 in the group and 3 appended, the loop below
    // skips 5 and labels the last 3, leaving other objects' contours with their own ids. It runs
    // even when the contents answer false.
    const int before = group.GetCount();
    const bool answer = m_contents->AppendContours(group, tolerance);
    // Like every object's contours, the distorted ones name the object they came from.
    auto contour = group.GetContours().begin();
    std::advance(contour, before);
    for (; contour != group.GetContours().end(); ++contour)
        (*contour)->SetUuid(GetGuid());
    return answer;
}

// The box covers outline and artwork together, since either may reach beyond the other.
void vcEnvelopeDistorter::RecomputeBounds()
{
    vcCadContour::RecomputeBounds();
    geBox2 contents;
    if (m_contents && m_contents->GetBounds(contents))
        m_bounds.AddBox(contents);
}

// ---------------------------------------------------------------------------------------------
// Node editing

bool vcEnvelopeDistorter::BeginNodeEdit()
{
    // Draw and DrawTransformed read this flag: the outline shows only while it is set and the
    // envelope is selected.
    m_nodeEditing = true;
    return true;
}

void vcEnvelopeDistorter::EndNodeEdit()
{
    m_nodeEditing = false;
}

void vcEnvelopeDistorter::DrawNodeEditPreview(vcCadView* view, vcHandleList* handles, uint32_t colour)
{
    vcCadContour::DrawNodeEditPreview(view, handles, colour);
    auto* list = dynamic_cast<vcContourHandleList*>(handles);
    // The grid comes from the handle list's working copy, so it follows a drag before
    // ApplyNodeEdit takes the change over; the artwork is not remapped meanwhile.
    if (m_showGrid && view && list && list->GetWorkingCopy())
        DrawMappingGrid(view, list->GetWorkingCopy(), m_corners, colour);
}

void vcEnvelopeDistorter::DrawMappingGrid(vcCadView* view, const vdContour* envelope, const int corners[4],
                                          uint32_t colour)
{
    if (!view || !envelope)
        return;
    // A temporary mapping, so drawing the grid leaves m_mapping alone. An outline without usable
    // sides simply shows no grid.
    const vdEnvelopeDistorter mapping(envelope, corners, mappingResolution);
    if (!mapping.HasSides())
        return;
    view->SelectPen(colour, false);
    gePoint2 line[gridLines + 1];
    // Draws the 9 inner lines of each direction, leaving out 0 and 10, the borders of the unit
    // square. For i = 3 the first value stays 0.3 while the second runs 0.0, 0.1 up to 1.0, giving
    // 11 points.
    for (int i = 1; i < gridLines; ++i) {
        const double fixed = i / double(gridLines);
        for (int j = 0; j <= gridLines; ++j)
            line[j] = mapping.MapXY(fixed, j / double(gridLines));
        view->DrawPolyline(line, gridLines + 1, true);
    }
    for (int i = 1; i < gridLines; ++i) {
        const double fixed = i / double(gridLines);
        for (int j = 0; j <= gridLines; ++j)
            line[j] = mapping.MapXY(j / double(gridLines), fixed);
        view->DrawPolyline(line, gridLines + 1, true);
    }
}

bool vcEnvelopeDistorter::ApplyNodeEdit(vcHandleList* handles)
{
    if (!vcCadContour::ApplyNodeEdit(handles))
        return false;
    // The answer is not passed on: true means the contour took the edit, even if the mapping could
    // not use the new outline and the artwork kept its old shape.
    UpdateDistortion();
    return true;
}

// More than a question: a yes for a parameter inside the span also moves the corners, so the split
// must follow, once for each call. With corners 0, 1, 2, 3, splitting span 1 at 0.5 makes them 0,
// 1, 3, 4. A parameter at 0 or 1 shifts nothing.
bool vcEnvelopeDistorter::CanInsertNode(vdSpan* span, double parameter)
{
    if (!(parameter > 0.0 && parameter < 1.0))
        return true;
    const int index = GetContour() ? GetContour()->GetSpanIndex(span) : -1;
    if (index < 0)
        return false;
    // The split adds a span after this one.
    for (int& corner : m_corners)
        if (corner > index)
            ++corner;
    return true;
}

// Gives the mapping the new spans and corners without bending the artwork again; that is left to
// UpdateDistortion.
void vcEnvelopeDistorter::NodesChanged()
{
    if (m_mapping && GetContour())
        m_mapping->SetEnvelope(GetContour(), m_corners);
}

bool vcEnvelopeDistorter::CanDeleteNode(vdSpan* before, vdSpan* after)
{
    vdContour* contour = GetContour();
    // At least four spans must remain for the four corners, so an outline of four loses none. The
    // node where the contour starts is refused as well.
    if (!before || !after || !contour || after == contour->GetFirstSpan() || contour->GetSpanCount() <= 4)
        return false;
    const int beforeIndex = contour->GetSpanIndex(before);
    if (beforeIndex < 0 || contour->GetSpanIndex(after) < 0)
        return false;
    // A node has the index of the span that starts at it, counted here from before alone, so after
    // has to be the span that follows. A node that is a corner stays, since a side ends there.
    const int node = beforeIndex + 1;
    if (std::find(m_corners, m_corners + 4, node) != m_corners + 4)
        return false;
    // Corners past the node move down for the span about to go, so a yes commits the caller to the
    // deletion. With corners 0, 2, 3, 4 and node 1 they become 0, 1, 2, 3.
    for (int& corner : m_corners)
        if (corner > node)
            --corner;
    return true;
}

vdSpan* vcEnvelopeDistorter::ConvertSpanToBezier(vdSpan* span)
{
    vdSpan* made = vcCadContour::ConvertSpanToBezier(span);
    // Runs whatever the conversion answered, as in the two conversions below; the result tells
    // only about the span.
    UpdateDistortion();
    return made;
}

bool vcEnvelopeDistorter::ConvertSpanToLine(vdSpan* span)
{
    const bool done = vcCadContour::ConvertSpanToLine(span);
    UpdateDistortion();
    return done;
}

bool vcEnvelopeDistorter::ConvertSpanToArc(vdSpan* span)
{
    const bool done = vcCadContour::ConvertSpanToArc(span);
    UpdateDistortion();
    return done;
}

// ---------------------------------------------------------------------------------------------
// Storage

void vcEnvelopeDistorter::Serialize(CArchive& ar)
{
    vcCadContour::Serialize(ar);
    if (ar.IsStoring()) {
        // The order is the file format: version, grid flag, contents, corners, mapping.
        // ReadEnvelopePart must read in the same order, and the contour comes earlier, from the
        // base class.
        ar << int32_t(1) << static_cast<uint8_t>(m_showGrid ? 1 : 0);
        ar.WriteObject(m_contents.get());
        for (int corner : m_corners)
            ar << static_cast<int32_t>(corner);
        ar.WriteObject(m_mapping.get());
        return;
    }
    try {
        ReadEnvelopePart(ar);
    } catch (...) {
        // A failed read clears the component id of contents already taken in, then lets the same
        // exception go on to the caller.
        ReleaseContentsComponent();
        throw;
    }
}

void vcEnvelopeDistorter::ReleaseContentsComponent()
{
    if (auto* component = dynamic_cast<vcDistortableComponentPreview*>(m_contents.get()))
        component->ClearComponentId();
}

void vcEnvelopeDistorter::ReadEnvelopePart(CArchive& ar)
{
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcEnvelopeDistorter::Serialize - wrong version");
    Clear();
    uint8_t grid = 0;
    ar >> grid;
    m_showGrid = grid != 0;
    bool created = false;
    if (CObject* contents = ar.ReadObject(RUNTIME_CLASS(vcDistortableObject), &created)) {
        // m_contents becomes the sole owner, so an object the archive had already handed out would
        // end up deleted twice. It is stored before the component check so that Serialize's
        // handler can reach it if that check throws.
        RefuseShared(created, "envelope contents");
        m_contents.reset(static_cast<vcDistortableObject*>(contents));
        // A component's picture names the envelope that owns it: only this one will do.
        if (auto* component = dynamic_cast<vcDistortableComponentPreview*>(contents);
            component && static_cast<CObject*>(component->GetEnvelope()) != static_cast<CObject*>(this))
            throw CArchiveException(CArchiveException::genericException, "envelope of a component picture");
    }
    // All four are read before any is checked, because the duplicate test looks at the whole
    // array.
    int32_t corners[4];
    for (int32_t& corner : corners)
        ar >> corner;
    // Corners name four different spans of the envelope: anything else would send the node
    // editing and the mapping past the end of the contour.
    const int spans = GetSpanCount();
    // With four spans, corners 0, 1, 2, 4 fail on range and 0, 1, 1, 3 fail because 1 occurs
    // twice. Without a contour only negative and repeated values are refused.
    for (int i = 0; i < 4; ++i) {
        const bool inRange = corners[i] >= 0 && (!GetContour() || corners[i] < spans);
        if (!inRange || std::count(corners, corners + 4, corners[i]) != 1)
            throw CArchiveException(CArchiveException::genericException, "envelope corners");
        m_corners[i] = corners[i];
    }
    // A null mapping is accepted and leaves m_mapping empty after Clear. The mapping is not
    // applied here; the contents stand as they were read.
    if (CObject* mapping = ar.ReadObject(RUNTIME_CLASS(vdEnvelopeDistorter), &created)) {
        RefuseShared(created, "envelope mapping");
        m_mapping.reset(static_cast<vdEnvelopeDistorter*>(mapping));
    }
    InvalidateBounds();
}

// ---------------------------------------------------------------------------------------------
// Guide curves

bool IsDistortableOpenContour(const vcCadObject* object)
{
    auto* contour = dynamic_cast<const vcCadContour*>(object);
    // An envelope is itself a vcCadContour, so it has to be ruled out by its own type.
    if (!contour || dynamic_cast<const vcEnvelopeDistorter*>(object))
        return false;
    return contour->GetConstContour() && !contour->IsEmpty() && !contour->IsClosed() && !contour->IsSinglePoint();
}

// Joins two open curves with two straight sides into one closed outline, which the caller owns.
// Without a second curve, the first one offset by height takes its place; height must be above
// zero in either case.
vdContour* BuildEnvelopeContour(const vdContour* first, const vdContour* second, double height, int corners[4])
{
    if (!first || first->IsEmpty() || !(height > 0.0) || !corners)
        return nullptr;
    const int n = first->GetSpanCount();
    std::unique_ptr<vdContourGroup> offsets;
    if (!second) {
        vdContourGroup source(true);
        source.AddContour(first->Clone());
        offsets.reset(source.CreateOffsetMixed(-height, 0.0, 1, true, false, nullptr));
        const vdContour* made = offsets ? offsets->GetFirstContour() : nullptr;
        // The offset must have two separate ends, or there is nothing for the side lines to join.
        if (!made || made->IsEmpty() || made->IsClosed() || made->IsPoint())
            return nullptr;
        // An offset of Bezier curves is replaced by a fitted one, with a tolerance 50 times the
        // default: 0.01 would give 0.5. If the fit yields nothing, the plain offset is kept.
        if (first->HasBezier()) {
            const double fit = 50.0 * vcDefaultContourTolerance();
            std::unique_ptr<vdContourGroup> fitted(offsets->CreateFitted(1, fit, fit, false, false, true, 40.0, 0.0));
            if (fitted && !fitted->IsEmpty() && fitted->GetFirstContour() && !fitted->GetFirstContour()->IsEmpty())
                offsets = std::move(fitted);
        }
        // Fetched again because fitting may have replaced the group that made pointed into. The
        // group still owns the curve, so offsets has to live until second is cloned.
        second = offsets->GetFirstContour();
    }
    if (!second || second->IsEmpty())
        return nullptr;
    const int m = second->GetSpanCount();

    std::unique_ptr<vdContour> clone(second->Clone());
    std::unique_ptr<vdContour> firstCopy(first->Clone());
    if (!clone || !firstCopy)
        return nullptr;
    const gePoint2 firstStart = first->GetStartPoint().XY();
    // Curves that already run against each other make the two side segments cross.
    if (!SegmentsCross(firstStart, second->GetStartPoint().XY(), first->GetEndPoint().XY(),
                       second->GetEndPoint().XY()))
        clone->Reverse();
    auto envelope = std::make_unique<vdContour>(vcDefaultContourTolerance());
    envelope->Append(firstCopy.release());
    envelope->LineTo(clone->GetStartPoint().XY());
    envelope->Append(clone.release());
    envelope->LineTo(firstStart);
    // The corners below are found by counting, so they hold only if each join added exactly one
    // span and no span was lost.
    if (envelope->GetSpanCount() != n + 1 + m + 1)
        return nullptr;
    // Each corner is the first span of a side: first curve, joining line, second curve, closing
    // line. With n = 3 and m = 2 the corners are 0, 3, 4 and 6 of 7 spans.
    corners[0] = 0;
    corners[1] = n;
    corners[2] = n + 1;
    corners[3] = n + 1 + m;
    return envelope.release();
}

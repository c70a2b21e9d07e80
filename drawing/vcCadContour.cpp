/*
 * Wraps one owned contour and its tabs as a drawing object that can be drawn, picked, snapped to,
 * edited by nodes and archived. The geometry work is passed to the contour; the methods here guard
 * against a missing one and choose tolerances. Drawing and crossing selection flatten the contour
 * through the virtual GetPoints, usually into the view's shared scratch buffer, so those points
 * last only until the buffer is next filled. Code that reshapes the contour must also call
 * InvalidateBounds, because m_bounds is a stored copy of the contour's extents that
 * RecomputeBounds fills.
 */
#include "drawing/vcCadContour.h"

#include <memory>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourHandleList.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "platform/CArchive.h"

// This schema number is separate from the version number that Serialize writes itself; the latter
// decides which fields are read.
IMPLEMENT_SERIAL(vcCadContour, vcCadObject, 1)

bool vcCadContour::s_startPointDisplay = false;

namespace {
constexpr uint32_t startMarkerFill = vcRGB(0, 220, 0);
}  // namespace

vcCadContour::vcCadContour(vdContour* contour) : m_contour(contour) {}

vcCadContour::~vcCadContour()
{
    delete m_contour;
    DeleteTabs();
}

// Empties the list as well as deleting the tabs, so that loading and even spacing can refill it
// without meeting dead pointers.
void vcCadContour::DeleteTabs()
{
    for (vcToolpathTab* tab : m_tabs)
        delete tab;
    m_tabs.clear();
}

// A missing contour counts as empty, so after a false answer callers such as GetStartPoint and
// RemoveLastSpan can use m_contour without a null test of their own.
bool vcCadContour::IsEmpty() const
{
    return !m_contour || m_contour->IsEmpty();
}

bool vcCadContour::IsClosed() const
{
    return !m_contour || m_contour->IsClosed();
}

bool vcCadContour::IsSinglePoint() const
{
    return m_contour && !m_contour->IsEmpty() && m_contour->IsPoint();
}

int vcCadContour::GetSpanCount() const
{
    return m_contour ? m_contour->GetSpanCount() : 0;
}

gePoint2 vcCadContour::GetStartPoint() const
{
    return IsEmpty() ? gePoint2() : m_contour->GetStartPoint().XY();
}

gePoint2 vcCadContour::GetEndPoint() const
{
    return IsEmpty() ? gePoint2() : m_contour->GetEndPoint().XY();
}

void vcCadContour::RemoveLastSpan()
{
    if (IsEmpty())
        return;
    m_contour->DeleteLastSpan();
    InvalidateBounds();
}

void vcCadContour::SetContour(vdContour* contour)
{
    // Setting the contour already held must change nothing: without this test it would be deleted
    // and then kept as a dangling pointer.
    if (contour == m_contour)
        return;
    delete m_contour;
    m_contour = contour;
    InvalidateBounds();
}

bool vcCadContour::CopyInto(vcCadContour* target) const
{
    if (!target || target == this || !m_contour)
        return false;
    target->CopyAttributes(this);
    vdContour* copy = m_contour->Clone();
    // Tested before SetContour, so a failed clone leaves the target its old contour, although the
    // attributes have been taken over by then.
    if (!copy)
        return false;
    target->SetContour(copy);
    // The target needs tab objects of its own, since each contour object deletes the tabs in its
    // list.
    for (const vcToolpathTab* tab : m_tabs)
        target->m_tabs.push_back(new vcToolpathTab(*tab));
    return true;
}

vcCadObject* vcCadContour::Clone() const
{
    if (!m_contour)
        return nullptr;
    // The unique_ptr deletes the half-made copy when CopyInto fails; on success the caller owns
    // the result.
    auto copy = std::make_unique<vcCadContour>();
    if (!CopyInto(copy.get()))
        return nullptr;
    return copy.release();
}

void vcCadContour::Transform(const geMatrix3& m)
{
    if (!m_contour)
        return;
    // The tabs need no transform of their own: their place is a span index and a fraction along
    // that span, from which the point is worked out on the contour.
    m_contour->Transform(m);
    IncrementEditCount();
    InvalidateBounds();
}

// Flattens in the contour's own coordinates and transforms only the points, so a preview under a
// matrix leaves the contour unchanged. The pen is the caller's business; DrawTransformed selects
// it first.
void vcCadContour::DrawOutline(vcCadView* view, const geMatrix3& m, bool xorMode)
{
    if (!view || !m_contour)
        return;
    std::vector<gePoint2>& points = view->GetScratchPoints();
    const int count = GetPoints(points, view->GetWorldPickTolerance() / 10.0);
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = m.TransformXY(points[i]);
    view->DrawPointArray(points, count, xorMode);
}

void vcCadContour::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (!view || !m_contour)
        return;
    view->SelectPen(colour, false);
    DrawOutline(view, m, true);
    if (!m_tabs.empty() && vcToolpathTab::IsDisplayOn())
        for (const vcToolpathTab* tab : m_tabs)
            tab->Draw(m_contour, view, true, IsSelected());
}

// Draws the outline, then the tabs, then the start marker. Inside a group the tabs follow the
// group's selection, while the marker still goes by this object's own.
void vcCadContour::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    if (!view || !m_contour)
        return;
    if (!owner)
        SelectPen(view, layer);
    std::vector<gePoint2>& points = view->GetScratchPoints();
    // A quarter of the pick tolerance, coarser than the tenth DrawOutline uses: for a pick
    // tolerance of 2.0 that is 0.5 against 0.2.
    const int count = GetPoints(points, view->GetWorldPickTolerance() * 0.25);
    if (count > 0)
        view->DrawPointArray(points, count, false);

    // Tabs and marker may change the pen, so it is noted before they draw; drewMore spares the
    // reselection when neither was drawn.
    const uint32_t penColour = view->GetPenColour();
    const bool penDotted = view->IsPenDotted();
    bool drewMore = false;
    if (!m_tabs.empty() && vcToolpathTab::IsDisplayOn()) {
        const bool show = owner ? owner->IsSelected() : IsSelected();
        for (const vcToolpathTab* tab : m_tabs)
            tab->Draw(m_contour, view, false, show);
        drewMore = true;
    }
    if (s_startPointDisplay && IsSelected()) {
        const gePoint2 start = GetStartPoint();
        // An empty contour has an unset start point, which gives the marker no place.
        if (!start.IsUnset()) {
            view->DrawMarkerSquare(start, 3, vcRGB(0, 0, 0), false, true, startMarkerFill);
            drewMore = true;
        }
    }
    // Members of a group draw with the pen the group chose.
    if (owner && drewMore)
        view->SelectPen(penColour, penDotted);
}

// Nodes are tried before the outline because a cursor near a node is normally within tolerance of
// its span too and would be reported as an outline hit. Each pass stops at the first span that
// qualifies in contour order, which need not be the nearest. Distances are compared squared and
// strictly: with a tolerance of 3, a squared distance of 8.9 hits and 9 misses.
bool vcCadContour::HitTest(vCursorHitQuery& query)
{
    if (!m_contour)
        return false;
    const vdSpanList& spans = m_contour->GetSpans();
    auto near = [&](const gePoint2& p) { return (p - query.point).LengthSquared() < query.toleranceSquared; };
    auto hit = [&](int kind, const gePoint2& at, double t, vdSpan* span, int index) {
        query.SetResult(new vcCadContourHitInfo(kind, this, at, query.point, t, span, index));
        return true;
    };

    if (query.mode & vCursorHitQuery::nodes) {
        // Only the last span has its end tested, since the end of an earlier span is the start of
        // the next one.
        const int last = static_cast<int>(spans.size()) - 1;
        int index = 0;
        for (vdSpan* span : spans) {
            // The end of the contour wins over the start of its last span.
            if (index == last && near(span->GetEndXY()))
                return hit(vCursorHitInfo::node, span->GetEndXY(), 1.0, span, index);
            if (near(span->GetStartXY()))
                return hit(vCursorHitInfo::node, span->GetStartXY(), 0.0, span, index);
            ++index;
        }
    }
    if (query.mode & vCursorHitQuery::anyPoint) {
        int index = 0;
        for (vdSpan* span : spans) {
            double t = 0.0;
            gePoint2 closest;
            const double d = span->GetClosestPoint(query.point, &t, &closest, query.tolerance / 10.0);
            if (d < query.toleranceSquared)
                return hit(vCursorHitInfo::outline, closest, t, span, index);
            ++index;
        }
    }
    return false;
}

bool vcCadContour::IsInBox(const geBox2& box, bool crossing, vcCadView* view)
{
    if (!crossing)
        return vcCadObject::IsInBox(box, false, view);
    // The bounds are compared first to avoid flattening a contour that lies elsewhere.
    if (!m_contour || !box.Intersects(GetBounds(), true))
        return false;
    // Without a view there is neither a scratch buffer nor a pick tolerance, so a local vector and
    // the contour's own tolerance serve instead.
    std::vector<gePoint2> own;
    std::vector<gePoint2>& points = view ? view->GetScratchPoints() : own;
    const double tolerance = view ? view->GetWorldPickTolerance() / 10.0 : m_contour->GetTolerance();
    const int count = GetPoints(points, tolerance);
    for (int i = 0; i < count; ++i)
        if (box.ContainsStrictly(points[i]))
            return true;
    // Catches a contour that crosses the box with no flattened point inside it. For a box from 0
    // to 10 on both axes, a line from (-5, 5) to (15, 5) has both ends outside, but clipping
    // leaves a piece of it.
    gePoint2 a, b;
    for (int i = 1; i < count; ++i)
        if (box.ClipSegment(points[i - 1], points[i], a, b))
            return true;
    return false;
}

bool vcCadContour::GetSnapPoint(const gePoint2& point, double tolerance, bool ends, bool mids, bool arcCentres,
                                bool objectCentres, vdSnapPoint& answer)
{
    if (IsEmpty())
        return false;
    const vdSnapPoint* found =
        m_contour->GetSnapPointCache().FindNearest(point, tolerance, ends, mids, arcCentres, objectCentres);
    // On failure the answer keeps whatever value the caller gave it.
    if (!found)
        return false;
    answer = *found;
    return true;
}

void vcCadContour::RecomputeBounds()
{
    m_bounds.Reset();
    if (m_contour)
        m_bounds.AddBox(m_contour->GetExtents());
}

vcHandleList* vcCadContour::CreateHandles()
{
    return m_contour ? new vcContourHandleList(this, m_contour) : nullptr;
}

// Reshapes the working copy from the handles and draws that in xor mode; the object's own contour
// stays as it is until ApplyNodeEdit.
void vcCadContour::DrawNodeEditPreview(vcCadView* view, vcHandleList* handles, uint32_t colour)
{
    auto* list = dynamic_cast<vcContourHandleList*>(handles);
    if (!view || !m_contour || !list || !list->GetWorkingCopy())
        return;
    view->SelectPen(colour, false);
    list->ApplyToContour(list->GetWorkingCopy());
    std::vector<gePoint2>& points = view->GetScratchPoints();
    const vdContour* copy = list->GetWorkingCopy();
    // The copy is flattened directly and not through this class's GetPoints, so the single-point
    // case has to be turned away here.
    if (copy->IsPoint())
        return;
    const int count = copy->GetPoints(points, view->GetWorldPickTolerance() / 10.0);
    if (count > 0)
        view->DrawPointArray(points, count, true);
}

bool vcCadContour::ApplyNodeEdit(vcHandleList* handles)
{
    auto* list = dynamic_cast<vcContourHandleList*>(handles);
    if (!m_contour || !list)
        return false;
    // The copy first: refitting an arc moves its handle onto the arc, which the object's contour
    // then takes as it stands, so both end with the same arc.
    list->ApplyToContour(list->GetWorkingCopy());
    list->ApplyToContour(m_contour);
    IncrementEditCount();
    InvalidateBounds();
    return true;
}

// Guards the conversions below: null or a span of another contour is refused before the pointer
// reaches the contour.
bool vcCadContour::OwnsSpan(const vdSpan* span) const
{
    return span && m_contour && m_contour->GetSpanIndex(span) >= 0;
}

vdSpan* vcCadContour::ConvertSpanToBezier(vdSpan* span)
{
    if (!OwnsSpan(span))
        return nullptr;
    // A conversion can change the curve's extents. If it fails, dropping the bounds costs no more
    // than computing them again.
    InvalidateBounds();
    return m_contour->ConvertSpanToBezier(span);
}

bool vcCadContour::ConvertSpanToLine(vdSpan* span)
{
    if (!OwnsSpan(span))
        return false;
    InvalidateBounds();
    return m_contour->ConvertSpanToLine(span);
}

bool vcCadContour::ConvertSpanToArc(vdSpan* span)
{
    if (!OwnsSpan(span))
        return false;
    InvalidateBounds();
    return m_contour->ConvertSpanToArc(span);
}

// Callers must go by the returned count and not by the size of the vector: when the answer is 0
// here, points is left untouched and may still hold another object's outline.
int vcCadContour::GetPoints(std::vector<gePoint2>& points, double tolerance) const
{
    if (!m_contour || m_contour->IsPoint())
        return 0;
    return m_contour->GetPoints(points, tolerance);
}

void vcCadContour::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2);
        ar.WriteOwnedObject(m_contour);
        ar << static_cast<int32_t>(m_tabs.size());
        for (const vcToolpathTab* tab : m_tabs)
            ar.WriteOwnedObject(tab);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"vcCadContour::Serialize - wrong version");
    // Loading into an object already in use would leak its contour and tabs, so both are deleted
    // before new ones are read.
    SetContour(nullptr);
    DeleteTabs();
    bool created = false;
    if (CObject* contour = ar.ReadObject(RUNTIME_CLASS(vdContour), &created)) {
        // Checked before the pointer is stored, because the destructor deletes what m_contour
        // holds and a contour with a second owner would be deleted twice.
        RefuseShared(created, "contour");
        m_contour = static_cast<vdContour*>(contour);
    }
    // Version 1 data ends with the contour; reading a tab count from it would consume bytes that
    // belong to whatever follows.
    if (version < 2)
        return;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative tab count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    for (int32_t i = 0; i < count; ++i) {
        CObject* tab = ar.ReadObject(RUNTIME_CLASS(vcToolpathTab), &created);
        // Null entries are left out, so the list can end up shorter than count; the code that
        // walks m_tabs uses its pointers untested.
        if (!tab)
            continue;
        RefuseShared(created, "tab");
        m_tabs.push_back(static_cast<vcToolpathTab*>(tab));
    }
}

/*
 * Keeps an ordered list of contours and applies whole-group work to it: copying, measuring,
 * transforming, sorting, weeding out and storing. Whether the destructor deletes the contours
 * depends on the owning flag given at construction. Adding hands a contour to the group, while the
 * Remove methods that return a contour hand it back to the caller. Work that treats each contour
 * independently goes through vdRunEach over an indexed copy of the list, because list nodes cannot
 * be reached by index. The list itself is changed only outside those runs.
 */
#include "geometry/vdContourGroup.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdRegionRunner.h"
#include "geometry/vdSpan.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vdContourGroup, CObject, 1)

namespace {
// Contours one worker takes at a time when a big group's contours are worked on side by side; a
// group of fewer than two blocks is worked on the calling thread.
constexpr size_t kContourBlock = 1024;
}  // namespace

vdContourGroup::vdContourGroup(bool owns) : m_owns(owns) { utCreateNilUuid(m_uuid); }

vdContourGroup::~vdContourGroup()
{
    if (m_owns)
        for (vdContour* c : m_contours)
            delete c;
    m_contours.clear();
}

// Takes the contour in every case: an empty one is deleted at once, so the caller must not use the
// pointer afterwards without knowing it had spans. Null is accepted and ignored.
bool vdContourGroup::AddContour(vdContour* contour)
{
    if (!contour)
        return true;
    if (contour->IsEmpty()) {
        delete contour;
        return true;
    }
    m_contours.push_back(contour);
    return true;
}

bool vdContourGroup::AddContourAtHead(vdContour* contour)
{
    // Same rule as AddContour: nothing to add, or an empty contour that is dropped.
    if (!contour || contour->IsEmpty())
        return AddContour(contour);
    m_contours.push_front(contour);
    return true;
}

// Moves the contours in order to the end of this list and deletes the other group. Empty ones are
// dropped on the way by AddContour.
bool vdContourGroup::TakeContours(vdContourGroup* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;  // taking one's own contours would delete them with the group
    for (vdContour* c : other->m_contours)
        AddContour(c);
    // The list must be emptied before the delete, or an owning group would take the moved contours
    // with it.
    other->m_contours.clear();
    delete other;
    return true;
}

// The contour leaves the list undeleted and belongs to the caller, even if the group owned it.
vdContour* vdContourGroup::RemoveFirstContour()
{
    if (m_contours.empty())
        return nullptr;
    vdContour* c = m_contours.front();
    m_contours.pop_front();
    return c;
}

vdContour* vdContourGroup::RemoveAt(vdContourPos pos)
{
    if (pos == m_contours.end())
        return nullptr;
    vdContour* c = *pos;
    m_contours.erase(pos);
    return c;
}

// The copy owns its contours whether or not this group does. Empty contours are left out, and one
// failed copy makes the whole result null.
vdContourGroup* vdContourGroup::Clone() const
{
    const std::vector<const vdContour*> list(m_contours.begin(), m_contours.end());
    // Each contour copied on its own (side by side for a big group), then listed in order.
    std::vector<std::unique_ptr<vdContour>> copies(list.size());
    // Each worker writes only its own slot in copies, but this flag can be set by several at once
    // and so has to be atomic.
    std::atomic<bool> failed = false;
    vdRunEach(
        list.size(), kContourBlock,
        [&](size_t k) {
            if (list[k]->IsEmpty())
                return;
            copies[k].reset(list[k]->Clone());
            if (!copies[k])
                failed = true;
        },
        nullptr, false);
    if (failed)
        return nullptr;
    auto copy = std::make_unique<vdContourGroup>(true);
    for (auto& d : copies)
        if (d)
            copy->AddContour(d.release());
    copy->m_uuid = m_uuid;
    return copy.release();
}

// Returns a new owning group, or null if the tolerance is not positive, a contour fails to merge
// or nothing is left. The partly built group is freed on those early returns.
vdContourGroup* vdContourGroup::CreateMerged(double tol) const
{
    if (tol <= 0.0 || m_contours.empty())
        return nullptr;
    auto merged = std::make_unique<vdContourGroup>(true);
    for (const vdContour* c : m_contours) {
        if (c->IsEmpty())
            continue;
        vdContour* m = c->CreateMerged(tol);
        if (!m)
            return nullptr;
        merged->AddContour(m);
    }
    if (merged->IsEmpty())
        return nullptr;
    return merged.release();
}

int vdContourGroup::CountOpen() const
{
    return static_cast<int>(std::count_if(m_contours.begin(), m_contours.end(), [](const vdContour* c) { return !c->IsClosed(); }));
}

// Grows the given box and does not reset it, so the extents of several groups can be gathered in
// one.
void vdContourGroup::AddExtentsTo(geBox2& box) const
{
    for (const vdContour* c : m_contours) {
        const geBox2& e = c->GetExtents();
        if (!e.IsEmpty())
            box.AddBox(e);
    }
}

// The results are thrown away on purpose: the calls are made so that each contour works out its
// measures now, side by side, and not later one by one.
void vdContourGroup::CacheMeasures() const
{
    const std::vector<const vdContour*> list(m_contours.begin(), m_contours.end());
    // A cancel only leaves the rest to be measured when asked.
    vdRunEach(
        list.size(), kContourBlock,
        [&](size_t k) {
            list[k]->GetExtents();
            list[k]->GetSignedArea();
        },
        nullptr);
}

// Gives a point beyond the upper corner by the size of the box: for (0,0) to (10,4) it is (20,8).
// RemoveDuplicates sorts by distance from it. The point is unset when there are no extents.
gePoint2 vdContourGroup::GetReferencePoint() const
{
    geBox2 box;
    AddExtentsTo(box);
    if (box.IsEmpty())
        return {};
    return box.Max() * 2.0 - box.Min();
}

bool vdContourGroup::HasBezier() const
{
    return std::any_of(m_contours.begin(), m_contours.end(), [](const vdContour* c) { return c->HasBezier(); });
}

void vdContourGroup::CloseAll()
{
    for (vdContour* c : m_contours)
        c->Close(c->GetTolerance());
}

void vdContourGroup::OffsetZ(double dz)
{
    for (vdContour* c : m_contours)
        c->OffsetZ(dz);
}

void vdContourGroup::SetZ(double z)
{
    // Each contour on its own: side by side for a big group.
    const std::vector<vdContour*> list(m_contours.begin(), m_contours.end());
    vdRunEach(list.size(), kContourBlock, [&](size_t k) { list[k]->SetZ(z); }, nullptr, false);
}

void vdContourGroup::Reverse()
{
    // Each contour turns on its own: side by side for a big group.
    const std::vector<vdContour*> list(m_contours.begin(), m_contours.end());
    vdRunEach(list.size(), kContourBlock, [&](size_t k) { list[k]->Reverse(); }, nullptr, false);
}

void vdContourGroup::TidyAll()
{
    for (vdContour* c : m_contours)
        c->Tidy();
}

bool vdContourGroup::Transform(const geMatrix3& m)
{
    for (vdContour* c : m_contours)
        if (!c->Transform(m))
            return false;
    return true;
}

void vdContourGroup::SetTolerance(double tol)
{
    if (tol <= 0.0)
        return;
    for (vdContour* c : m_contours)
        c->SetTolerance(tol);
}

// Only contours with something to convert are touched: any with a Bezier, and those with an arc
// unless arcs are to be kept.
bool vdContourGroup::Linearise(double tol, bool keepArcs)
{
    if (tol <= 0.0)
        return false;
    for (vdContour* c : m_contours)
        if (c->HasBezier() || (!keepArcs && c->HasArc()))
            c->Linearise(tol, keepArcs);
    return true;
}

bool vdContourGroup::SharpenArcCorners(double radius, bool convex, double extraLength)
{
    for (vdContour* c : m_contours)
        if (c->HasArc())
            c->SharpenArcCorners(radius, convex, extraLength);
    return true;
}

// Stores each contour's present place, so that SortByGroupIndex can bring this order back after
// the list has been rearranged.
void vdContourGroup::NumberContours()
{
    int i = 0;
    for (vdContour* c : m_contours)
        c->SetGroupIndex(i++);
}

void vdContourGroup::SortByGroupIndex()
{
    if (m_contours.size() < 2)
        return;
    // A list sort is stable, so contours with equal indices keep their present order.
    m_contours.sort([](const vdContour* a, const vdContour* b) { return a->GetGroupIndex() < b->GetGroupIndex(); });
}

// Calls pred exactly once for each contour, in list order. Some callers rely on that, because
// their pred also changes the contour before judging it.
template <typename Pred>
int vdContourGroup::RemoveAndDelete(Pred pred)
{
    int removed = 0;
    for (auto pos = m_contours.begin(); pos != m_contours.end();) {
        if (pred(*pos)) {
            delete *pos;
            // Erasing gives the next position, so the loop steps forward itself only when it keeps
            // a contour.
            pos = m_contours.erase(pos);
            ++removed;
        } else {
            ++pos;
        }
    }
    return removed;
}

int vdContourGroup::RemovePoints()
{
    int removed = 0;
    for (auto pos = m_contours.begin(); pos != m_contours.end();) {
        if ((*pos)->IsPoint()) {
            // A group that does not own its contours only takes the points off its list.
            if (m_owns)
                delete *pos;
            pos = m_contours.erase(pos);
            ++removed;
        } else {
            ++pos;
        }
    }
    return removed;
}

int vdContourGroup::RemoveOpenAndFlat()
{
    // The area is asked for only when the contour is closed.
    return RemoveAndDelete([](const vdContour* c) { return !c->IsClosed() || std::fabs(c->GetSignedArea()) < 1e-9; });
}

int vdContourGroup::RemoveDegenerate()
{
    return RemoveAndDelete([](const vdContour* c) { return c->IsDegenerate(); });
}

int vdContourGroup::CleanOffsetPaths(double distance)
{
    // Cleaning happens inside the test: each contour is changed in place, and those for which it
    // returns false are removed.
    return RemoveAndDelete([distance](vdContour* c) { return !c->CleanOffsetPath(distance); });
}

bool vdContourGroup::LiftSurfacePortions(double height)
{
    RemoveAndDelete([height](vdContour* c) {
        if (c->IsClosed())
            c->RemoveSurfaceLoops();
        // Removing the loops can leave a contour with no spans, so it is checked again before
        // lifting and dropped if empty.
        if (!c->IsEmpty())
            c->LiftSurfacePortions(height);
        return c->IsEmpty();
    });
    return true;
}

// Two contours count as repeats when their lowest points, extents and centroids agree in XY. The
// cheap tests come first, and sorting by distance limits which pairs are compared at all. Contours
// without a usable lowest point are removed as well.
int vdContourGroup::RemoveDuplicates(double tol)
{
    if (m_contours.size() < 2)
        return 0;
    const gePoint2 reference = GetReferencePoint();
    if (reference.IsUnset())
        return 0;
    struct Record {
        gePoint2 lowest;
        gePoint2 centroid;  // unset until first needed
        double distance;
        vdContour* contour;
        bool remove = false;
    };
    // Each contour's lowest point found on its own (side by side for a big group).
    const std::vector<vdContour*> list(m_contours.begin(), m_contours.end());
    std::vector<Record> records(list.size());
    vdRunEach(
        list.size(), kContourBlock,
        [&](size_t k) {
            vdContour* c = list[k];
            const gePoint3 low = c->GetLowestPoint();
            // Infinity sorts these contours behind all the others, and the loop below removes
            // them.
            const double d = c->IsEmpty() || low.IsUnset() ? std::numeric_limits<double>::infinity()
                                                           : (low.XY() - reference).Length();
            records[k] = {low.XY(), gePoint2(), d, c};
        },
        nullptr, false);
    // Ties keep the list order, so of two repeats the earlier one stays.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.distance < b.distance; });
    // Worked out at most once per record if it comes out set, and only for contours whose extents
    // already match another's.
    auto centroid = [](Record& r) {
        if (r.centroid.IsUnset())
            r.centroid = r.contour->ComputeCentroid();
        return r.centroid;
    };
    // Comparison is always with a contour that stays. With tol 0.01 and lowest points at x = 0,
    // 0.008 and 0.016, the first removes the second, but the third is too far from the first and
    // remains.
    for (size_t i = 0; i < records.size(); ++i) {
        Record& a = records[i];
        if (a.remove)
            continue;
        if (!std::isfinite(a.distance)) {
            a.remove = true;
            continue;
        }
        // Lowest points within tol of each other have distances that differ by no more than tol,
        // so nothing beyond this window can match. With tol 0.01 and a distance of 5, the scan
        // ends after 5.02.
        for (size_t j = i + 1; j < records.size() && records[j].distance <= a.distance + 2.0 * tol; ++j) {
            Record& b = records[j];
            if (b.remove || !gePoint2::IsNear(a.lowest, b.lowest, tol))
                continue;
            const geBox2& ea = a.contour->GetExtents();
            const geBox2& eb = b.contour->GetExtents();
            if (!gePoint2::IsNear(ea.Min(), eb.Min(), tol) || !gePoint2::IsNear(ea.Max(), eb.Max(), tol))
                continue;
            if (!gePoint2::IsNear(centroid(a), centroid(b), 2.0 * tol))
                continue;
            // Contours of one span each must also agree at a point inside the span.
            if (a.contour->GetSpanCount() == 1 && b.contour->GetSpanCount() == 1 &&
                !gePoint2::IsNear(a.contour->GetFirstSpan()->PointAt(0.43, tol),
                                  b.contour->GetFirstSpan()->PointAt(0.43, tol), tol))
                continue;
            b.remove = true;
        }
    }
    int removed = 0;
    for (const Record& r : records) {
        if (!r.remove)
            continue;
        // The contour is taken off the list before it is deleted, so the list never holds a
        // dangling pointer.
        m_contours.remove(r.contour);
        delete r.contour;
        ++removed;
    }
    return removed;
}

// Stored as version, count, contours, flag byte and 16 UUID bytes; the reading branch must keep
// the same order. Reading adds to the contours already listed.
void vdContourGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(3) << static_cast<int32_t>(m_contours.size());
        for (const vdContour* c : m_contours)
            ar << c;
        ar << uint8_t(m_flag ? 1 : 0);
        uint8_t bytes[16];
        utUuidToBytes(m_uuid, bytes);
        ar.Write(bytes, 16);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 3)
        throw PersistError(L"vdContourGroup::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative contour count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);  // every contour takes at least its 2-byte tag

    // Contours made by this read are ours until the read completes; a back-reference to a contour read
    // earlier belongs to someone else and an owning group cannot take it. They go straight into a
    // list the group takes whole at the end (an owning group made every one of them).
    struct Reading {
        // Fixes who cleans up if a read throws: an owning group deletes everything read so far,
        // any other group only what this read made.
        bool owns;
        vdContourList read;
        std::vector<vdContour*> made;  // a group that does not own: the contours it made
        ~Reading()
        {
            if (owns) {
                for (vdContour* c : read)
                    delete c;
            } else {
                for (vdContour* c : made)
                    delete c;
            }
        }
    } reading{m_owns, {}, {}};
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* c = static_cast<vdContour*>(ar.ReadObject(RUNTIME_CLASS(vdContour), &created));
        if (!c)
            continue;
        if (!created && m_owns) {
            throw CArchiveException(CArchiveException::badIndex, "contour already owned");
        } else if (created && !m_owns) {
            reading.made.push_back(c);
        }
        reading.read.push_back(c);
    }
    // Defaults for older data: before version 2 there is no flag and it counts as 1, and before
    // version 3 the UUID is nil.
    uint8_t flag = 1;
    UUID uuid;
    utCreateNilUuid(uuid);
    if (version >= 2)
        ar >> flag;
    if (version >= 3) {
        uint8_t bytes[16];
        ar.ReadExact(bytes, 16);
        utUuidFromBytes(uuid, bytes);
    }
    // From here nothing may be cleaned up. Clearing made and splicing read away leaves the
    // destructor of reading with two empty lists, and the group is changed only after every read
    // has succeeded.
    reading.made.clear();
    m_contours.splice(m_contours.end(), reading.read);
    m_flag = flag;
    m_uuid = uuid;
}

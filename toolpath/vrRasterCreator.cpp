/*
 * Turns a region into zig-zag raster paths in fixed stages. BuildLines lays out the strips,
 * BuildBlocks clips them against the region, AddBlock files each piece under its strip and marks
 * the spans on the strip's edges, and LinkTwins pairs those marks between neighbours. CreateRaster
 * then calls NextPath, and through it Walk, until no path comes back. The stages share m_strips,
 * which owns the blocks, so the raw pointers between spans, blocks and strips hold only until
 * Clear. The taken flags on the raster spans carry progress from one path to the next.
 */
#include "toolpath/vrRasterCreator.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/gpcPolygon.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/vrContourGroupBoolean.h"
#include "toolpath/vrRasterSpan.h"
#include "util/utMessageBox.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The strips cover a square a little larger than the circle round the region's extents.
constexpr double kCoverFactor = 1.05;
// A cross product smaller than this puts a point on the line.
constexpr double kOnLine = 1e-14;
// Spans shorter than this are never raster pieces.
constexpr double kDegenerate = 1e-7;
// The least on-edge distance, for a clipper that would keep more digits than ours.
constexpr double kLeastEdgeTolerance = 1e-10;
// Twins: both ends within this of each other.
constexpr double kTwinTolerance = 0.001;
// Message style of the internal error: a notice with OK.
constexpr unsigned kMessageStyle = 0x80;

// The direction has unit length, so the cross product is the signed distance from the line. A
// point on the line counts as not left.
bool IsLeftOf(const gePoint2& from, const gePoint2& direction, const gePoint2& p)
{
    return direction.Cross(p - from) >= kOnLine;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Blocks and strips.

vrRasterBlock::vrRasterBlock(vdContour* c, vrRasterLineData* s) : contour(c), strip(s) {}

// Defined here because the unique_ptr member needs the complete vdContour to delete it, and the
// header only declares that class.
vrRasterBlock::~vrRasterBlock() = default;

vrRasterSpan* vrRasterBlock::FindFree(int from, int count) const
{
    const int n = static_cast<int>(spans.size());
    if (n == 0)
        return nullptr;
    for (int k = 0; k < count; ++k) {
        // Wraps the index in both directions, so a caller may pass a start just past the end: with
        // 4 spans, from 4 begins at index 0.
        const int i = ((from + k) % n + n) % n;
        vrRasterSpan* r = rasterAt[static_cast<size_t>(i)];
        if (r && r->IsFree())
            return r;
    }
    return nullptr;
}

bool vrRasterBlock::HasFree() const
{
    return std::any_of(rasterSpans.begin(), rasterSpans.end(), [](const vrRasterSpan* r) { return r->IsFree(); });
}

vrRasterLineData::vrRasterLineData(const gePoint2& o, const gePoint2& d, double l, double w, uint8_t flag)
    : origin(o), direction(d), length(l), width(w), orientation(flag)
{
    // The normal is the direction turned a quarter left. With direction (1, 0), width 10 and
    // origin (0, 0), the first corner is (0, -5) and the second (0, 5), so the origin lies on the
    // strip's centre line.
    const gePoint2 n(-d.y, d.x);
    firstCorner = origin - n * (width / 2.0);
    secondCorner = origin + n * (width / 2.0);
    firstEdge = vdLineSpan(gePoint3(firstCorner, 0.0), gePoint3(firstCorner + d * length, 0.0));
    secondEdge = vdLineSpan(gePoint3(secondCorner, 0.0), gePoint3(secondCorner + d * length, 0.0));
}

bool vrRasterLineData::BandContains(const gePoint2& p) const
{
    // The band is half open, so a point on the line between two strips is not claimed by both. At
    // width 10, a point at offset 5 is left of the first line only and is inside; at offset -5 it
    // is left of neither and is outside.
    return IsLeftOf(firstCorner, direction, p) != IsLeftOf(secondCorner, direction, p);
}

vdContour* vrRasterLineData::CreateRectangle(double tolerance) const
{
    auto c = std::make_unique<vdContour>(-1, tolerance);
    const gePoint2 along = direction * length;
    const gePoint2 corners[] = {firstCorner, firstCorner + along, secondCorner + along, secondCorner, firstCorner};
    for (int i = 0; i < 4; ++i)
        if (!c->AddLine(corners[i], corners[i + 1], vdKindLine))
            return nullptr;
    return c.release();
}

// ---------------------------------------------------------------------------------------------
// The creator.

vrRasterCreator::vrRasterCreator(vdContourGroup* region, bool owner, double tolerance)
    : m_region(region), m_owner(owner), m_tolerance(tolerance)
{
    // The extents are read once, here; BuildLines does not see later changes to the region.
    if (m_region)
        m_region->AddExtentsTo(m_extents);
}

vrRasterCreator::~vrRasterCreator()
{
    Clear();
    if (m_owner)
        delete m_region;
    m_region = nullptr;
}

void vrRasterCreator::Clear()
{
    m_strips.clear();
}

bool vrRasterCreator::BuildLines(double step, double angle)
{
    if (!m_region || m_region->IsEmpty() || m_extents.IsEmpty() || !(step > 0.0))
        return false;
    const gePoint2 c = m_extents.GetCentre();
    const double f = kCoverFactor * (c - m_extents.Min()).Length();
    const double theta = angle * kRadiansPerDegree;
    const gePoint2 d(std::cos(theta), std::sin(theta));
    const gePoint2 n(-d.y, d.x);
    const gePoint2 first = c - n * f - d * f;
    // Extents of 30 by 40 have a half diagonal of 25, so f is 26.25. At step 10 this gives
    // floor(5.25) + 1 = 6 strips, with centre lines at offsets -26.25, -16.25 and so on up to
    // 23.75 from the centre.
    const double count = std::floor(2.0 * f / step) + 1.0;
    // A tiny step can overflow the quotient to infinity, which must not reach the cast to size_t.
    if (!std::isfinite(count))
        return false;
    // The clipper rounds new vertices to its grid, and every coordinate here lies within |c| + 2f + step.
    const double largest = std::max(std::fabs(c.x), std::fabs(c.y)) + 2.0 * f + step;
    m_edgeTolerance = std::max(kLeastEdgeTolerance, 2.0 * gpcGridUnit(largest));
    try {
        const auto strips = static_cast<size_t>(count);
        m_strips.reserve(strips);
        for (size_t k = 0; k < strips; ++k)
            m_strips.push_back(std::make_unique<vrRasterLineData>(first + n * (static_cast<double>(k) * step), d,
                                                                  2.0 * f, step, static_cast<uint8_t>(k % 2)));
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

bool vrRasterCreator::BuildBlocks()
{
    std::unique_ptr<vdContourGroup> pieces[2];
    {
        // The rectangles serve only the clipping, so this scope ends their life before the blocks
        // are built.
        vdContourGroup batches[2] = {vdContourGroup(true), vdContourGroup(true)};
        for (const auto& strip : m_strips)
            batches[strip->orientation ? 0 : 1].AddContour(strip->CreateRectangle(m_tolerance));
        for (int i = 0; i < 2; ++i)
            pieces[i].reset(vrContourGroupBoolean(&batches[i], m_region, vrIntersection, m_tolerance));
    }
    if (!pieces[0] && !pieces[1])
        return false;
    for (auto& group : pieces)
        if (group)
            while (vdContour* c = group->RemoveFirstContour()) {
                try {
                    AddBlock(c);
                } catch (const std::bad_alloc&) {
                    // A block that cannot be made is left out; its contour is gone with it.
                }
            }
    LinkTwins();
    return true;
}

void vrRasterCreator::AddBlock(vdContour* raw)
{
    // Takes ownership at once, so that each early return below, and an exception, frees the
    // contour.
    std::unique_ptr<vdContour> contour(raw);
    const gePoint2 centroid = contour->GetCentroid();
    if (centroid.IsUnset() || m_strips.empty())
        return;
    // Only the strips next to the centroid's band can hold it; the first of them in order that does
    // takes it.
    const vrRasterLineData& first = *m_strips.front();
    const gePoint2 n(-first.direction.y, first.direction.x);
    const double t = (centroid - first.origin).Dot(n);
    // Strip 0 is centred on t = 0, hence the half width. With width 10 and t = 23, floor(28 / 10)
    // is 2, the strip from 15 to 25, and strips 1 to 3 are tried in case rounding moved the
    // centroid across an edge.
    const double k = std::floor((t + first.width / 2.0) / first.width);
    vrRasterLineData* strip = nullptr;
    const double last = static_cast<double>(m_strips.size()) - 1.0;
    for (double i = std::max(0.0, k - 1.0); i <= std::min(last, k + 1.0) && !strip; i += 1.0)
        if (m_strips[static_cast<size_t>(i)]->BandContains(centroid))
            strip = m_strips[static_cast<size_t>(i)].get();
    if (!strip)
        return;

    // Neighbouring blocks run opposite ways round, so the line piece they share runs the same way in both.
    if ((strip->orientation == 1) != contour->IsClockwise())
        contour->Reverse();
    // Start at the span with the lowest start y, then the lowest start x.
    const vdSpan* start = nullptr;
    for (const vdSpan* s : contour->GetSpans()) {
        const gePoint3& p = s->GetStart();
        if (!start || p.y < start->GetStart().y || (p.y == start->GetStart().y && p.x < start->GetStart().x))
            start = s;
    }
    contour->SetStartSpan(start);

    auto block = std::make_unique<vrRasterBlock>(nullptr, strip);
    const double tol2 = m_edgeTolerance * m_edgeTolerance;
    auto onEdge = [tol2](const vdLineSpan& edge, const vdSpan* s) {
        return edge.GetClosestPoint(s->GetStartXY(), nullptr, nullptr, 0.0) < tol2
               && edge.GetClosestPoint(s->GetEndXY(), nullptr, nullptr, 0.0) < tol2;
    };
    block->spans.reserve(static_cast<size_t>(contour->GetSpanCount()));
    for (auto pos = contour->GetHeadPosition(); pos != contour->EndPosition(); ++pos) {
        vdSpan* s = *pos;
        vrRasterSpan* raster = nullptr;
        if ((s->GetEnd() - s->GetStart()).Length() > kDegenerate
            && (onEdge(strip->firstEdge, s) || onEdge(strip->secondEdge, s))) {
            auto r = std::make_unique<vrRasterSpan>(s->GetStart(), s->GetEnd());
            // The plain pointer stays good when the block goes into the strip's list, because only
            // the owning unique_ptr moves and not the block itself.
            r->m_block = block.get();
            r->m_index = static_cast<int>(block->spans.size());
            raster = r.get();
            block->rasterSpans.push_back(raster);
            // The raster span takes the old span's place in the contour, which owns it from here.
            // The old span must be deleted by hand, and the index vectors below must record the
            // replacement, not the deleted span.
            contour->ReplaceSpanAt(pos, r.release());
            delete s;
            s = raster;
        }
        block->spans.push_back(s);
        block->rasterAt.push_back(raster);
    }
    block->distance = (centroid - strip->origin).LengthSquared();
    block->contour = std::move(contour);

    // The blocks run along the strip by the distance of their centroids from its origin.
    auto pos = std::find_if(strip->blocks.begin(), strip->blocks.end(),
                            [&](const std::unique_ptr<vrRasterBlock>& b) { return b->distance > block->distance; });
    strip->blocks.insert(pos, std::move(block));
}

void vrRasterCreator::LinkTwins()
{
    // Each strip is compared only with the one before it, which covers every neighbouring pair
    // once. Start is matched with start and end with end, which works only because AddBlock has
    // made neighbouring outlines run opposite ways round.
    for (size_t i = 1; i < m_strips.size(); ++i)
        for (const auto& later : m_strips[i]->blocks)
            for (vrRasterSpan* a : later->rasterSpans)
                for (const auto& earlier : m_strips[i - 1]->blocks)
                    for (vrRasterSpan* b : earlier->rasterSpans)
                        if (a->GetStart().IsNear(b->GetStart(), kTwinTolerance)
                            && a->GetEnd().IsNear(b->GetEnd(), kTwinTolerance)) {
                            a->m_twin = b;
                            b->m_twin = a;
                        }
}

vdContourGroup* vrRasterCreator::CreateRaster(double step, double angle)
{
    Clear();
    if (!BuildLines(step, angle))
        return nullptr;
    std::unique_ptr<vdContourGroup> paths;
    try {
        if (!BuildBlocks())
            return nullptr;
        paths = std::make_unique<vdContourGroup>(true);
        while (vdContour* path = NextPath())
            paths->AddContour(path);
    } catch (const std::bad_alloc&) {
        // The clipping adapter stops the clipper's own exceptions; running out of memory is what is left.
        paths.reset();
        utMessageBox(kInternalError, kMessageStyle);
        return nullptr;
    }
    if (paths->IsEmpty())
        return nullptr;
    return paths.release();
}

vdContour* vrRasterCreator::NextPath()
{
    vrRasterBlock* found = nullptr;
    for (const auto& strip : m_strips) {
        if (strip->exhausted)
            continue;
        for (const auto& block : strip->blocks)
            if (block->HasFree()) {
                found = block.get();
                break;
            }
        if (found)
            break;
        // Taken spans are not freed again, so a strip without a free one can be skipped for the
        // rest of the call.
        strip->exhausted = 1;
    }
    if (!found)
        return nullptr;
    auto path = std::make_unique<vdContour>(-1, m_tolerance);
    Walk(found, path.get());
    // Walk can leave the path empty without taking a piece. Returning null then ends the caller's
    // loop, which would otherwise find the same block again and again.
    if (path->IsEmpty())
        return nullptr;
    return path.release();
}

void vrRasterCreator::CopySpans(const vrRasterBlock* block, int after, int last, vdContour* path)
{
    const int n = static_cast<int>(block->spans.size());
    // Runs round the outline and over its end: with 6 spans, after 4 and last 1 copy the spans 5,
    // 0 and 1. The test for last comes after the copy, so last itself is included.
    for (int i = (after + 1) % n;; i = (i + 1) % n) {
        vdSpan* copy = block->spans[static_cast<size_t>(i)]->Clone();
        if (copy && !path->AddSpan(copy))
            delete copy;
        if (i == last)
            break;
    }
}

// Inside the loop, p is the piece of the current block on which the path now ends and q is the
// next piece to reach. Each pass copies the outline from behind p up to q, takes q and crosses to
// its twin. A pass uses up one free piece, so the walk must end.
void vrRasterCreator::Walk(vrRasterBlock* block, vdContour* path)
{
    const auto count = [](const vrRasterBlock* b) { return static_cast<int>(b->spans.size()); };
    vrRasterSpan* q = block->FindFree(0, count(block));
    if (!q)
        return;
    std::unique_ptr<vdSpan> copy(q->Clone());
    if (!copy || !path->AddSpan(copy.get()))
        return;
    // The path owns the copy only once AddSpan has accepted it; until then the unique_ptr would
    // free it.
    copy.release();
    q->Take();

    // From the first piece the path goes on in this block when it has another free piece, else
    // across to the twin's block.
    vrRasterSpan* p = nullptr;
    vrRasterSpan* next = block->FindFree(0, count(block));
    if (next) {
        p = q;
        q = next;
    } else {
        if (!q->m_twin)
            return;
        p = q->m_twin;
        block = p->m_block;
        q = nullptr;
    }
    for (;;) {
        if (!q) {
            // Starting behind p and looking at one span fewer than the outline has visits every
            // other span once and leaves p out.
            q = block->FindFree(p->m_index + 1, count(block) - 1);
            if (!q)
                return;
        }
        if (q == p)
            return;
        CopySpans(block, p->m_index, q->m_index, path);
        q->Take();
        if (!q->m_twin)
            return;
        // The twin covers the same line in the same direction, so the path already stands at the
        // twin's end. That is why copying starts with the span after it.
        p = q->m_twin;
        block = p->m_block;
        q = nullptr;
    }
}

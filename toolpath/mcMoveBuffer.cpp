/*
 * Writes, checks and edits the packed move records of a toolpath. Each writer returns its byte
 * count whether or not it has a cursor, so a builder can measure with null, allocate a cursor of
 * that size and run the same calls again to fill it. Writes go through mcMoveCursor::Reserve,
 * which refuses a range outside the block or window and leaves a lasting mark to check afterwards.
 * Arcs are first prepared into an mcArcMoves, which both passes can share, and then written as a
 * head directly followed by its line pieces.
 */
#include "toolpath/mcMoveBuffer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "geometry/vdArcSpan.h"
#include "geometry/vdProgress.h"
#include "platform/LargeBuffer.h"
#include "util/utThreadPool.h"

// Put and Get copy values byte for byte, so the stored format is the machine's own byte order.
static_assert(std::endian::native == std::endian::little, "move records are little-endian in memory");

namespace {

using mc_detail::Get;
using mc_detail::Put;
using mc_detail::RecordExtent;

// The size is what walks step by. For an arc it covers the head alone; the pieces are added from
// their count.
void PutHead(uint8_t* p, int32_t type, const mcMovePoint& from, const mcMovePoint& to, int32_t size)
{
    Put(p, 0, type);
    Put(p, 4, from.x);
    Put(p, 8, from.y);
    Put(p, 12, from.z);
    Put(p, 16, to.x);
    Put(p, 20, to.y);
    Put(p, 24, to.z);
    Put(p, 28, size);
}

}  // namespace

mcMoveCursor::mcMoveCursor(int size)
{
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
    // Reserving fixes the address without touching the memory, so the pages can be prepared before
    // resize zeroes them.
    m_data.reserve(bytes);
    AdviseHugePages(m_data.data(), bytes);
    // Fresh memory is zeroed by the system page by page as it is first touched: for a buffer of
    // hundreds of megabytes that is most of a second on one thread, so the workers touch it
    // first, each its own slices, and the zeroing below runs over memory already in place.
    constexpr size_t kSlice = size_t(8) << 20;
    // Only from 32 MB on, and not from within a pool task. A block of 33 MB makes five slices, the
    // last of 1 MB.
    if (bytes >= 4 * kSlice && !utThreadPool::InTask()) {
        uint8_t* storage = m_data.data();
        const int slices = static_cast<int>((bytes + kSlice - 1) / kSlice);
        // The running operation's bar moves on meanwhile: under memory pressure the system may
        // take seconds to find the pages.
        utThreadPool::Shared().Run(
            slices,
            [&](int i) {
                const size_t from = static_cast<size_t>(i) * kSlice;
                std::memset(storage + from, 0, std::min(kSlice, bytes - from));
            },
            [] {
                vdProgress::Beat();
                return true;
            });
    }
    // Stays within the reserved capacity, so nothing moves and the touched pages are the ones
    // zeroed.
    m_data.resize(bytes);
}

mcMoveCursor::mcMoveCursor(mcMoveCursor& block, int from, int count)
{
    // Written as a subtraction because from + count could overflow an int. A refused window keeps
    // no block, so later writes of any bytes through it fail as well.
    if (from < 0 || count < 0 || from > block.GetSize() - count) {
        m_overflow = true;
        return;
    }
    m_window = block.m_data.data();
    m_from = from;
    m_end = from + count;
}

uint8_t* mcMoveCursor::Reserve(int offset, int count)
{
    // Offsets in a window are still those of the whole block, so callers need no conversion. In a
    // window of bytes 100 to 132 a 32-byte record fits at 100, while 101 is refused.
    if (m_window) {
        if (offset < m_from || count < 0 || offset > m_end - count) {
            m_overflow = true;
            return nullptr;
        }
        return m_window + offset;
    }
    if (offset < 0 || count < 0 || offset > GetSize() - count) {
        // Nothing here clears the mark, so one check after the filling pass covers all its writes.
        m_overflow = true;
        return nullptr;
    }
    return m_data.data() + offset;
}

// The size is returned even when the cursor refuses the write, so counting goes on and the failure
// shows only in Overflowed.
int mcWriteLineMove(int32_t type, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer, int offset)
{
    if (buffer)
        if (uint8_t* p = buffer->Reserve(offset, mcMoveHeadSize))
            PutHead(p, type, from, to, mcMoveHeadSize);
    return mcMoveHeadSize;
}

int mcWritePointMove(int32_t type, const mcMovePoint& point, mcMoveCursor* buffer, int offset)
{
    return mcWriteLineMove(type, point, point, buffer, offset);
}

// Writes the head alone. The caller must put exactly the stated number of 32-byte pieces right
// behind it, because walks compute the arc's extent from that count.
int mcWriteArcMove(int32_t type, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer, int offset,
                   double radius, double bulge, const mcMovePoint& centre, const mcMovePoint& mid, double sweepDegrees,
                   int32_t pieces)
{
    if (buffer)
        if (uint8_t* p = buffer->Reserve(offset, mcArcHeadSize)) {
            PutHead(p, type, from, to, mcArcHeadSize);
            mcArcHead arc;
            arc.radius = radius;
            arc.bulge = bulge;
            arc.centre = centre;
            arc.mid = mid;
            arc.sweep = sweepDegrees;
            arc.pieces = pieces;
            mcStoreArcHead(p, 0, arc);
        }
    return mcArcHeadSize;
}

void mcPrepareArcMoves(const vdArcSpan& span, double tolerance, mcArcMoves& arc)
{
    // Clears what an earlier span left, as the early returns below fill in only the flags.
    arc = mcArcMoves();
    arc.valid = true;
    if (std::fabs(span.GetBulge()) < 1e-6) {
        arc.asLine = true;
        return;
    }
    gePoint2 centre;
    const double sweep = span.GetSweepAngle(&arc.radius, &centre);
    const gePoint2 mid = span.GetMidArcPoint();
    // Compares the arc's height over its chord with the tolerance, squared to save a root. A chord
    // of 2 with bulge 0.01 rises 0.01, so at tolerance 0.05 it becomes a single feed. The Z term
    // is half the height difference of the ends, which keeps a climbing arc from passing as flat
    // too easily.
    const gePoint3 chordMid = (span.GetStart() + span.GetEnd()) * 0.5;
    const double sx = chordMid.x - mid.x, sy = chordMid.y - mid.y, sz = chordMid.z - span.GetStart().z;
    if (tolerance * tolerance > sx * sx + sy * sy + sz * sz) {
        arc.asLine = true;
        return;
    }
    std::vector<gePoint2> points;
    // An arc that cannot be flattened is marked invalid, and mcWriteArcMoves then answers 0 bytes.
    if (span.FlattenToPoints(points, tolerance, false) <= 0) {
        arc.valid = false;
        return;
    }
    // A single piece is just the chord, so an arc head would add nothing.
    if (points.size() < 2) {
        arc.asLine = true;
        return;
    }
    arc.bulge = span.GetBulge();
    // The span gives radians, the records hold degrees.
    arc.sweepDegrees = sweep * 57.29577951308232;
    arc.centreX = static_cast<float>(centre.x);
    arc.centreY = static_cast<float>(centre.y);
    arc.midX = static_cast<float>(mid.x);
    arc.midY = static_cast<float>(mid.y);
    arc.pieceEnds = std::move(points);
}

int64_t mcWriteArcMoves(const mcArcMoves& arc, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer,
                        int offset)
{
    if (!arc.valid)
        return 0;
    if (arc.asLine)
        return mcWriteLineMove(mcMoveTypeFeed, from, to, buffer, offset);
    const int32_t n = static_cast<int32_t>(arc.pieceEnds.size());
    // Measured in 64 bits, as the builders count: an arc flattened finely enough may pass an int.
    if (!buffer)
        return mcArcHeadSize + int64_t(n) * mcMoveHeadSize;
    const mcMovePoint c{arc.centreX, arc.centreY, from.z, 0.0f};
    const mcMovePoint m{arc.midX, arc.midY, from.z, 0.0f};
    int written = mcWriteArcMove(mcMoveTypeArc, from, to, buffer, offset, arc.radius, arc.bulge, c, m,
                                 arc.sweepDegrees, n);
    // Each piece starts at the very floats the last one ended on, so rounding leaves no gaps.
    mcMovePoint prev = from;
    for (const gePoint2& p : arc.pieceEnds) {
        const mcMovePoint next{static_cast<float>(p.x), static_cast<float>(p.y), from.z, 0.0f};
        written += mcWriteLineMove(mcMoveTypeFeed, prev, next, buffer, offset + written);
        prev = next;
    }
    return written;
}

// Prepares and writes in one go, so the measuring and the filling pass each flatten the span anew;
// both need the same tolerance for their counts to agree.
int64_t mcWriteArcOrLineMoves(const vdArcSpan& span, const mcMovePoint& from, const mcMovePoint& to,
                              mcMoveCursor* buffer, int offset, double tolerance, std::vector<gePoint3>&)
{
    mcArcMoves arc;
    mcPrepareArcMoves(span, tolerance, arc);
    return mcWriteArcMoves(arc, from, to, buffer, offset);
}

// Checks only that the head fits. Neither the type nor the piece count is verified, so the caller
// must know that the record is an arc.
bool mcReadArcHead(const uint8_t* data, int size, int offset, mcArcHead& arc)
{
    if (!data || offset < 0 || offset > size - mcArcHeadSize)
        return false;
    arc.radius = Get<double>(data, offset + 32);
    arc.bulge = Get<double>(data, offset + 40);
    arc.centre = {Get<float>(data, offset + 48), Get<float>(data, offset + 52), Get<float>(data, offset + 56), 0.0f};
    arc.mid = {Get<float>(data, offset + 60), Get<float>(data, offset + 64), Get<float>(data, offset + 68), 0.0f};
    arc.sweep = Get<double>(data, offset + 72);
    arc.pieces = Get<int32_t>(data, offset + 80);
    return true;
}

// The offsets must match mcReadArcHead, and the piece count at 80 is also read directly by the
// walks. The bounds are the caller's concern.
void mcStoreArcHead(uint8_t* data, int offset, const mcArcHead& arc)
{
    Put(data, offset + 32, arc.radius);
    Put(data, offset + 40, arc.bulge);
    Put(data, offset + 48, arc.centre.x);
    Put(data, offset + 52, arc.centre.y);
    Put(data, offset + 56, arc.centre.z);
    Put(data, offset + 60, arc.mid.x);
    Put(data, offset + 64, arc.mid.y);
    Put(data, offset + 68, arc.mid.z);
    Put(data, offset + 72, arc.sweep);
    Put(data, offset + 80, arc.pieces);
    // Fills the last four bytes of the 88-byte head, so that no old content stays in them.
    Put(data, offset + 84, int32_t{0});
}

bool mcIsMoveBufferSound(const uint8_t* data, int size)
{
    if (!data || size <= 0)
        return false;
    int offset = 0;
    while (offset <= size - mcMoveHeadSize) {
        const int extent = RecordExtent(data, size, offset);
        // Zero means a record that does not fit or has an impossible size. Any other extent is at
        // least 32, so the loop moves forward.
        if (extent == 0)
            return false;
        const int32_t type = Get<int32_t>(data, offset);
        // What follows the terminator is not looked at.
        if (mcIsTerminatorType(type))
            return true;
        if (type == mcMoveTypeArc) {
            // The pieces are walked one by one by the walks without arcs: each must be a plain
            // record of its own size inside the arc.
            const int pieces = Get<int32_t>(data, offset + 80);
            const int first = offset + Get<int32_t>(data, offset + 28);
            for (int i = 0; i < pieces; ++i) {
                // Within the block, since RecordExtent has already checked that all the pieces fit
                // behind the head.
                const int p = first + i * mcMoveHeadSize;
                if (Get<int32_t>(data, p + 28) != mcMoveHeadSize || Get<int32_t>(data, p) == mcMoveTypeArc)
                    return false;
            }
        }
        offset += extent;
    }
    // The records ran out without a terminator.
    return false;
}

void mcStoreMovePoints(uint8_t* data, int offset, const mcMovePoint& from, const mcMovePoint& to)
{
    Put(data, offset + 4, from.x);
    Put(data, offset + 8, from.y);
    Put(data, offset + 12, from.z);
    Put(data, offset + 16, to.x);
    Put(data, offset + 20, to.y);
    Put(data, offset + 24, to.z);
    // The type already in the record decides: on a plain 32-byte record these two writes would
    // land in the next one.
    if (mcIsRotaryMoveType(Get<int32_t>(data, offset))) {
        Put(data, offset + 32, from.a);
        Put(data, offset + 36, to.a);
    }
}

// Leaves the size alone. Changing a plain record to a rotary type needs one of at least 40 bytes,
// or the walks refuse it.
void mcStoreMoveType(uint8_t* data, int offset, int32_t type)
{
    Put(data, offset, type);
}

// For an arc head this is the end of the whole arc, as its common head holds the arc's end points.
mcMovePoint mcMoveRecordGetEndPoint(const uint8_t* data, int size, int offset)
{
    mcMoveRecord r;
    if (!mcReadMoveRecord(data, size, offset, r))
        return mcMovePoint::MakeUnset();
    return r.to;
}

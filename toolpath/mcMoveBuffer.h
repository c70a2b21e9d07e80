// The packed move records of a toolpath: one block of little-endian records, each with a 32-byte
// head (type, from XYZ, to XYZ as floats, size). Arc records have an 88-byte head followed by
// their line pieces; the rotary family (type bit 0x100) carries from and to A at offsets 32 and
// 36. Writers run twice with the same input: first with no cursor to measure, then into a cursor
// over a block of exactly that size. Every walk is bounded by the block's size.
#pragma once
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "toolpath/mcMovePoint.h"

class vdArcSpan;

enum mcMoveType : int32_t {
    mcMoveContourStart = 0,
    mcMoveContourEnd = 1,
    mcMoveTypeRapid = 2,
    mcMoveTypeFeed = 3,
    mcMoveTypeArc = 4,
    mcMoveBlock64 = 5,
    mcMoveTypeNone6 = 6,
    mcMoveTypePlunge = 7,
    mcMoveTypeRetract = 8,
    mcMoveToolpathStart = 9,
    mcMoveToolpathEnd = 10,
    mcMoveRotaryBit = 0x100,
    mcMoveRotaryContourStart = 256,
    mcMoveRotaryContourEnd = 257,
    mcMoveRotaryRapid = 258,
    mcMoveRotaryFeed = 259,
    mcMoveRotaryPlunge = 260,
    mcMoveRotaryRetract = 261,
    mcMoveRotaryNone = 262,
    mcMoveRotaryToolpathEnd = 263,
};

constexpr int mcMoveHeadSize = 32;
constexpr int mcRotaryHeadSize = 40;
constexpr int mcArcHeadSize = 88;
constexpr int mcBlock64Size = 64;
// A buffer of this many bytes or fewer holds no moves.
constexpr int mcMinMoveBufferSize = 9;
// The most bytes of moves one toolpath holds: its buffer is indexed by int and its size is
// stored in 32 bits (the job file keeps that). A builder counts in 64 bits and refuses beyond.
constexpr int64_t mcMostMoveBufferSize = std::numeric_limits<int32_t>::max();
constexpr bool mcFitsMoveBuffer(int64_t size) { return size >= 0 && size <= mcMostMoveBufferSize; }
class mcMoveCursor;
// The offset a writer takes from a builder's count of bytes in 64 bits: the count itself while
// filling (a block is never larger than an int counts), 0 while measuring, where only the bytes
// each writer answers matter.
inline int mcWriteOffset(const mcMoveCursor* buffer, int64_t offset) { return buffer ? static_cast<int>(offset) : 0; }

// The fixed-size block a filling pass writes into. A write that would pass the end writes
// nothing and marks the cursor overflowed: the builder then drops the buffer.
class mcMoveCursor {
public:
    // The block starts zeroed; a large one is asked to sit on huge pages first, so that zeroing
    // megabytes of fresh memory is not a page fault every 4 KB.
    explicit mcMoveCursor(int size);
    // Writes into bytes [from, from + count) of another cursor's block, at the block's own
    // offsets, and nowhere else: pieces of one block written side by side, each through a window
    // of its own. The block must outlive the window and must not grow meanwhile.
    mcMoveCursor(mcMoveCursor& block, int from, int count);
    uint8_t* Reserve(int offset, int count);
    bool Overflowed() const { return m_overflow; }
    int GetSize() const { return static_cast<int>(m_data.size()); }
    std::vector<uint8_t>& Data() { return m_data; }

private:
    std::vector<uint8_t> m_data;
    bool m_overflow = false;
    uint8_t* m_window = nullptr;  // the block's first byte, for a window
    int m_from = 0, m_end = 0;    // a window's bounds in the block
};

// One record as a walk sees it.
struct mcMoveRecord {
    int offset = -1;
    int32_t type = 0;
    mcMovePoint from, to;  // A from the record for the rotary family, else 0
    int32_t size = 0;
};

inline bool mcIsRotaryMoveType(int32_t type) { return (type & mcMoveRotaryBit) != 0; }
inline bool mcIsTerminatorType(int32_t type) { return type == mcMoveToolpathEnd || type == mcMoveRotaryToolpathEnd; }

// The fields of an arc head behind the common head.
struct mcArcHead {
    double radius = 0.0;
    double bulge = 0.0;  // negative clockwise
    mcMovePoint centre, mid;  // A unused
    double sweep = 0.0;  // degrees
    int32_t pieces = 0;
};

// Writers: cursor null measures only. The plain writers answer the bytes written (or measured).
int mcWriteLineMove(int32_t type, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer, int offset);
int mcWritePointMove(int32_t type, const mcMovePoint& point, mcMoveCursor* buffer, int offset);
int mcWriteArcMove(int32_t type, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer, int offset,
                   double radius, double bulge, const mcMovePoint& centre, const mcMovePoint& mid, double sweepDegrees,
                   int32_t pieces);
// What an arc span becomes in the records at a tolerance, worked out once for every pass that cuts
// it: a single feed (too flat or too short to keep whole), or an arc head with its pieces.
struct mcArcMoves {
    bool valid = false;   // false: the span cannot be flattened
    bool asLine = false;
    double radius = 0.0, bulge = 0.0, sweepDegrees = 0.0;
    float centreX = 0.0f, centreY = 0.0f, midX = 0.0f, midY = 0.0f;
    std::vector<gePoint2> pieceEnds;  // the end of every piece, the arc's end last
};
void mcPrepareArcMoves(const vdArcSpan& span, double tolerance, mcArcMoves& arc);
// The records of a prepared arc from from to to, all at from's Z; 0 when it is not valid. Its bytes
// are answered in 64 bits: measured, the pieces of an arc flattened finely may pass an int.
int64_t mcWriteArcMoves(const mcArcMoves& arc, const mcMovePoint& from, const mcMovePoint& to, mcMoveCursor* buffer,
                        int offset);
// An arc record with its pieces, or one feed for a flat arc; 0 when the span cannot be flattened.
int64_t mcWriteArcOrLineMoves(const vdArcSpan& span, const mcMovePoint& from, const mcMovePoint& to,
                              mcMoveCursor* buffer, int offset, double tolerance, std::vector<gePoint3>& points);

// Reads the record at offset; false when its head does not fit in the block.
bool mcReadMoveRecord(const uint8_t* data, int size, int offset, mcMoveRecord& record);
// The first record a walk visits, or -1. takeArcs: arc heads are visited (and their pieces
// stepped over); otherwise the pieces are visited. Type-5 blocks are always stepped over.
int mcFirstMoveRecord(const uint8_t* data, int size, bool takeArcs);
// The record after the one at offset by the next-record rule, or -1 at the terminator, at the
// end of the block or at a record that does not fit. arcHead and pieces (when given) tell
// whether the next record in the block is an arc head and its piece count.
int mcNextMoveRecord(const uint8_t* data, int size, int offset, bool takeArcs, bool* arcHead = nullptr,
                     int* pieces = nullptr);
// The end point of the record at offset: its "to" X, Y, Z, and its "to" angle for the rotary
// family (0 otherwise); an unset point when the record does not fit.
mcMovePoint mcMoveRecordGetEndPoint(const uint8_t* data, int size, int offset);
// Sizes at least 32 (40 for the rotary family), arc heads of 88 with their pieces inside the
// block, and a terminator (type 10 or 263) inside it.
bool mcIsMoveBufferSound(const uint8_t* data, int size);

bool mcReadArcHead(const uint8_t* data, int size, int offset, mcArcHead& arc);
void mcStoreArcHead(uint8_t* data, int offset, const mcArcHead& arc);

// Writes the head fields of the record at offset (bounds checked by the caller's walk).
void mcStoreMovePoints(uint8_t* data, int offset, const mcMovePoint& from, const mcMovePoint& to);
void mcStoreMoveType(uint8_t* data, int offset, int32_t type);

// The walk's steps are inline: every output, drawing and simulation goes through them once per
// record.
namespace mc_detail {
template <typename T>
inline T Get(const uint8_t* data, int offset)
{
    T v;
    std::memcpy(&v, data + offset, sizeof v);
    return v;
}

template <typename T>
inline void Put(uint8_t* data, int offset, T v)
{
    std::memcpy(data + offset, &v, sizeof v);
}

// The size a record at offset occupies in the block, pieces of an arc included; 0 when it does
// not fit or its size is impossible.
inline int RecordExtent(const uint8_t* data, int size, int offset)
{
    if (offset < 0 || offset > size - mcMoveHeadSize)
        return 0;
    const int32_t type = Get<int32_t>(data, offset);
    if (type == mcMoveBlock64)
        return offset <= size - mcBlock64Size ? mcBlock64Size : 0;
    const int32_t recSize = Get<int32_t>(data, offset + 28);
    if (recSize < (mcIsRotaryMoveType(type) ? mcRotaryHeadSize : mcMoveHeadSize) || recSize > size - offset)
        return 0;
    if (type != mcMoveTypeArc)
        return recSize;
    if (recSize < mcArcHeadSize)
        return 0;
    const int32_t pieces = Get<int32_t>(data, offset + 80);
    if (pieces < 0 || pieces > (size - offset - recSize) / mcMoveHeadSize)
        return 0;
    return recSize + pieces * mcMoveHeadSize;
}

// Applies the skipping part of the next-record rule to a candidate record.
inline int Settle(const uint8_t* data, int size, int offset, bool takeArcs)
{
    for (;;) {
        if (offset < 0 || offset > size - mcMoveHeadSize)
            return -1;
        const int32_t type = Get<int32_t>(data, offset);
        if (mcIsTerminatorType(type))
            return -1;
        if (RecordExtent(data, size, offset) == 0)
            return -1;
        if (type == mcMoveTypeArc && !takeArcs) {
            offset += Get<int32_t>(data, offset + 28);
            continue;
        }
        if (type == mcMoveBlock64) {
            offset += mcBlock64Size;
            continue;
        }
        return offset;
    }
}

}  // namespace mc_detail

inline bool mcReadMoveRecord(const uint8_t* data, int size, int offset, mcMoveRecord& r)
{
    if (!data || offset < 0 || offset > size - mcMoveHeadSize)
        return false;
    r.offset = offset;
    r.type = mc_detail::Get<int32_t>(data, offset);
    r.from = {mc_detail::Get<float>(data, offset + 4), mc_detail::Get<float>(data, offset + 8), mc_detail::Get<float>(data, offset + 12), 0.0f};
    r.to = {mc_detail::Get<float>(data, offset + 16), mc_detail::Get<float>(data, offset + 20), mc_detail::Get<float>(data, offset + 24), 0.0f};
    r.size = mc_detail::Get<int32_t>(data, offset + 28);
    if (mcIsRotaryMoveType(r.type)) {
        if (offset > size - mcRotaryHeadSize)
            return false;
        r.from.a = mc_detail::Get<float>(data, offset + 32);
        r.to.a = mc_detail::Get<float>(data, offset + 36);
    }
    return true;
}

inline int mcFirstMoveRecord(const uint8_t* data, int size, bool takeArcs)
{
    if (!data || size <= mcMinMoveBufferSize)
        return -1;
    return mc_detail::Settle(data, size, 0, takeArcs);
}

inline int mcNextMoveRecord(const uint8_t* data, int size, int offset, bool takeArcs, bool* arcHead, int* pieces)
{
    if (arcHead)
        *arcHead = false;
    if (pieces)
        *pieces = 0;
    if (!data || offset < 0 || offset > size - mcMoveHeadSize)
        return -1;
    const int32_t type = mc_detail::Get<int32_t>(data, offset);
    int next;
    if (type == mcMoveBlock64) {
        next = offset + mcBlock64Size;
    } else {
        // An arc head steps over its pieces; a piece (or any other record) over itself.
        const int extent = mc_detail::RecordExtent(data, size, offset);
        if (extent == 0)
            return -1;
        next = offset + extent;
    }
    if (next <= size - mcMoveHeadSize && mc_detail::Get<int32_t>(data, next) == mcMoveTypeArc &&
        mc_detail::RecordExtent(data, size, next) != 0) {
        if (arcHead)
            *arcHead = true;
        if (pieces)
            *pieces = mc_detail::Get<int32_t>(data, next + 80);
    }
    return mc_detail::Settle(data, size, next, takeArcs);
}


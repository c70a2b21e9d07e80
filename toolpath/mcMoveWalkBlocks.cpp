#include "toolpath/mcMoveWalkBlocks.h"

#include <algorithm>

#include "geometry/vdRegionRunner.h"
#include "util/utThreadPool.h"

int mcMoveWalkSizes::leastBytes = 1 << 20;
size_t mcMoveWalkSizes::blockRecords = 16384;

namespace {
bool IsContourMark(int32_t type)
{
    return type == mcMoveContourStart || type == mcMoveContourEnd || type == mcMoveRotaryContourStart ||
           type == mcMoveRotaryContourEnd;
}

// A piece the walk without arcs steps onto and off again by its own 32 bytes, that moves the tool
// and ends nothing: then stepping over the arc whole lands where the walk of its pieces does.
bool IsPlainPiece(const uint8_t* data, int offset)
{
    const int32_t type = mc_detail::Get<int32_t>(data, offset);
    return mc_detail::Get<int32_t>(data, offset + 28) == mcMoveHeadSize && !mcIsRotaryMoveType(type) &&
           !IsContourMark(type) && type != mcMoveTypeArc && type != mcMoveBlock64 && !mcIsTerminatorType(type);
}
}  // namespace

bool mcCanWalkSideBySide()
{
    // While an operation runs under its bar the threads are its own: a paint its bar lets through
    // walks on the calling thread rather than wait behind the operation's pieces.
    return utThreadPool::Shared().ThreadCount() > 1 && !utThreadPool::InTask() && !vdPoolHeldByStep();
}

bool mcWalkSideBySide(size_t bytes)
{
    return bytes >= static_cast<size_t>(std::max(mcMoveWalkSizes::leastBytes, 0)) && mcCanWalkSideBySide();
}

std::vector<mcMoveWalkBlock> mcSplitMoveWalk(const uint8_t* data, int size, size_t records,
                                             bool (*canStart)(int32_t type))
{
    std::vector<mcMoveWalkBlock> blocks;
    const int first = mcFirstMoveRecord(data, size, false);
    if (first < 0)
        return blocks;
    records = std::max<size_t>(records, 1);
    blocks.push_back({first, -1, -1});
    int placed = -1;
    size_t held = 0;
    // Stepping over arcs whole (their pieces are only looked at, not walked) keeps this cheap
    // beside the walks it splits. Looking at the pieces as it goes reads the moves in order, which
    // the memory serves faster than records far apart: leaving the pieces to the threads was slower.
    for (int off = mcFirstMoveRecord(data, size, true); off >= 0; off = mcNextMoveRecord(data, size, off, true)) {
        const int32_t type = mc_detail::Get<int32_t>(data, off);
        if (type == mcMoveTypeArc) {
            const int piece = off + mc_detail::Get<int32_t>(data, off + 28);
            const int pieces = mc_detail::Get<int32_t>(data, off + 80);
            for (int i = 0; i < pieces; ++i)
                if (!IsPlainPiece(data, piece + i * mcMoveHeadSize))
                    return {};
            if (pieces > 0)
                placed = piece + (pieces - 1) * mcMoveHeadSize;
            held += static_cast<size_t>(pieces);
            continue;
        }
        if (held >= records && off != first && (!canStart || canStart(type))) {
            blocks.back().end = off;
            blocks.push_back({off, -1, placed});
            held = 0;
        }
        if (!IsContourMark(type))
            placed = off;
        ++held;
    }
    return blocks;
}

// The walk of a move buffer with arcs as their pieces (as the 3D view and the bounds walk it) cut
// into blocks that the program's threads walk side by side: each block knows where the walk
// before it left the tool, so that walking the blocks one after the other is the walk itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolpath/mcMoveBuffer.h"

struct mcMoveWalkBlock {
    int begin = -1;   // offset of the block's first record
    int end = -1;     // offset of the next block's first record; -1: the block runs to the walk's end
    int placed = -1;  // the last record before the block that moves the tool (not a contour's
                      // start or end mark); -1 when none does
};

// Sizes of a walk done side by side; tests lower them to split small buffers.
struct mcMoveWalkSizes {
    // A buffer of fewer bytes is walked on the calling thread.
    static int leastBytes;
    // Records (pieces counted) a block holds, about.
    static size_t blockRecords;
};

// Whether walks may go side by side: more than one thread, not already inside a piece of a run,
// and no operation running under its bar.
bool mcCanWalkSideBySide();
// Whether a walk over this many bytes goes side by side: large enough, and walks may.
bool mcWalkSideBySide(size_t bytes);

// The walk cut into blocks of about `records` records each, every block but the first starting
// at a record whose type canStart allows (null: any). Empty when the buffer has no records or its
// arcs hold pieces the walk would not step through one by one (the walk then stays whole).
std::vector<mcMoveWalkBlock> mcSplitMoveWalk(const uint8_t* data, int size, size_t records,
                                             bool (*canStart)(int32_t type) = nullptr);

// The block's records, arcs as their pieces, in the walk's order.
template <typename F>
void mcWalkMoveBlock(const uint8_t* data, int size, const mcMoveWalkBlock& block, F&& f)
{
    for (int off = block.begin; off >= 0 && off != block.end; off = mcNextMoveRecord(data, size, off, false)) {
        mcMoveRecord r;
        if (!mcReadMoveRecord(data, size, off, r))
            return;
        f(r);
    }
}

// The moves of a toolpath as the 3D view last drew them (a line batch), with what they were drawn
// for: the toolpath draws the batch again while none of that changed, instead of walking every
// move at every paint. A composite keeps one batch for all its children.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/b3dLineBatch.h"
#include "geometry/gePoint3.h"
#include "toolpath/mcMoveWalkBlocks.h"

#include "geometry/mcToolpathShowOptions.h"

class b3dGraphicsView;
class mcToolpath;
struct mcDrawBuild;

struct mcToolpathDrawCache {
    struct Key {
        const uint8_t* moves = nullptr;
        int size = 0;
        uint64_t revision = 0;
        bool rapids = false, plunges = false, retracts = false;
        gePoint3 start;
        double startZ = 0.0, safeZ = 0.0;
        // The tolerance the batch was asked for (the batch may hold a coarser one).
        double tolerance = 0.0;
        bool operator==(const Key&) const = default;
    };
    // How many times coarser than its own tolerance a batch may be asked for and still serve: a
    // zoom out draws the finer batch again instead of walking every move for a coarser one (the
    // few points more cost the screen nothing that shows).
    static constexpr double coarserServed = 16.0;
    // The points a batch may hold between its strips' ends; a walk that makes more is done again
    // coarser (tests lower it).
    static size_t maxInnerPoints;
    // The points of a batch made in a paint from which drawing it is left to the next paint of a
    // view that paints in steps (tests lower it).
    static size_t paintStepPoints;

    // Whether the batch kept serves a paint that asks for key: the same moves, options and start,
    // and a tolerance no coarser than coarserServed times the one the batch was asked for, nor
    // finer than it unless the batch had to be made coarser for its size (a walk for a finer one
    // would be made as coarse again). While the view is dragged, any tolerance serves; the
    // release paints again.
    bool Serves(const Key& asked, bool fastDrawing) const;

    // A batch made on a worker (mcDrawAside) is drawn from the first paint after it arrived; until
    // then the paints draw the batch kept before when it shows the same moves, else nothing. The
    // bytes of moves from which a batch is made so (tests lower them).
    static size_t asideBytes;

    mcToolpathDrawCache() = default;
    // A batch still being made for the cache is no longer wanted: its worker stops soon.
    ~mcToolpathDrawCache();
    mcToolpathDrawCache(const mcToolpathDrawCache&) = delete;
    mcToolpathDrawCache& operator=(const mcToolpathDrawCache&) = delete;

    Key key;
    b3dLineBatch batch;
    bool ok = true;
    // False while the cache only waits for a batch being made (building).
    bool made = true;
    std::shared_ptr<mcDrawBuild> building;
};

// Whether a walk that has made `inner` points between its strips' ends over the part of the moves
// walked must stop: the batch holds, or on its way will hold, more than it may keep at its
// tolerance. It answers true for any larger inner at the same part too, and may be asked from
// several threads at once.
using mcDrawFull = std::function<bool(double part, size_t inner)>;
// One walk of the moves into a batch at its tolerance, and what came of it.
struct mcDrawPass {
    // Recorded into by the view, or filled by the walk itself (from pieces walked side by side).
    b3dLineBatch& batch;
    // Asked as the walk goes, when given: the walk may stop early once it answers true.
    mcDrawFull full;
    // Set when the batch is no longer wanted: a walk on a worker stops soon, its batch unfinished.
    const std::atomic<bool>* cancel = nullptr;
    // The options a walk on a worker draws with, taken when it was asked for (it reads nothing of
    // the program's); none: the program's own, and the rotary wrap as it is.
    const mcToolpathShowOptions* show = nullptr;
    // How much of the moves the walk went through (1: all of them).
    double done = 1.0;
    // When the walk stopped early or left the batch unfilled: the points between strips' ends it
    // made (the batch is walked again coarser, so it may hold less).
    size_t inner = 0;
    // False when the walk went to its end but left the batch unfilled, full as it was at its end.
    bool filled = true;
    // When given, a batch at the tolerance the next walk most likely takes (a walk just over the
    // limit takes four times its own): the walk may make that walk too, on the way, saying so in
    // coarserMade, with its outcome in the fields below as this walk's are.
    b3dLineBatch* coarser = nullptr;
    bool coarserMade = false;
    double coarserDone = 1.0;
    size_t coarserInner = 0;
    bool coarserFilled = true;
};

// What walks the moves; its answer is whether every move could be drawn.
using mcDrawWalk = std::function<bool(mcDrawPass& pass)>;

// A walk that may run on a worker thread while the window goes on: it touches no view and reads
// of the toolpaths listed only their moves, which stay as they are while it runs (a toolpath
// whose moves change or that goes first stops it, mcStopDrawBuildsReading).
struct mcDrawAside {
    mcDrawWalk walk;
    std::vector<const mcToolpath*> reads;
};
// Makes the walk on a worker when a batch is to be made (not at every paint); false when the
// moves are not walked so (the batch is then made in the paint).
using mcMakeDrawAside = std::function<bool(mcDrawAside& aside)>;

// Draws the batch kept in cache when it serves key, else walks the moves again into a new batch
// kept there, and draws that. With aside making a walk and a view that takes batches made on a worker
// (b3dGraphicsView::GetBatchArrival), the new batch is made there (the segments the window draws
// from too) and drawn by the paint after it arrived.
bool mcDrawKeptBatch(std::unique_ptr<mcToolpathDrawCache>& cache, b3dGraphicsView* view,
                     const mcToolpathDrawCache::Key& key, const mcDrawWalk& walk,
                     const mcMakeDrawAside& aside = {});

// Stops every batch being made on a worker that reads the toolpath, and waits for its worker to
// end (it checks often): called before the toolpath's moves change or the toolpath goes.
void mcStopDrawBuildsReading(const mcToolpath* toolpath);
// Stops every batch being made on a worker and waits for them (the 3D view closes).
void mcStopAllDrawBuilds();
// Workers making batches that have not been waited for yet (tests).
size_t mcDrawBuildsRunning();

// One part of a drawing walked side by side: a block of one toolpath's own moves (none: a part
// that draws nothing), and whether it closes an item, the step after which a walk item by item
// asks whether the batch is full.
struct mcDrawPart {
    const mcToolpath* toolpath = nullptr;
    mcMoveWalkBlock block;
    bool whole = true;  // the toolpath's whole walk (block is not used)
    bool last = true;   // the block ends the toolpath's walk
    bool itemEnd = true;
    // The toolpath's moves and heights as they were when the part was made: a walk on a worker
    // reads nothing else of it.
    const uint8_t* moves = nullptr;
    int size = 0;
    double startZ = 0.0, safeZ = 0.0;
};

// Appends the parts of a walk of the toolpath's own moves: the whole walk as one part, or blocks
// of it when its buffer is large (mcMoveWalkSizes). The last part closes an item. Answers the
// bytes of moves they walk.
size_t mcAddDrawParts(const mcToolpath& toolpath, std::vector<mcDrawPart>& parts);

// Walks the parts on the program's threads, each into a piece of its own (no view is touched),
// and joins the pieces in order into the pass's batch: the strips a walk of them one after the
// other into a view recording it makes, with the same tolerance. start as mcToolpath::DrawMoves
// takes it. With full given, asks it after each item but the last as that walk would, and stops
// where it would, saying so in the pass; a batch full at the end is left unfilled. Makes the
// coarser walk on the way when the pass asks for it.
bool mcDrawPartsSideBySide(const std::vector<mcDrawPart>& parts, const gePoint3& start, mcDrawPass& pass);

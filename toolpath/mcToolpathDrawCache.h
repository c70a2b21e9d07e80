// The moves of a toolpath as the 3D view last drew them (a line batch), with what they were drawn
// for: the toolpath draws the batch again while none of that changed, instead of walking every
// move at every paint. A composite keeps one batch for all its children.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/b3dLineBatch.h"
#include "geometry/gePoint3.h"

class b3dGraphicsView;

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

    // Whether the batch kept serves a paint that asks for key: the same moves, options and start,
    // and a tolerance no coarser than coarserServed times the one the batch was asked for, nor
    // finer than it unless the batch had to be made coarser for its size (a walk for a finer one
    // would be made as coarse again). While the view is dragged, any tolerance serves; the
    // release paints again.
    bool Serves(const Key& asked, bool fastDrawing) const;

    Key key;
    b3dLineBatch batch;
    bool ok = true;
};

// What walks the moves into a view that records them into a batch. It may ask full(part walked)
// as it goes and stop early once that answers true (the batch holds, or on its way will hold, more
// than it may keep at this tolerance), saying in done how much of the moves it walked (1: all of
// them); its answer is whether every move could be drawn.
using mcDrawWalk = std::function<bool(const std::function<bool(double)>& full, double& done)>;

// Draws the batch kept in cache when it serves key, else walks the moves again into a new batch
// kept there, and draws that.
bool mcDrawKeptBatch(std::unique_ptr<mcToolpathDrawCache>& cache, b3dGraphicsView* view,
                     const mcToolpathDrawCache::Key& key, const mcDrawWalk& walk);

// The moves of a toolpath as the 3D view last drew them (a line batch), with what they were drawn
// for: the toolpath draws the batch again while none of that changed, instead of walking every
// move at every paint.
#pragma once
#include <cstdint>

#include "geometry/b3dLineBatch.h"
#include "geometry/gePoint3.h"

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
    Key key;
    b3dLineBatch batch;
    bool ok = true;
};

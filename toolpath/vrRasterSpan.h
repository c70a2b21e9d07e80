// A raster line piece: a straight span of a raster block's outline that lies on one of the two edge
// lines of its strip. It knows the piece of the neighbouring strip that covers the same line (its
// twin), the block it belongs to and whether a path has taken it. It stores as a plain line span.
#pragma once
#include "geometry/vdLineSpan.h"

struct vrRasterBlock;

class vrRasterSpan : public vdLineSpan {
    DECLARE_SERIAL(vrRasterSpan)
public:
    vrRasterSpan() = default;
    vrRasterSpan(const gePoint3& start, const gePoint3& end) : vdLineSpan(start, end, vdKindLine) {}

    // Copies are plain line spans: the links mean nothing outside the raster creator.
    // (vdLineSpan::Clone does exactly that.)

    vrRasterSpan* m_twin = nullptr;
    vrRasterBlock* m_block = nullptr;
    // Place of the span in its block's outline.
    int m_index = -1;
    bool m_taken = false;

    bool IsFree() const { return !m_taken; }
    // Marks this span and its twin as part of a path.
    void Take()
    {
        m_taken = true;
        if (m_twin)
            m_twin->m_taken = true;
    }
};

// The grid orderer: the area is cut into cells visited in a fixed serpentine (by columns or by
// rows) or nearest first, and the segments inside each cell are taken nearest neighbour first.
// Bounding the nearest-neighbour search to one cell keeps many thousands of segments fast.
#pragma once
#include "geometry/mcTPO_Base.h"

#include "geometry/geBox2.h"

struct mcTPO_GridCell {
    geBox2 m_box;
    int m_column = 0;
    int m_row = 0;
    std::vector<mcTPO_Segment*> m_segments;
};

class mcTPO_Grid : public mcTPO_Base {
public:
    // Modes: 0 columns in a serpentine, 1 rows in a serpentine, 2 cells nearest first (laid out
    // as mode 0).
    mcTPO_Grid(const geBox2& extents, int columns, int rows, int mode);

    bool IsFailed() const override { return m_failed; }
    // Into the first cell, in visiting order, that holds the entry point (borders included), else
    // into the first cell.
    bool AddSegment(mcTPO_Segment* segment) override;
    bool Optimise(const mcTPO_Point& start) override;
    bool GetOrderedSegments(std::vector<mcTPO_Segment*>& out) const override;
    mcTPO_Point GetFirstPoint() const override;
    mcTPO_Point GetLastPoint() const override;

    // The cells in their visiting order.
    const std::vector<mcTPO_GridCell>& GetCells() const { return m_cells; }

private:
    // Orders a cell's segments nearest neighbour first from `at`, which becomes the last exit.
    static void OrderCell(mcTPO_GridCell& cell, mcTPO_Point& at);
    void PlaceCellsNearestFirst(mcTPO_Point at);

    int m_mode;
    geBox2 m_extents;
    std::vector<mcTPO_GridCell> m_cells;
    bool m_failed = false;
};

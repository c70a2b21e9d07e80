// The grid orderer: the area is cut into cells visited in a fixed serpentine (by columns or by
// rows) or nearest first, and the segments inside each cell are taken nearest neighbour first.
// A segment's cell is computed from its entry point, and the nearest waiting segment is found
// through a k-d tree, so hundreds of thousands of segments order in O(n log n); the order is the
// one a plain scan of the segments in visiting order gives, ties included.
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
    // The index in m_cells of the first cell in visiting order whose box holds the point; -1 when none.
    int FindCell(const gePoint2& p) const;

    int m_mode;
    int m_columns = 0;
    int m_rows = 0;
    geBox2 m_extents;
    std::vector<mcTPO_GridCell> m_cells;
    std::vector<int> m_cellAt; // index in m_cells of the cell at column * rows + row
    bool m_failed = false;
};

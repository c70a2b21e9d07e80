#pragma once
// The overlap pass: band parts of distant stretches that meet are shrunk until they no longer do.
// A uniform grid of octagon-bounded parts limits the exact tests to parts that share a cell.

#include <array>
#include <vector>

#include "externallibs/powerapx/src/apx_arena.h"
#include "externallibs/powerapx/src/curve_tparts.h"

namespace apx {

using Octagon = std::array<double, 8>;
Octagon EmptyOctagon();
void OctagonAdd(Octagon& o, Pt p);
void OctagonMerge(Octagon& o, const Octagon& other);

class PartBound {
public:
    void Attach(TPart* p);
    void Update();
    void AddPoint(Pt p) { OctagonAdd(octagon, p); }
    void Merge(const PartBound& other) { OctagonMerge(octagon, other.octagon); }
    bool Overlaps(const PartBound& other) const;

    TPart* part = nullptr;
    // The part's vertex and the one after it, kept here for the test of neighbouring parts,
    // which most pairs that meet settle at once.
    ApxVertex* vertex = nullptr;
    ApxVertex* next = nullptr;
    int side = 0;  // +1 left of the curve, -1 right
    bool dirty = true;
    Octagon octagon = EmptyOctagon();
};

class BandGrid {
public:
    BandGrid(int partCount, double meanEdge, double meanWidth, const Octagon& all);
    struct Range {
        int i0, i1, j0, j1;
    };
    Range CellRange(const Octagon& o) const;
    void Insert(PartBound& bound);
    void Reserve(size_t entries) { entries_.reserve(entries); }
    bool ResolveAll(bool singleClosedCurve);
    bool ResolveCell(std::vector<PartBound*>& cell, bool allSides);

    int Columns() const { return nx_; }
    int Rows() const { return ny_; }
    double CellWidth() const { return cw_; }
    double CellHeight() const { return ch_; }
    // The parts registered in one cell, in insertion order.
    std::vector<PartBound*> Cell(int i, int j) const;

private:
    int Index(double v, double origin, double size, int count, double bias) const;
    void SortByCell();
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    int nx_ = 1, ny_ = 1;
    double cw_ = 1, ch_ = 1;
    // (cell index, part) in insertion order; cells are addressed by column, then row. Only
    // occupied cells cost memory, however fine the grid.
    std::pmr::vector<std::pair<size_t, PartBound*>> entries_{BufferResource()};
};

// At most this many shrinks separate one pair of parts.
constexpr int kMaxShrinks = 150;

class ApxCurve;
// Runs the overlap pass over the band parts of all given curves; false when a pair of parts
// could not be separated.
bool CheckBandOverlaps(const std::vector<ApxCurve*>& curves);

bool ResolvePartPair(PartBound& p, PartBound& r);
// Parts of one vertex or of two neighbouring vertices, which the overlap pass leaves as they are.
inline bool AreNeighbours(const PartBound& p, const PartBound& r) {
    return p.vertex == r.vertex || p.next == r.vertex || r.next == p.vertex;
}
bool PartsCross(const TPart& p, const TPart& r);
bool PartContainsOther(const TPart& p, const TPart& r);

}  // namespace apx

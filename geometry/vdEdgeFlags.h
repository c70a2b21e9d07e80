// One byte per edge of the current Voronoi diagram, for the walks over it: whether the edge is
// one of the inner edges, whether the current walk has passed it, and whether it runs into a
// corner that offsetting should not sharpen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class vdEdgeFlags {
public:
    enum : uint8_t { inner = 1, visited = 2, corner = 4 };

    // All zero for count edges; false (and no flags) when the memory cannot be had.
    bool Allocate(int count);
    void Free();
    int Count() const { return static_cast<int>(m_flags.size()); }

    bool IsInner(int edge) const { return Has(edge, inner); }
    bool IsVisited(int edge) const { return Has(edge, visited); }
    bool IsCorner(int edge) const { return Has(edge, corner); }
    void SetInner(int edge, bool on = true) { Put(edge, inner, on); }
    void SetVisited(int edge, bool on = true) { Put(edge, visited, on); }
    void SetCorner(int edge, bool on = true) { Put(edge, corner, on); }
    void ClearVisited();

private:
    // An edge outside the array has no flags and takes none.
    bool Has(int edge, uint8_t bit) const
    {
        return edge >= 0 && edge < Count() && (m_flags[static_cast<size_t>(edge)] & bit) != 0;
    }
    void Put(int edge, uint8_t bit, bool on);

    std::vector<uint8_t> m_flags;
};

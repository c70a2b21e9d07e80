// What Boost.Polygon's Voronoi builder hands out, recorded as flat arrays of indices: the cells,
// vertices and half-edges of the library's own voronoi_diagram, in the same order and with the
// same links, the degenerate edges and vertices taken out by the same rules. The library's
// diagram keeps a record of five pointers per half-edge in ordinary memory; these arrays are a
// third of that and sit on huge pages, so the toolkit's diagram is read from them directly.
//
// Half-edges come in pairs (2 k and 2 k + 1 are twins); an index of -1 is the library's null.
#pragma once
#include "util/utLargeAllocator.h"

#include <boost/polygon/voronoi_diagram.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>

class vdVoronoiRecorder {
public:
    struct Cell {
        std::size_t source = 0; // the site's index as inserted
        boost::polygon::SourceCategory category = boost::polygon::SOURCE_CATEGORY_SINGLE_POINT;
        int incident = -1;      // -1: a degenerate cell
    };
    struct Vertex {
        double x = 0.0;
        double y = 0.0;
        int incident = -1;
    };
    struct HalfEdge {
        int cell = -1;
        int vertex = -1; // where the half-edge starts; its end is its twin's start
        int next = -1;
        int prev = -1;
    };

    const utLargeVector<Cell>& Cells() const { return m_cells; }
    const utLargeVector<Vertex>& Vertices() const { return m_vertices; }
    const utLargeVector<HalfEdge>& HalfEdges() const { return m_edges; }

    // --- The builder's side (boost::polygon::voronoi_builder::construct).
    void _reserve(std::size_t sites)
    {
        m_cells.reserve(sites);
        m_vertices.reserve(sites << 1);
        m_edges.reserve((sites << 2) + (sites << 1));
    }

    template <typename CT>
    void _process_single_site(const boost::polygon::detail::site_event<CT>& site)
    {
        m_cells.push_back(CellOf(site));
    }

    // A new bisector of two sites; the second one is new and gets its cell.
    template <typename CT>
    std::pair<void*, void*> _insert_new_edge(const boost::polygon::detail::site_event<CT>& site1,
                                             const boost::polygon::detail::site_event<CT>& site2)
    {
        const int e = NewPair(site1.sorted_index(), site2.sorted_index());
        if (m_cells.empty())
            m_cells.push_back(CellOf(site1));
        m_cells.push_back(CellOf(site2));
        return {Handle(e), Handle(e + 1)};
    }

    // A new bisector starting at the vertex where the half-edges 1-2 and 2-3 meet.
    template <typename CT1, typename CT2>
    std::pair<void*, void*> _insert_new_edge(const boost::polygon::detail::site_event<CT1>& site1,
                                             const boost::polygon::detail::site_event<CT1>& site3,
                                             const boost::polygon::detail::circle_event<CT2>& circle, void* data12,
                                             void* data23)
    {
        const int e12 = Index(data12), e23 = Index(data23);
        const int v = static_cast<int>(m_vertices.size());
        m_vertices.push_back({circle.x(), circle.y(), -1});
        m_edges[e12].vertex = v;
        m_edges[e23].vertex = v;
        const int n = NewPair(site1.sorted_index(), site3.sorted_index());
        m_edges[n + 1].vertex = v;
        m_edges[e12].prev = n;
        m_edges[n].next = e12;
        m_edges[Twin(e12)].next = e23;
        m_edges[e23].prev = Twin(e12);
        m_edges[Twin(e23)].next = n + 1;
        m_edges[n + 1].prev = Twin(e23);
        return {Handle(n), Handle(n + 1)};
    }

    void _build()
    {
        RemoveDegenerateEdges();
        for (int h = 0; h < static_cast<int>(m_edges.size()); ++h) {
            m_cells[m_edges[h].cell].incident = h;
            if (m_edges[h].vertex >= 0)
                m_vertices[m_edges[h].vertex].incident = h;
        }
        RemoveDegenerateVertices();
        LinkInfiniteEdges();
    }

private:
    static int Twin(int h) { return h ^ 1; }
    int RotNext(int h) const { return Twin(m_edges[h].prev); }
    int RotPrev(int h) const { return m_edges[Twin(h)].next; }
    static void* Handle(int h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h) + 1); }
    static int Index(void* handle) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(handle) - 1); }

    template <typename Site>
    static Cell CellOf(const Site& site)
    {
        return {site.initial_index(), site.source_category(), -1};
    }

    int NewPair(std::size_t cell1, std::size_t cell2)
    {
        const int e = static_cast<int>(m_edges.size());
        m_edges.push_back({static_cast<int>(cell1), -1, -1, -1});
        m_edges.push_back({static_cast<int>(cell2), -1, -1, -1});
        return e;
    }

    bool SameVertex(int a, int b) const
    {
        // The library's test: both coordinates within 128 units in the last place.
        constexpr unsigned kUlps = 128;
        const boost::polygon::detail::ulp_comparison<double> cmp;
        const Vertex& p = m_vertices[a];
        const Vertex& q = m_vertices[b];
        return cmp(p.x, q.x, kUlps) == cmp.EQUAL && cmp(p.y, q.y, kUlps) == cmp.EQUAL;
    }

    // An edge whose two ends coincide goes; the edges at its far end move to its near end.
    void RemoveEdge(int e1)
    {
        const int e2 = Twin(e1);
        const int vertex = m_edges[e1].vertex;
        for (int h = RotNext(e2); h != e2; h = RotNext(h))
            m_edges[h].vertex = vertex;
        const int e1RotPrev = RotPrev(e1), e1RotNext = RotNext(e1);
        const int e2RotPrev = RotPrev(e2), e2RotNext = RotNext(e2);
        m_edges[Twin(e1RotNext)].next = e2RotPrev;
        m_edges[e2RotPrev].prev = Twin(e1RotNext);
        m_edges[e1RotPrev].prev = Twin(e2RotNext);
        m_edges[Twin(e2RotNext)].next = e1RotPrev;
    }

    void RemoveDegenerateEdges()
    {
        int last = 0;
        const int count = static_cast<int>(m_edges.size());
        for (int it = 0; it < count; it += 2) {
            const int v1 = m_edges[it].vertex, v2 = m_edges[it + 1].vertex;
            if (v1 >= 0 && v2 >= 0 && SameVertex(v1, v2)) {
                RemoveEdge(it);
                continue;
            }
            if (it != last) {
                // The pair moves down; its neighbours' links follow it.
                const int e1 = last, e2 = last + 1;
                m_edges[e1] = m_edges[it];
                m_edges[e2] = m_edges[it + 1];
                if (m_edges[e1].prev >= 0) {
                    m_edges[m_edges[e1].prev].next = e1;
                    m_edges[m_edges[e2].next].prev = e2;
                }
                if (m_edges[e2].prev >= 0) {
                    m_edges[m_edges[e1].next].prev = e1;
                    m_edges[m_edges[e2].prev].next = e2;
                }
            }
            last += 2;
        }
        m_edges.resize(static_cast<std::size_t>(last));
    }

    void RemoveDegenerateVertices()
    {
        int last = 0;
        for (int i = 0; i < static_cast<int>(m_vertices.size()); ++i) {
            if (m_vertices[i].incident < 0)
                continue;
            if (i != last) {
                m_vertices[last] = m_vertices[i];
                const int first = m_vertices[last].incident;
                int h = first;
                do {
                    m_edges[h].vertex = last;
                    h = RotNext(h);
                } while (h != first);
            }
            ++last;
        }
        m_vertices.resize(static_cast<std::size_t>(last));
    }

    // The half-edges that run to infinity close each boundary cell's ring of links.
    void LinkInfiniteEdges()
    {
        if (m_vertices.empty()) {
            // Parallel lines only: each half-edge links to its neighbour in the list.
            const int count = static_cast<int>(m_edges.size());
            if (count == 0)
                return;
            m_edges[0].next = m_edges[0].prev = 0;
            int e1 = 1;
            for (int it = 2; it < count; it += 2) {
                const int e2 = it;
                m_edges[e1].next = m_edges[e1].prev = e2;
                m_edges[e2].next = m_edges[e2].prev = e1;
                e1 = it + 1;
            }
            m_edges[e1].next = m_edges[e1].prev = e1;
            return;
        }
        for (const Cell& cell : m_cells) {
            if (cell.incident < 0)
                continue;
            int left = cell.incident;
            while (m_edges[left].prev >= 0) {
                left = m_edges[left].prev;
                if (left == cell.incident)
                    break;
            }
            if (m_edges[left].prev >= 0)
                continue;
            int right = cell.incident;
            while (m_edges[right].next >= 0)
                right = m_edges[right].next;
            m_edges[left].prev = right;
            m_edges[right].next = left;
        }
    }

    utLargeVector<Cell> m_cells;
    utLargeVector<Vertex> m_vertices;
    utLargeVector<HalfEdge> m_edges;
};

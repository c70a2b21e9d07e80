// The diagrams of small inputs kept for the next input on the same grid points. A drawing of
// many equal shapes (a grid of holes, nested copies of a part, the letters of a text) hands the
// toolkit each shape alone, on the integer grid of its own box: equal shapes at other places
// mostly come out as the very same grid sites, and their diagram is the same to the last bit.
// Building it again cost most of the time of a profile of many small circles (the chord points
// of a circle take the builder's exact arithmetic).
//
// A diagram is looked up by everything Build reads of the sites (the grid coordinates of the
// points and the points each segment joins) and compared in full, never by a hash alone. The
// cache holds up to a limit of bytes and forgets the diagram used longest ago; it is
// shared by the threads that build diagrams side by side.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "externallibs/voronoi/vdVoronoiDiagram.h"

class vdDiagramCache {
public:
    // Inputs of more segments than this are built without the cache: a large drawing seldom
    // comes twice, and its diagram would push many small ones out.
    static constexpr size_t kMaxSegments = 4096;
    static constexpr size_t kDefaultLimit = size_t(32) << 20;

    static vdDiagramCache& Shared();

    // Builds the diagram of the sites into `diagram` as Build does, or gives it the diagram
    // kept for the same grid sites. False as Build answers false.
    bool Build(vdVoronoiDiagram& diagram, vdVoronoiSites&& sites, vdKitWork& work);

    // The bytes the kept diagrams may take; 0 keeps none (every diagram is built).
    void SetLimit(size_t bytes);
    size_t Limit() const;
    void Clear();
    // How often a diagram was found and how often one was built and kept, since the start.
    long Hits() const;
    long Kept() const;

private:
    struct Entry {
        std::vector<int32_t> key;
        vdVoronoiDiagram::BuiltShape shape;
        long steps = 0; // the progress steps Build counted, counted again for the kept one
        size_t bytes = 0;
    };
    using EntryPtr = std::shared_ptr<const Entry>;

    static std::vector<int32_t> KeyOf(const vdVoronoiSites& sites);
    static uint64_t HashOf(const std::vector<int32_t>& key);
    EntryPtr Find(const std::vector<int32_t>& key, uint64_t hash);
    void Keep(EntryPtr entry, uint64_t hash);
    void TrimLocked();

    mutable std::mutex m_mutex;
    size_t m_limit = kDefaultLimit;
    size_t m_bytes = 0;
    long m_hits = 0;
    long m_kept = 0;
    // Most recently used first.
    std::list<std::pair<uint64_t, EntryPtr>> m_order;
    std::unordered_multimap<uint64_t, std::list<std::pair<uint64_t, EntryPtr>>::iterator> m_index;
};

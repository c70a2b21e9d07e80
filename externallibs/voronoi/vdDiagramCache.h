// The diagrams of small inputs kept for the next input on the same grid points. A drawing of
// many equal shapes (a grid of holes, nested copies of a part, the letters of a text) hands the
// toolkit each shape alone, on the integer grid of its own box: equal shapes at other places
// mostly come out as the very same grid sites, and their diagram is the same to the last bit.
// Building it again cost most of the time of a profile of many small circles (the chord points
// of a circle take the builder's exact arithmetic).
//
// A diagram is looked up by everything Build reads of the sites (the grid coordinates of the
// points and the points each segment joins) and compared in full, never by a hash alone. The
// cache holds up to a limit of bytes and forgets the diagram used longest ago; it is shared by
// the threads that build diagrams side by side.
#pragma once
#include <atomic>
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
    // Forgets the kept diagrams and the sites seen once.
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
    using Order = std::list<std::pair<uint64_t, EntryPtr>>;

    // The diagrams are kept in shards by their hash, each with a lock of its own, so threads
    // building side by side seldom wait for each other. A diagram is kept only when its sites
    // come a second time: a drawing of unlike shapes copies none.
    static constexpr size_t kShards = 16;
    static constexpr size_t kSeenSlots = 1024; // per shard
    struct Shard {
        mutable std::mutex mutex;
        size_t bytes = 0;
        Order order; // most recently used first
        std::unordered_multimap<uint64_t, Order::iterator> index;
        std::vector<uint64_t> seen = std::vector<uint64_t>(kSeenSlots, 0);
    };

    static std::vector<int32_t> KeyOf(const vdVoronoiSites& sites);
    static uint64_t HashOf(const std::vector<int32_t>& key);
    Shard& ShardOf(uint64_t hash) { return m_shards[hash % kShards]; }
    // The kept entry, or null; `again` tells whether the hash was seen before.
    EntryPtr Find(const std::vector<int32_t>& key, uint64_t hash, bool& again);
    void Keep(EntryPtr entry, uint64_t hash);
    // Drops the entries used longest ago until the shard fits its part of the limit; hands them
    // back to be freed outside the lock.
    static void Trim(Shard& shard, size_t limit, std::vector<EntryPtr>& dropped);

    Shard m_shards[kShards];
    std::atomic<size_t> m_limit{kDefaultLimit};
    std::atomic<long> m_hits{0};
    std::atomic<long> m_kept{0};
};

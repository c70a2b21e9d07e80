/*
 * Reuses finished Voronoi shapes when the same sites come round again. Build turns the sites into
 * an exact integer key, hashes it and asks Find; a hit is adopted by the diagram, while a miss is
 * built and passed to Keep only if its hash was already noted by an earlier miss. Entries live in
 * shards, each with its own mutex, a list ordered by last use and a hash index into that list.
 * Trim drops entries from the list's tail when a shard exceeds its share of the byte limit.
 */
#include "externallibs/voronoi/vdDiagramCache.h"

#include <algorithm>
#include <iterator>
#include <utility>

vdDiagramCache& vdDiagramCache::Shared()
{
    static vdDiagramCache cache;
    return cache;
}

// The two counts come first so that different sites cannot flatten to the same key. Points (0,0)
// and (5,0) joined by one segment give 2, 1, 0, 0, 5, 0, 0, 1. An empty result therefore only
// means that a coordinate did not fit.
std::vector<int32_t> vdDiagramCache::KeyOf(const vdVoronoiSites& sites)
{
    std::vector<int32_t> key;
    // The lone points are the points no segment joins: they follow from the rest.
    key.reserve(2 + 2 * sites.points.size() + 2 * sites.segments.size());
    key.push_back(static_cast<int32_t>(sites.points.size()));
    key.push_back(static_cast<int32_t>(sites.segments.size()));
    for (const vdKitPointSite& p : sites.points) {
        const auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        // Grid points are whole numbers well inside 32 bits; anything else is not looked up.
        if (static_cast<double>(x) != p.x || static_cast<double>(y) != p.y)
            return {};
        key.push_back(x);
        key.push_back(y);
    }
    for (const vdKitSegmentSite& s : sites.segments) {
        key.push_back(s.start);
        key.push_back(s.end);
    }
    return key;
}

uint64_t vdDiagramCache::HashOf(const std::vector<int32_t>& key)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ key.size();
    for (const int32_t v : key) {
        // Going through uint32_t stops a negative value from sign-extending into the upper half of
        // the hash.
        h ^= static_cast<uint32_t>(v);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return h;
}

bool vdDiagramCache::Build(vdVoronoiDiagram& diagram, vdVoronoiSites&& sites, vdKitWork& work)
{
    if (sites.points.empty() || sites.segments.size() > kMaxSegments || Limit() == 0)
        return diagram.Build(std::move(sites), work);
    // The key must be taken before the sites are moved into the diagram.
    std::vector<int32_t> key = KeyOf(sites);
    if (key.empty())
        return diagram.Build(std::move(sites), work);
    const uint64_t hash = HashOf(key);
    bool again = false;
    if (const EntryPtr found = Find(key, hash, again)) {
        diagram.AdoptBuiltShape(found->shape, std::move(sites));
        // A hit charges the steps the original build took, so it can still end in an abort.
        work.Step(found->steps);
        return !work.Aborted();
    }
    // The work may already carry steps: 100 before and 340 after records 240.
    const long before = work.steps.load(std::memory_order_relaxed);
    if (!diagram.Build(std::move(sites), work))
        return false;
    // A first sighting is not copied; normally the second build is kept and the third request
    // hits.
    if (!again)
        return true;
    auto entry = std::make_shared<Entry>();
    entry->key = std::move(key);
    entry->shape = diagram.CopyBuiltShape();
    entry->steps = work.steps.load(std::memory_order_relaxed) - before;
    entry->bytes = entry->shape.Bytes() + entry->key.size() * sizeof(int32_t) + sizeof(Entry);
    Keep(std::move(entry), hash);
    return true;
}

vdDiagramCache::EntryPtr vdDiagramCache::Find(const std::vector<int32_t>& key, uint64_t hash, bool& again)
{
    Shard& shard = ShardOf(hash);
    std::lock_guard<std::mutex> lock(shard.mutex);
    const auto [from, to] = shard.index.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const auto place = it->second;
        if (place->second->key != key)
            continue;
        // Splicing moves the entry to the front without invalidating the iterators held in the
        // index.
        shard.order.splice(shard.order.begin(), shard.order, place);
        m_hits.fetch_add(1, std::memory_order_relaxed);
        return place->second;
    }
    // A hash of 0 is never kept as seen, so an empty slot never answers "seen".
    uint64_t& slot = shard.seen[(hash / kShards) % kSeenSlots];
    again = hash != 0 && slot == hash;
    slot = hash;
    return nullptr;
}

void vdDiagramCache::Keep(EntryPtr entry, uint64_t hash)
{
    const size_t limit = Limit() / kShards;
    // An entry above one shard's share would be trimmed straight away, after pushing out all the
    // others.
    if (entry->bytes > limit)
        return;
    std::vector<EntryPtr> dropped;
    {
        Shard& shard = ShardOf(hash);
        std::lock_guard<std::mutex> lock(shard.mutex);
        // Two threads may have built the same diagram at once: the first one kept stays.
        const auto [from, to] = shard.index.equal_range(hash);
        for (auto it = from; it != to; ++it)
            if (it->second->second->key == entry->key)
                return;
        // The size is read before the entry is moved into the list.
        shard.bytes += entry->bytes;
        shard.order.emplace_front(hash, std::move(entry));
        shard.index.emplace(hash, shard.order.begin());
        m_kept.fetch_add(1, std::memory_order_relaxed);
        Trim(shard, limit, dropped);
    }
    // The dropped diagrams are freed here, outside the lock.
}

// The caller holds the shard's mutex and frees the dropped entries after releasing it.
void vdDiagramCache::Trim(Shard& shard, size_t limit, std::vector<EntryPtr>& dropped)
{
    while (shard.bytes > limit && !shard.order.empty()) {
        const auto last = std::prev(shard.order.end());
        const auto [from, to] = shard.index.equal_range(last->first);
        // Different keys can share a hash, so the index record is matched by its list position.
        for (auto it = from; it != to; ++it)
            if (it->second == last) {
                shard.index.erase(it);
                break;
            }
        shard.bytes -= last->second->bytes;
        dropped.push_back(std::move(last->second));
        shard.order.erase(last);
    }
}

// A limit of 0 empties the shards and makes Build bypass the cache.
void vdDiagramCache::SetLimit(size_t bytes)
{
    m_limit.store(bytes);
    std::vector<EntryPtr> dropped;
    for (Shard& shard : m_shards) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        Trim(shard, bytes / kShards, dropped);
    }
}

size_t vdDiagramCache::Limit() const
{
    return m_limit.load(std::memory_order_relaxed);
}

void vdDiagramCache::Clear()
{
    std::vector<EntryPtr> dropped;
    for (Shard& shard : m_shards) {
        std::lock_guard<std::mutex> lock(shard.mutex);
        for (auto& [hash, entry] : shard.order)
            dropped.push_back(std::move(entry));
        shard.index.clear();
        shard.order.clear();
        shard.bytes = 0;
        // With the noted hashes gone, a diagram must be missed twice again before it is kept.
        std::fill(shard.seen.begin(), shard.seen.end(), 0);
    }
}

long vdDiagramCache::Hits() const
{
    return m_hits.load();
}

// Counts insertions so far, not entries now held: trimming and Clear do not lower it.
long vdDiagramCache::Kept() const
{
    return m_kept.load();
}

#include "externallibs/voronoi/vdDiagramCache.h"

#include <utility>

vdDiagramCache& vdDiagramCache::Shared()
{
    static vdDiagramCache cache;
    return cache;
}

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
    std::vector<int32_t> key = KeyOf(sites);
    if (key.empty())
        return diagram.Build(std::move(sites), work);
    const uint64_t hash = HashOf(key);
    if (const EntryPtr found = Find(key, hash)) {
        diagram.AdoptBuiltShape(found->shape, std::move(sites));
        work.Step(found->steps);
        return !work.Aborted();
    }
    const long before = work.steps.load(std::memory_order_relaxed);
    if (!diagram.Build(std::move(sites), work))
        return false;
    auto entry = std::make_shared<Entry>();
    entry->key = std::move(key);
    entry->shape = diagram.CopyBuiltShape();
    entry->steps = work.steps.load(std::memory_order_relaxed) - before;
    entry->bytes = entry->shape.Bytes() + entry->key.size() * sizeof(int32_t) + sizeof(Entry);
    Keep(std::move(entry), hash);
    return true;
}

vdDiagramCache::EntryPtr vdDiagramCache::Find(const std::vector<int32_t>& key, uint64_t hash)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto [from, to] = m_index.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const auto place = it->second;
        if (place->second->key != key)
            continue;
        m_order.splice(m_order.begin(), m_order, place);
        ++m_hits;
        return place->second;
    }
    return nullptr;
}

void vdDiagramCache::Keep(EntryPtr entry, uint64_t hash)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (entry->bytes > m_limit)
        return;
    // Two threads may have built the same diagram at once: the first one kept stays.
    const auto [from, to] = m_index.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if (it->second->second->key == entry->key)
            return;
    m_bytes += entry->bytes;
    m_order.emplace_front(hash, std::move(entry));
    m_index.emplace(hash, m_order.begin());
    ++m_kept;
    TrimLocked();
}

void vdDiagramCache::TrimLocked()
{
    while (m_bytes > m_limit && !m_order.empty()) {
        const auto last = std::prev(m_order.end());
        const auto [from, to] = m_index.equal_range(last->first);
        for (auto it = from; it != to; ++it)
            if (it->second == last) {
                m_index.erase(it);
                break;
            }
        m_bytes -= last->second->bytes;
        m_order.erase(last);
    }
}

void vdDiagramCache::SetLimit(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_limit = bytes;
    TrimLocked();
}

size_t vdDiagramCache::Limit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limit;
}

void vdDiagramCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_index.clear();
    m_order.clear();
    m_bytes = 0;
}

long vdDiagramCache::Hits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hits;
}

long vdDiagramCache::Kept() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

/*
 * Copies ids and pointers from the layers into one array and sorts it, so that lookups can halve
 * the range instead of walking the layers.
 */
#include "drawing/vcCadObjectIndex.h"

#include <algorithm>

#include "drawing/vcCadLayerManager.h"

bool vcCadObjectIndex::Build(const vcCadLayerManager* layers)
{
    // Cleared first, so a null manager leaves an empty index rather than the previous one.
    m_objects.clear();
    if (!layers)
        return false;
    m_objects.reserve(static_cast<size_t>(layers->GetObjectCount()));
    for (const vcCadLayer* layer : layers->GetLayers())
        for (vcCadObject* object : layer->GetObjects())
            m_objects.push_back({object->GetGuid(), object});
    std::stable_sort(m_objects.begin(), m_objects.end(),
                     [](const Entry& a, const Entry& b) { return utCompareUuid(a.guid, b.guid) < 0; });
    return true;
}

vcCadObject* vcCadObjectIndex::Find(const UUID& guid) const
{
    int lo = 0;
    int hi = GetCount() - 1;
    // With 5 entries the first probe is index 2, then 3 for a larger id. An int range needs at
    // most 31 halvings, so the cap of 100 does not cut a search short.
    for (int probes = 0; hi >= lo && probes < 100; ++probes) {
        const int mid = lo + (hi - lo) / 2;
        const Entry& entry = m_objects[static_cast<size_t>(mid)];
        const int order = utCompareUuid(guid, entry.guid);
        if (order == 0)
            return entry.object;
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

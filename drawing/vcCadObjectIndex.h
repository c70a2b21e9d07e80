// A temporary index of the drawing's top-level objects sorted by UUID, for resolving many UUIDs at
// once. Valid only while no object is added to or removed from the layers.
#pragma once
#include <vector>

#include "util/utUuid.h"

class vcCadLayerManager;
class vcCadObject;

class vcCadObjectIndex {
public:
    vcCadObjectIndex() = default;
    explicit vcCadObjectIndex(const vcCadLayerManager* layers) { Build(layers); }

    // The objects of every layer, sorted; false without layers.
    bool Build(const vcCadLayerManager* layers);
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    // Binary search; null when absent.
    vcCadObject* Find(const UUID& guid) const;

private:
    // Each object beside a copy of its UUID: sorting and searching then read one array in order
    // rather than every object wherever it lies.
    struct Entry {
        UUID guid;
        vcCadObject* object;
    };
    std::vector<Entry> m_objects;
};

// Takes components out of the model tree and puts them back where they were: the nodes (owned
// while out) with the place each came from, and the master models left without users. The delete
// and import states move their components with it.
#pragma once
#include <cstdint>
#include <vector>

#include "util/utUuid.h"

class cmModelTree;
class cmObjectNode;

class umComponentMover {
public:
    explicit umComponentMover(std::vector<GUID> guids = {});
    // Deletes what is still out.
    ~umComponentMover();
    umComponentMover(const umComponentMover&) = delete;
    umComponentMover& operator=(const umComponentMover&) = delete;

    void SetGuids(std::vector<GUID> guids) { m_guids = std::move(guids); }
    const std::vector<GUID>& GetGuids() const { return m_guids; }
    // Nodes not in the tree are skipped. False without a tree or GUIDs, or while nodes are out.
    bool TakeOut(cmModelTree* tree);
    // Newest first, each unselected at its old place, its masters used again. False when nothing is
    // out.
    bool PutBack(cmModelTree* tree);
    bool IsOut() const { return !m_nodes.empty(); }
    // 28 bytes per GUID held and what the nodes report.
    int64_t GetMemorySize() const;

private:
    struct Place {
        GUID parent;     // nil: the root
        GUID preceding;  // nil: the head of the parent
    };
    void DeleteOut();

    std::vector<GUID> m_guids;
    std::vector<GUID> m_taken;
    std::vector<Place> m_places;
    std::vector<cmObjectNode*> m_nodes;
    std::vector<cmObjectNode*> m_masters;
};

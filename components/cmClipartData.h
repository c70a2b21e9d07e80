// What a component file gives the component tree: the component's single top node, the master
// models its instances use with a count of uses each, and the file's units. Made by
// cmClipartFile::BuildClipartData; the tree takes the nodes over.
#pragma once
#include <vector>

#include "util/utUuid.h"

class cmModelNode;
class cmModelTree;
class cmObjectNode;

class cmClipartData {
public:
    struct MasterEntry {
        cmModelNode* master;
        int useCount;
    };

    cmClipartData() = default;
    // Deletes the nodes and masters still held when it owns them.
    ~cmClipartData();
    cmClipartData(const cmClipartData&) = delete;
    cmClipartData& operator=(const cmClipartData&) = delete;

    // False for none or a node held already (the same pointer or GUID).
    bool AddNode(cmObjectNode* node);
    // The held node with that GUID, out of the list; none when there is none.
    cmObjectNode* TakeNode(const GUID& guid);
    // False for none or a master held already (the same pointer or GUID).
    bool AddMaster(cmModelNode* master, int useCount);
    // Whether a master with the GUID is held; counting adds a use to it.
    bool UseMaster(const GUID& guid, bool countUse);
    // True unless both nodes and masters are held.
    bool IsIncomplete() const { return m_nodes.empty() || m_masters.empty(); }

    const std::vector<cmObjectNode*>& GetNodes() const { return m_nodes; }
    const std::vector<MasterEntry>& GetMasters() const { return m_masters; }
    bool IsInMillimetres() const { return m_inMillimetres; }
    void SetInMillimetres(bool millimetres) { m_inMillimetres = millimetres; }
    bool OwnsNodes() const { return m_ownsNodes; }
    void SetOwnsNodes(bool own) { m_ownsNodes = own; }
    // The factor the component is scaled by in x and y to come into a job of the given units: 1,
    // 25.4 (an inch file into a millimetre job) or 1 / 25.4.
    double GetScaleInto(bool jobInMillimetres) const;

    // Hands the masters to the tree in order: a master whose GUID the tree knows already is
    // deleted and the tree's one used; either way the tree's use count rises by this data's count.
    // False when a master cannot be added (the masters not yet handed over stay here).
    bool MoveMastersInto(cmModelTree& tree);
    // The top node, out of the list and owned by the caller; none when there is none.
    cmObjectNode* TakeTopNode();

private:
    bool m_ownsNodes = true;
    std::vector<cmObjectNode*> m_nodes;
    std::vector<MasterEntry> m_masters;
    bool m_inMillimetres = false;
};

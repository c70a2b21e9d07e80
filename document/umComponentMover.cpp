/*
 * Moves components between the model tree and the mover's own lists, keeping the use of master
 * models in step. TakeOut records each node's place, detaches the node and collects the masters
 * left unused; PutBack returns the masters first, then the nodes. The two calls must alternate,
 * with IsOut() telling which one is due. Whatever is still out at destruction is deleted.
 */
#include "document/umComponentMover.h"

#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelTree.h"

namespace {
void ReleaseMasters(cmObjectNode* node, cmModelTree* tree)
{
    if (cmGroupNode* group = node->AsGroup())
        group->ReleaseMasterUses(tree);
    else if (auto* instance = dynamic_cast<cmInstanceNode*>(node))
        instance->ReleaseMasterUse(tree);
}

void AddMasters(cmObjectNode* node, cmModelTree* tree)
{
    if (cmGroupNode* group = node->AsGroup())
        group->AddMasterUses(tree);
    else if (auto* instance = dynamic_cast<cmInstanceNode*>(node))
        instance->AddMasterUse(tree);
}
}  // namespace

umComponentMover::umComponentMover(std::vector<GUID> guids) : m_guids(std::move(guids)) {}

umComponentMover::~umComponentMover() { DeleteOut(); }

void umComponentMover::DeleteOut()
{
    // Out of the tree and detached: deleting them touches no tree.
    for (cmObjectNode* node : m_nodes)
        delete node;
    for (cmObjectNode* master : m_masters)
        delete master;
    m_nodes.clear();
    m_masters.clear();
    m_taken.clear();
    m_places.clear();
}

bool umComponentMover::TakeOut(cmModelTree* tree)
{
    if (!tree || m_guids.empty() || IsOut())
        return false;
    for (const GUID& guid : m_guids) {
        cmObjectNode* node = tree->FindNode(guid);
        cmObjectNode* parent = node ? node->GetParent() : nullptr;
        cmGroupNode* group = parent ? parent->AsGroup() : nullptr;
        if (!group)
            continue;
        // Both GUIDs start as nil, so a first child of the root needs no further entry.
        Place place{};
        if (group != &tree->GetRoot())
            place.parent = group->GetGuid();
        // The place is relative to the siblings still present. From A, B, C, taking B notes A, and
        // taking C afterwards also notes A, because B has gone.
        for (const cmObjectNode* child : group->GetChildren()) {
            if (child == node)
                break;
            place.preceding = child->GetGuid();
        }
        if (!tree->RemoveNode(guid))
            continue;
        ReleaseMasters(node, tree);
        node->SetParent(nullptr);
        m_taken.push_back(guid);
        m_places.push_back(place);
        m_nodes.push_back(node);
    }
    // Runs after all releases, so a master shared by several of the removed nodes is free of their
    // uses by now.
    tree->TakeUnusedMasters(m_masters);
    tree->UpdateBounds();
    return true;
}

bool umComponentMover::PutBack(cmModelTree* tree)
{
    if (!tree || !IsOut())
        return false;
    for (cmObjectNode* master : m_masters)
        if (!tree->AddMasterModel(master))
            delete master;  // a master of that GUID came meanwhile: the tree's serves
    m_masters.clear();
    bool all = true;
    // Backwards, because each place was noted with the earlier nodes already gone. With B and C
    // both noted after A, C goes in first and B then lands between them, giving A, B, C again;
    // forwards would give A, C, B.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        cmObjectNode* node = m_nodes[i];
        const Place& place = m_places[i];
        node->SetSelected(false);
        AddMasters(node, tree);
        bool placed = false;
        if (utIsNilUuid(place.parent)) {
            placed = tree->InsertNodeAfter(node, place.preceding) || node->GetParent();
        } else if (cmObjectNode* found = tree->FindNode(place.parent); found && found->AsGroup()) {
            placed = found->AsGroup()->InsertChildAfter(node, place.preceding) || node->GetParent();
            // The insertion went through the group and not the tree, so the monitors are told
            // here.
            if (placed)
                tree->NotifyMonitors(cmNotifyAdded, node);
        }
        // Fallback when the old parent is gone or is no longer a group, or the insertion failed.
        if (!placed)
            placed = tree->AddNode(node, true);
        if (!placed) {
            // Takes back the use added above, so the master's count does not include a node that
            // is about to be deleted.
            ReleaseMasters(node, tree);
            delete node;
            all = false;
            continue;
        }
        node->UpdateBounds();
    }
    m_nodes.clear();
    m_taken.clear();
    m_places.clear();
    tree->UpdateBounds();
    return all;
}

int64_t umComponentMover::GetMemorySize() const
{
    int64_t size = 28 * static_cast<int64_t>(m_guids.size() + m_taken.size() + m_places.size());
    for (const cmObjectNode* node : m_nodes)
        size += static_cast<int64_t>(node->GetMemorySize());
    for (const cmObjectNode* master : m_masters)
        size += static_cast<int64_t>(master->GetMemorySize());
    return size;
}

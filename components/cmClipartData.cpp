/*
 * Holds the object nodes and master models built from a component file until a tree takes them
 * over. A group pulls its children back out by GUID, so the node list ends up with just the nodes
 * that have no parent. What is still listed at destruction is deleted if the data owns it, so a
 * hand-over must also take the entry off its list.
 */
#include "components/cmClipartData.h"

#include <algorithm>

#include "components/cmModelNode.h"
#include "components/cmModelTree.h"

cmClipartData::~cmClipartData()
{
    if (m_ownsNodes) {
        for (cmObjectNode* node : m_nodes)
            delete node;
        for (const MasterEntry& entry : m_masters)
            delete entry.master;
    }
}

bool cmClipartData::AddNode(cmObjectNode* node)
{
    if (!node)
        return false;
    const bool held = std::any_of(m_nodes.begin(), m_nodes.end(), [&](const cmObjectNode* n) {
        return n == node || n->GetGuid() == node->GetGuid();
    });
    if (held)
        return false;
    m_nodes.push_back(node);
    return true;
}

cmObjectNode* cmClipartData::TakeNode(const GUID& guid)
{
    const auto it =
        std::find_if(m_nodes.begin(), m_nodes.end(), [&](const cmObjectNode* n) { return n->GetGuid() == guid; });
    if (it == m_nodes.end())
        return nullptr;
    cmObjectNode* node = *it;
    m_nodes.erase(it);
    return node;
}

bool cmClipartData::AddMaster(cmModelNode* master, int useCount)
{
    if (!master)
        return false;
    const bool held = std::any_of(m_masters.begin(), m_masters.end(), [&](const MasterEntry& e) {
        return e.master == master || e.master->GetGuid() == master->GetGuid();
    });
    if (held)
        return false;
    m_masters.push_back({master, useCount});
    return true;
}

bool cmClipartData::UseMaster(const GUID& guid, bool countUse)
{
    for (MasterEntry& entry : m_masters)
        if (entry.master->GetGuid() == guid) {
            if (countUse)
                ++entry.useCount;
            return true;
        }
    return false;
}

double cmClipartData::GetScaleInto(bool jobInMillimetres) const
{
    if (m_inMillimetres == jobInMillimetres)
        return 1.0;
    // The second factor is 1 / 25.4: 2 inches become 50.8 in a millimetre job, and 50.8 mm become
    // 2 in an inch job.
    return jobInMillimetres ? 25.4 : 0.03937007874;
}

bool cmClipartData::MoveMastersInto(cmModelTree& tree)
{
    while (!m_masters.empty()) {
        const MasterEntry entry = m_masters.front();
        // Read before the branches, because the master may be deleted below while its GUID is
        // still needed for the use count.
        const GUID guid = entry.master->GetGuid();
        if (tree.FindMasterEntry(guid)) {
            delete entry.master;
        } else if (!tree.AddMasterModel(entry.master)) {
            return false;
        }
        // Off the list in both cases, otherwise the destructor would delete the master again.
        m_masters.erase(m_masters.begin());
        // With 3 uses in the tree and 2 here, the tree's count becomes 5.
        tree.FindMasterEntry(guid)->m_useCount += entry.useCount;
    }
    return true;
}

cmObjectNode* cmClipartData::TakeTopNode()
{
    if (m_nodes.empty())
        return nullptr;
    cmObjectNode* node = m_nodes.front();
    m_nodes.erase(m_nodes.begin());
    return node;
}

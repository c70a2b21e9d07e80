#include "components/cmModelTree.h"

#include <algorithm>

#include "components/cmInstanceNode.h"
#include "components/cmLoadSaveProgress.h"
#include "components/cmModelNode.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(bmmObjectNode, CObject, 1)
IMPLEMENT_SERIAL(cmModelTree, CObject, 1)

namespace {

std::vector<cmModelTreeMonitor*>& AllMonitors()
{
    static std::vector<cmModelTreeMonitor*> monitors;
    return monitors;
}

}  // namespace

// ---- master entries ----

bmmObjectNode::~bmmObjectNode() { delete m_master; }

void bmmObjectNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_useCount << static_cast<const CObject*>(m_master);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 0 && version != 1)
        throw PersistError(L"bmmObjectNode::Serialize - wrong version");
    ar >> m_useCount;
    bool created = false;
    auto* master = static_cast<cmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(cmObjectNode), &created));
    if (master && (!created || master->m_heldWhileLoading || cmObjectNode::IsReferenceGroup(master)))
        throw CArchiveException(CArchiveException::badIndex, "master already owned");
    if (master)
        master->m_heldWhileLoading = true;
    m_master = master;
}

// ---- monitors ----

cmModelTreeMonitor::cmModelTreeMonitor(cmModelTree* tree) : m_tree(tree)
{
    auto& all = AllMonitors();
    if (std::find(all.begin(), all.end(), this) == all.end())
        all.push_back(this);
}

cmModelTreeMonitor::~cmModelTreeMonitor()
{
    if (m_tree)
        m_tree->DetachMonitor(this);
    auto& all = AllMonitors();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool cmModelTreeMonitor::AttachToTree(cmModelTree* tree)
{
    if (!tree)
        return false;
    if (m_tree && m_tree != tree)
        m_tree->DetachMonitor(this);
    tree->AttachMonitor(this);
    m_tree = tree;
    return true;
}

bool cmModelTreeMonitor::DetachFromTree()
{
    if (!m_tree)
        return false;
    m_tree->DetachMonitor(this);
    m_tree = nullptr;
    return true;
}

void AttachMonitorsToTree(cmModelTree* tree)
{
    if (!tree)
        return;
    for (cmModelTreeMonitor* monitor : std::vector<cmModelTreeMonitor*>(AllMonitors()))
        monitor->AttachToTree(tree);
    tree->NotifyMonitors(cmNotifyReset, nullptr);
}

void DetachAllMonitors()
{
    for (cmModelTreeMonitor* monitor : std::vector<cmModelTreeMonitor*>(AllMonitors()))
        monitor->DetachFromTree();
}

bool cmModelTree::AttachMonitor(cmModelTreeMonitor* monitor)
{
    if (!monitor || std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end())
        return false;
    m_monitors.push_back(monitor);
    monitor->m_tree = this;
    return true;
}

bool cmModelTree::DetachMonitor(cmModelTreeMonitor* monitor)
{
    auto it = std::find(m_monitors.begin(), m_monitors.end(), monitor);
    if (it == m_monitors.end())
        return false;
    m_monitors.erase(it);
    monitor->m_tree = nullptr;
    return true;
}

void cmModelTree::DetachAllMonitors()
{
    while (!m_monitors.empty())
        DetachMonitor(m_monitors.back());
}

void cmModelTree::NotifyMonitors(int kind, cmObjectNode* node, const GUID* oldGuid)
{
    if (!m_notify)
        return;
    // A monitor may detach itself while told.
    for (cmModelTreeMonitor* m : std::vector<cmModelTreeMonitor*>(m_monitors)) {
        switch (kind) {
        case cmNotifyAdded: m->OnNodeAdded(node); break;
        case cmNotifyRemoved: m->OnNodeRemoved(node); break;
        case cmNotifyChanged: m->OnNodeChanged(node); break;
        case cmNotifyActivated: m->OnComponentActivated(node); break;
        case cmNotifyDeactivated: m->OnComponentDeactivated(node); break;
        case cmNotifySelected: m->OnNodeSelected(node); break;
        case cmNotifyDeselected: m->OnNodeDeselected(node); break;
        case cmNotifyIdChanged: {
            GUID nil;
            utCreateNilUuid(nil);
            m->OnNodeIdChanged(node, oldGuid ? *oldGuid : nil);
            break;
        }
        case cmNotifyReset: m->OnTreeReset(); break;
        case cmNotifyCompositeUpdated: m->OnCompositeUpdated(); break;
        case cmNotifyShown: m->OnNodeShown(node); break;
        case cmNotifyHidden: m->OnNodeHidden(node); break;
        case cmNotifyNameChanged: m->OnNodeNameChanged(node); break;
        default: break;
        }
    }
}

void cmModelTree::NotifyNodeChanged(const GUID& guid)
{
    if (cmObjectNode* node = m_notify ? FindNode(guid) : nullptr)
        NotifyMonitors(cmNotifyChanged, node);
}

void cmModelTree::NotifyNodeNameChanged(const GUID& guid)
{
    if (cmObjectNode* node = m_notify ? FindNode(guid) : nullptr)
        NotifyMonitors(cmNotifyNameChanged, node);
}

void cmModelTree::NotifyNodeIdChanged(const GUID& guid, const GUID& old)
{
    if (cmObjectNode* node = m_notify ? FindNode(guid) : nullptr)
        NotifyMonitors(cmNotifyIdChanged, node, &old);
}

void cmModelTree::NotifyNodeShown(const GUID& guid, bool shown)
{
    if (cmObjectNode* node = FindNode(guid))
        NotifyMonitors(shown ? cmNotifyShown : cmNotifyHidden, node);
}

// ---- the tree ----

cmModelTree::cmModelTree()
{
    m_root.SetColourMode(cmColourChildren);
    m_root.SetTree(this);
}

cmModelTree::~cmModelTree()
{
    DetachAllMonitors();
    // Children first, while the master list still answers their releases.
    m_root.DeleteAllChildren();
    while (!m_masters.empty()) {
        delete m_masters.back();
        m_masters.pop_back();
    }
}

bool cmModelTree::AddNode(cmObjectNode* node, bool atTail, const GUID* parentGroup)
{
    if (!node)
        return false;
    cmGroupNode* group = &m_root;
    if (parentGroup && !utIsNilUuid(*parentGroup) && !(*parentGroup == m_root.GetGuid())) {
        cmObjectNode* found = FindNode(*parentGroup);
        group = found ? found->AsGroup() : nullptr;
        if (!group)
            return false;
    }
    if (!group->AddChild(node, atTail))
        return false;
    NotifyMonitors(cmNotifyAdded, node);
    return true;
}

bool cmModelTree::InsertNodeAfter(cmObjectNode* node, const GUID& sibling)
{
    if (!m_root.InsertChildAfter(node, sibling))
        return false;
    NotifyMonitors(cmNotifyAdded, node);
    return true;
}

bool cmModelTree::InsertNodeBefore(cmObjectNode* node, const GUID& sibling)
{
    if (!m_root.InsertChildBefore(node, sibling))
        return false;
    NotifyMonitors(cmNotifyAdded, node);
    return true;
}

cmObjectNode* cmModelTree::RemoveNode(const GUID& guid)
{
    cmObjectNode* node = FindNode(guid);
    cmObjectNode* holder = node ? node->GetParent() : nullptr;
    cmGroupNode* group = holder ? holder->AsGroup() : nullptr;
    if (!group || !group->RemoveChild(guid, false))
        return nullptr;
    NotifyMonitors(cmNotifyRemoved, node);
    return node;
}

cmObjectNode* cmModelTree::MakeIndependentCopy(cmObjectNode* node)
{
    auto* instance = dynamic_cast<cmInstanceNode*>(node);
    auto* master = instance ? dynamic_cast<cmModelNode*>(instance->GetMaster()) : nullptr;
    if (!master)
        return nullptr;
    cmObjectNode* newMaster = master->Clone();
    if (!newMaster)
        return nullptr;
    cmObjectNode* copy = instance->Clone();
    auto* copyInstance = dynamic_cast<cmInstanceNode*>(copy);
    if (!copyInstance || !AddMasterModel(newMaster)) {
        delete copy;
        delete newMaster;
        return nullptr;
    }
    // The clone took a use of the old master; it now belongs to the new one.
    ReleaseMasterUse(instance->GetMasterId(), false);
    copyInstance->SetMasterId(newMaster->GetGuid());
    AddMasterUse(newMaster->GetGuid());
    InsertNodeAfter(copyInstance, instance->GetGuid());
    copyInstance->UpdateBounds();
    return copyInstance;
}

void cmModelTree::SetNodeSelected(const GUID& guid, bool selected)
{
    cmObjectNode* node = FindNode(guid);
    if (!node)
        return;
    if (selected) {
        std::vector<cmObjectNode*> chosen;
        m_root.GetSelectedNodes(chosen, true);
        const bool elsewhere = std::any_of(chosen.begin(), chosen.end(),
                                           [&](const cmObjectNode* n) { return n->GetParent() != node->GetParent(); });
        if (elsewhere)
            for (cmObjectNode* other : chosen)
                if (other != node)
                    other->SetSelected(false);
    }
    NotifyMonitors(selected ? cmNotifySelected : cmNotifyDeselected, node);
}

void cmModelTree::GetSelectedNodes(std::vector<cmObjectNode*>& nodes, bool insideGroups) const
{
    m_root.GetSelectedNodes(nodes, insideGroups);
}

void cmModelTree::GetSelectedNodeIds(std::vector<GUID>& ids, bool insideGroups) const
{
    m_root.GetSelectedNodeIds(ids, insideGroups);
}

bool cmModelTree::GetChildIds(std::vector<GUID>& ids, const GUID& groupGuid) const
{
    ids.clear();
    const cmGroupNode* group = &m_root;
    if (!utIsNilUuid(groupGuid)) {
        cmObjectNode* found = FindNode(groupGuid);
        group = found ? found->AsGroup() : nullptr;
        if (!group)
            return false;
    }
    for (const cmObjectNode* child : group->GetChildren())
        ids.push_back(child->GetGuid());
    return !ids.empty();
}

bool cmModelTree::GetPrecedingNodeId(const GUID& guid, GUID& preceding) const
{
    utCreateNilUuid(preceding);
    for (const cmObjectNode* child : m_root.GetChildren()) {
        if (child->GetGuid() == guid)
            return true;
        preceding = child->GetGuid();
    }
    utCreateNilUuid(preceding);
    return false;
}

bool cmModelTree::ReorderChildren(const std::vector<GUID>& order, const GUID& groupGuid)
{
    if (order.empty())
        return false;
    cmGroupNode* group = &m_root;
    if (!utIsNilUuid(groupGuid)) {
        cmObjectNode* found = FindNode(groupGuid);
        group = found ? found->AsGroup() : nullptr;
        if (!group)
            return false;
    }
    if (!group->ReorderChildren(order))
        return false;
    NotifyMonitors(cmNotifyReset, nullptr);
    return true;
}

void cmModelTree::RemoveAllNodes()
{
    m_root.DeleteAllChildren();
    NotifyMonitors(cmNotifyReset, nullptr);
}

void cmModelTree::ClearWorkingRenderMarks()
{
    for (cmObjectNode* child : m_root.GetChildren())
        child->SetWorkingRenderMark(false);
}

cmObjectNode* cmModelTree::FindNodeAtPoint(const gePoint2& point)
{
    if (point.IsUnset())
        return nullptr;
    m_root.BeginRender();
    float best = cmNoHeight;
    cmObjectNode* result = nullptr;
    for (cmObjectNode* child : m_root.GetChildren()) {
        const float h = child->GetCombinedHeightAt(point, best, nullptr, false, false, 0, 0);
        if (h != best) {
            result = child;
            best = h;
        }
    }
    m_root.EndRender();
    return result;
}

bool cmModelTree::RenderInto(cmMeshModel* grid, b3dTextureImage* texture, b3dColourSetterMap* map,
                             bool workingRender, utProgressBar* progress)
{
    m_root.BeginRender();
    const bool done = m_root.RenderInto(grid, texture, map, workingRender, progress);
    m_root.EndRender();
    return done;
}

// ---- masters ----

bool cmModelTree::AddMasterModel(cmObjectNode* node)
{
    if (!node || FindMasterEntry(node->GetGuid()))
        return false;
    m_masters.push_back(new bmmObjectNode(node, 0));
    return true;
}

bmmObjectNode* cmModelTree::FindMasterEntry(const GUID& guid) const
{
    for (bmmObjectNode* entry : m_masters)
        if (entry->m_master && entry->m_master->GetGuid() == guid)
            return entry;
    return nullptr;
}

cmObjectNode* cmModelTree::FindMaster(const GUID& guid) const
{
    bmmObjectNode* entry = FindMasterEntry(guid);
    return entry ? entry->m_master : nullptr;
}

bool cmModelTree::AddMasterUse(const GUID& guid)
{
    bmmObjectNode* entry = FindMasterEntry(guid);
    if (!entry)
        return false;
    ++entry->m_useCount;
    return true;
}

bool cmModelTree::ReleaseMasterUse(const GUID& guid, bool purge)
{
    if (utIsNilUuid(guid))
        return true;
    bmmObjectNode* entry = FindMasterEntry(guid);
    if (!entry)
        return false;
    if (--entry->m_useCount <= 0 && purge)
        PurgeUnusedMasters();
    return true;
}

bool cmModelTree::PurgeUnusedMasters()
{
    std::vector<cmObjectNode*> unused;
    const bool any = TakeUnusedMasters(unused);
    for (cmObjectNode* master : unused)
        delete master;
    return any;
}

bool cmModelTree::TakeUnusedMasters(std::vector<cmObjectNode*>& masters)
{
    bool any = false;
    for (auto it = m_masters.begin(); it != m_masters.end();) {
        if ((*it)->m_useCount <= 0) {
            masters.push_back((*it)->m_master);
            (*it)->m_master = nullptr;
            delete *it;
            it = m_masters.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

cmObjectNode* cmModelTree::RemoveMaster(const GUID& guid)
{
    for (auto it = m_masters.begin(); it != m_masters.end(); ++it)
        if ((*it)->m_master && (*it)->m_master->GetGuid() == guid) {
            cmObjectNode* master = (*it)->m_master;
            (*it)->m_master = nullptr;
            delete *it;
            m_masters.erase(it);
            return master;
        }
    return nullptr;
}

bool cmModelTree::CountMasterUses(cmGroupNode& group, std::vector<std::pair<GUID, int>>& counts)
{
    bool ok = true;
    for (cmObjectNode* child : group.GetChildren()) {
        if (child->GetParent() != &group) {
            child->SetParent(nullptr);
            child->SetParent(&group);
            ok = false;
        }
        if (cmGroupNode* sub = child->AsGroup()) {
            ok = CountMasterUses(*sub, counts) && ok;
            continue;
        }
        auto* instance = dynamic_cast<cmInstanceNode*>(child);
        if (!instance)
            return false;
        if (instance->IsUnlinked())
            continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == instance->GetMasterId(); });
        if (it != counts.end()) {
            ++it->second;
            continue;
        }
        if (!FindMasterEntry(instance->GetMasterId()))
            ok = false;
        counts.emplace_back(instance->GetMasterId(), 1);
    }
    return ok;
}

bool cmModelTree::CheckMasterUseCounts()
{
    std::vector<std::pair<GUID, int>> counts;
    bool ok = CountMasterUses(m_root, counts);
    if (!ok)
        return false;
    for (const auto& [guid, count] : counts) {
        bmmObjectNode* entry = FindMasterEntry(guid);
        if (!entry) {
            ok = false;
            continue;
        }
        if (entry->m_useCount != count) {
            entry->m_useCount = count;
            ok = false;
        }
    }
    return ok;
}

// ---- archive ----

void cmModelTree::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2);
        m_root.Serialize(ar);
        ar << static_cast<int32_t>(m_masters.size());
        for (const bmmObjectNode* entry : m_masters) {
            ar << static_cast<const CObject*>(entry);
            cmStepLoadSaveProgress();
        }
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"cmModelTree::Serialize - wrong version");
    cmObjectNode::TakeReferenceGroups();
    cmObjectNode::NoteLoadedNodes();
    try {
        m_root.Serialize(ar);
    } catch (...) {
        // The archive freed the half-read nodes and what they held; of the nodes the read made,
        // those nobody holds (the root's copies read as parent references, and what only they
        // list) are freed here. A copy frees none of the nodes it lists.
        cmObjectNode::TakeReferenceGroups();
        std::vector<cmObjectNode*> unheld = cmObjectNode::TakeLoadedNodes();
        // Sorted out before any is freed: a group nobody holds frees the nodes it holds.
        std::erase_if(unheld, [](const cmObjectNode* node) { return node->m_heldWhileLoading; });
        for (cmObjectNode* node : unheld)
            delete node;
        throw;
    }
    cmObjectNode::TakeLoadedNodes();
    m_root.SetParent(nullptr);
    m_root.SetColourMode(cmColourChildren);
    for (cmObjectNode* child : m_root.GetChildren()) {
        child->SetParent(nullptr);
        child->SetParent(&m_root);
    }
    if (version >= 2) {
        int32_t count = 0;
        ar >> count;
        if (count < 0)
            throw CArchiveException(CArchiveException::genericException, "negative master count");
        ar.CheckCount(static_cast<uint64_t>(count), 2);
        for (int32_t i = 0; i < count; ++i) {
            bool created = false;
            auto* entry = static_cast<bmmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(bmmObjectNode), &created));
            cmStepLoadSaveProgress();
            if (!entry)
                continue;
            if (!created)
                throw CArchiveException(CArchiveException::badIndex, "master entry listed twice");
            m_masters.push_back(entry);
        }
    }
    // The children's parent references arrived as separate copies of the root: they hold nothing
    // of their own, so drop them, deleting only nodes that nobody holds.
    const std::vector<cmGroupNode*> copies = cmObjectNode::TakeReferenceGroups();
    std::vector<cmObjectNode*> orphans;
    for (cmGroupNode* copy : copies) {
        for (cmObjectNode* node : copy->GetChildren())
            if (!node->m_heldWhileLoading && std::find(copies.begin(), copies.end(), node) == copies.end() &&
                std::find(orphans.begin(), orphans.end(), node) == orphans.end())
                orphans.push_back(node);
        copy->DetachAllChildren();
    }
    for (cmObjectNode* node : orphans) {
        node->SetParent(nullptr);
        delete node;
    }
    for (cmGroupNode* copy : copies) {
        copy->SetParent(nullptr);
        delete copy;
    }
}

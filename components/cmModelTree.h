// The component tree of a job: a root group holding the top-level components in render order, the
// master models that instances refer to by GUID with a use count each, and the monitors told of
// every change.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "components/cmGroupNode.h"
#include "platform/CObject.h"

class cmModelTree;

// An entry of the master list: the master node (owned) and how many instances refer to it.
class bmmObjectNode : public CObject {
    DECLARE_SERIAL(bmmObjectNode)
public:
    bmmObjectNode() = default;
    bmmObjectNode(cmObjectNode* master, int useCount) : m_master(master), m_useCount(useCount) {}
    ~bmmObjectNode() override;
    // Version 1: use count and the master as an object reference.
    void Serialize(CArchive& ar) override;

    cmObjectNode* m_master = nullptr;
    int32_t m_useCount = 0;
};

// An observer of a tree. Every monitor belongs to one process-wide list from its construction to
// its destruction; all notifications do nothing here.
class cmModelTreeMonitor {
public:
    explicit cmModelTreeMonitor(cmModelTree* tree = nullptr);
    virtual ~cmModelTreeMonitor();
    cmModelTreeMonitor(const cmModelTreeMonitor&) = delete;
    cmModelTreeMonitor& operator=(const cmModelTreeMonitor&) = delete;

    virtual bool AttachToTree(cmModelTree* tree);
    virtual bool DetachFromTree();
    virtual void OnNodeAdded(cmObjectNode*) {}
    virtual void OnNodeRemoved(cmObjectNode*) {}
    virtual void OnNodeChanged(cmObjectNode*) {}
    virtual void OnNodeNameChanged(cmObjectNode*) {}
    virtual void OnNodeSelected(cmObjectNode*) {}
    virtual void OnNodeDeselected(cmObjectNode*) {}
    virtual void OnComponentActivated(cmObjectNode*) {}
    virtual void OnNodeIdChanged(cmObjectNode*, const GUID&) {}
    virtual void OnComponentDeactivated(cmObjectNode*) {}
    virtual void OnTreeReset() {}
    virtual void OnCompositeUpdated() {}
    virtual void OnNodeShown(cmObjectNode*) {}
    virtual void OnNodeHidden(cmObjectNode*) {}

    cmModelTree* GetTree() const { return m_tree; }

private:
    friend class cmModelTree;
    cmModelTree* m_tree = nullptr;
};

// Every monitor of the process-wide list attaches to the tree, which then tells them of a reset.
void AttachMonitorsToTree(cmModelTree* tree);
// Every monitor of the process-wide list detaches from its tree.
void DetachAllMonitors();

enum cmTreeNotification {
    cmNotifyAdded = 0, cmNotifyRemoved, cmNotifyChanged, cmNotifyActivated, cmNotifyDeactivated, cmNotifySelected,
    cmNotifyDeselected, cmNotifyIdChanged, cmNotifyReset, cmNotifyCompositeUpdated, cmNotifyShown, cmNotifyHidden,
    cmNotifyNameChanged
};

class cmModelTree : public CObject {
    DECLARE_SERIAL(cmModelTree)
public:
    cmModelTree();
    ~cmModelTree() override;
    cmModelTree(const cmModelTree&) = delete;
    cmModelTree& operator=(const cmModelTree&) = delete;

    // Version 2: the root in place, then the masters.
    void Serialize(CArchive& ar) override;

    virtual bool AddNode(cmObjectNode* node, bool atTail, const GUID* parentGroup = nullptr);
    // Among the root's children. An unknown sibling appends the node at the tail and answers false
    // without notifying: the node is in the tree all the same.
    virtual bool InsertNodeAfter(cmObjectNode* node, const GUID& sibling);
    virtual bool InsertNodeBefore(cmObjectNode* node, const GUID& sibling);
    virtual cmObjectNode* MakeIndependentCopy(cmObjectNode* instance);
    // Takes the node out without deleting it; the caller owns it.
    virtual cmObjectNode* RemoveNode(const GUID& guid);
    virtual int RemoveInstancesOf(const GUID& master) { (void)master; return 0; }
    virtual void SetNodeSelected(const GUID& guid, bool selected);
    virtual void NotifyNodeShown(const GUID& guid, bool shown);
    virtual cmMeshModel* GetWorkingModel() { return nullptr; }
    virtual cmMeshModel* GetOverlayModel() { return nullptr; }
    virtual int GetOverlayMode() { return 0; }

    cmGroupNode& GetRoot() { return m_root; }
    bool GetNotify() const { return m_notify; }
    void SetNotify(bool notify) { m_notify = notify; }
    cmObjectNode* FindNode(const GUID& guid) const { return m_root.FindNode(guid, true); }
    bool IsEmpty() const { return m_root.GetChildren().empty(); }
    void UpdateBounds() { m_root.UpdateBounds(); }
    void GetSelectedNodes(std::vector<cmObjectNode*>& nodes, bool insideGroups) const;
    void GetSelectedNodeIds(std::vector<GUID>& ids, bool insideGroups) const;
    bool GetChildIds(std::vector<GUID>& ids, const GUID& group) const;
    bool GetPrecedingNodeId(const GUID& guid, GUID& preceding) const;
    bool ReorderChildren(const std::vector<GUID>& order, const GUID& group);
    void RemoveAllNodes();
    void ClearWorkingRenderMarks();
    // The top-level component on top at the point: the last whose height changed the value there.
    cmObjectNode* FindNodeAtPoint(const gePoint2& point);
    bool RenderInto(cmMeshModel* grid, b3dTextureImage* texture, b3dColourSetterMap* map, bool workingRender,
                    utProgressBar* progress);

    // Masters.
    bool AddMasterModel(cmObjectNode* node);
    bmmObjectNode* FindMasterEntry(const GUID& guid) const;
    cmObjectNode* FindMaster(const GUID& guid) const;
    bool AddMasterUse(const GUID& guid);
    bool ReleaseMasterUse(const GUID& guid, bool purge);
    bool PurgeUnusedMasters();
    bool TakeUnusedMasters(std::vector<cmObjectNode*>& masters);
    cmObjectNode* RemoveMaster(const GUID& guid);
    bool CheckMasterUseCounts();
    const std::list<bmmObjectNode*>& GetMasters() const { return m_masters; }

    // Monitors.
    bool AttachMonitor(cmModelTreeMonitor* monitor);
    bool DetachMonitor(cmModelTreeMonitor* monitor);
    void DetachAllMonitors();
    void NotifyMonitors(int kind, cmObjectNode* node, const GUID* oldGuid = nullptr);
    void NotifyNodeChanged(const GUID& guid);
    void NotifyNodeNameChanged(const GUID& guid);
    void NotifyNodeIdChanged(const GUID& guid, const GUID& old);

protected:
    bool CountMasterUses(cmGroupNode& group, std::vector<std::pair<GUID, int>>& counts);

    bool m_notify = true;
    cmGroupNode m_root;
    std::list<bmmObjectNode*> m_masters;
    std::vector<cmModelTreeMonitor*> m_monitors;
};

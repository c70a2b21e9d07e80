// A node holding an ordered list of child nodes, whose heights it combines among themselves and
// then places into the tree like any other node. The tree's root is a group that knows its tree:
// it starts from the incoming height, returns its result without combining, and writes the
// component map while it renders.
#pragma once
#include <list>
#include <vector>

#include "components/cmObjectNode.h"

class b3dColourSetterMap;
class b3dTextureImage;
class cmMeshModel;
class utProgressBar;

class cmGroupNode : public cmObjectNode {
    DECLARE_SERIAL(cmGroupNode)
public:
    cmGroupNode();
    explicit cmGroupNode(const std::wstring& name);
    ~cmGroupNode() override;

    // Version 3 after the node's own part.
    void Serialize(CArchive& ar) override;

    cmObjectNode* Clone() const override;
    size_t GetMemorySize() const override;
    bool SetColourMode(int mode) override;
    bool IsModelContent() const override;
    bool UsesTextureColour() const override;
    bool HasTexture() const override;
    bool SetTexture(const std::wstring& path, const std::wstring& name) override;
    void ClearTexture() override;
    void GetTexturePath(std::wstring& path) const override;
    void GetTextureName(std::wstring& name) const override;
    void ComputeBounds(geBox2& box) override;
    void BeginRender() override;
    void EndRender() override;
    float GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden, bool workingRender,
                      int column, int row) override;
    void SetWorkingRenderMark(bool mark) override;
    cmModelTree* GetOwnTree() const override { return m_tree; }
    cmGroupNode* AsGroup() override { return this; }

    void SetTree(cmModelTree* tree) { m_tree = tree; }
    const std::list<cmObjectNode*>& GetChildren() const { return m_children; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }

    bool AddChild(cmObjectNode* node, bool atTail);
    bool InsertChildAfter(cmObjectNode* node, const GUID& sibling);
    bool InsertChildBefore(cmObjectNode* node, const GUID& sibling);
    // Takes the node out without deleting it, then removes and deletes the instances of it.
    cmObjectNode* RemoveChild(const GUID& guid, bool insideGroups);
    int RemoveInstancesOf(const GUID& master, bool insideGroups);
    void DeleteAllChildren();
    // Forgets the children without deleting them.
    void DetachAllChildren() { m_children.clear(); }
    cmObjectNode* FindNode(const GUID& guid, bool insideGroups) const;
    void GetSelectedNodes(std::vector<cmObjectNode*>& nodes, bool insideGroups) const;
    void GetSelectedNodeIds(std::vector<GUID>& ids, bool insideGroups) const;
    int CountSelected() const;
    bool ReorderChildren(const std::vector<GUID>& order);
    void AddMasterUses(cmModelTree* tree);
    void ReleaseMasterUses(cmModelTree* tree);
    void UnlinkInstances();

    // The root's render into the grid (and texture and component map when given).
    bool RenderInto(cmMeshModel* grid, b3dTextureImage* texture, b3dColourSetterMap* map, bool workingRender,
                    utProgressBar* progress);

private:
    bool CanTake(const cmObjectNode* node) const;
    bool InsertNear(cmObjectNode* node, const GUID& sibling, bool after);

    std::list<cmObjectNode*> m_children;
    // Read as a child's parent reference: it lists nodes others hold and frees none of them.
    bool m_referenceOnly = false;
    cmModelTree* m_tree = nullptr;
    b3dColourSetterMap* m_map = nullptr;
};

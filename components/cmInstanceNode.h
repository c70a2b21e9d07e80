// A component on the job: places a master model (kept in the tree's master list and referred to by
// GUID) with its own transform, scale, base, colour, combine mode, tilt and fade. Several instances
// may share one master.
#pragma once
#include "components/cmObjectNode.h"

class cmInstanceNode : public cmObjectNode {
    DECLARE_SERIAL(cmInstanceNode)
public:
    // Unlinked.
    cmInstanceNode();
    // With a tree and a master: adds a use of the master and copies the template's placement and
    // appearance (the master's without a template).
    cmInstanceNode(const GUID& master, const cmObjectNode* templateNode, cmModelTree* tree);
    // Releases the master use with purge when placed in a tree and linked.
    ~cmInstanceNode() override;

    // Version 5 after the node's own part.
    void Serialize(CArchive& ar) override;

    bool IsUnlinked() const override { return utIsNilUuid(m_masterGuid); }
    bool IsInstanceOf(const GUID& master) const override { return m_masterGuid == master; }
    cmObjectNode* Clone() const override;
    size_t GetMemorySize() const override { return sizeof(*this); }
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
    void EndRender() override { m_master = nullptr; }
    float GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden, bool workingRender,
                      int column, int row) override;

    const GUID& GetMasterId() const { return m_masterGuid; }
    void SetMasterId(const GUID& guid) { m_masterGuid = guid; }
    void Unlink() { utCreateNilUuid(m_masterGuid); }
    bool AddMasterUse(cmModelTree* tree);
    bool ReleaseMasterUse(cmModelTree* tree);
    cmObjectNode* GetMaster() const;
    cmModelTree* GetTree() const { return m_parent ? FindTree() : nullptr; }

protected:
    GUID m_masterGuid;
    cmObjectNode* m_master = nullptr;  // only between BeginRender and EndRender
};

// A master model: owns the height field and an optional texture laid over it. Instances place it.
#pragma once
#include <memory>

#include "components/cmObjectNode.h"

class b3dTextureImage;
class cmMeshModel;

class cmModelNode : public cmObjectNode {
    DECLARE_SERIAL(cmModelNode)
public:
    cmModelNode();
    // Takes the mesh; without one the node is a placeholder.
    cmModelNode(std::unique_ptr<cmMeshModel> mesh, int combineMode, const std::wstring& name);
    ~cmModelNode() override;

    // Version 2 after the node's own part.
    void Serialize(CArchive& ar) override;

    // A new node with a copy of the mesh, the same combine mode and name, and a new GUID.
    cmObjectNode* Clone() const override;
    size_t GetMemorySize() const override;
    bool IsModelContent() const override { return true; }
    bool UsesTextureColour() const override { return m_textureOn && m_texture; }
    bool HasTexture() const override { return m_texture != nullptr; }
    bool SetTexture(const std::wstring& path, const std::wstring& name) override;
    void ClearTexture() override;
    void GetTexturePath(std::wstring& path) const override;
    void GetTextureName(std::wstring& name) const override;
    void ComputeBounds(geBox2& box) override;
    float GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden, bool workingRender,
                      int column, int row) override;

    cmMeshModel* GetMesh() const { return m_mesh.get(); }
    b3dTextureImage* GetTexture() const { return m_texture.get(); }
    bool IsTextureOn() const { return m_textureOn; }

private:
    std::unique_ptr<cmMeshModel> m_mesh;
    std::unique_ptr<b3dTextureImage> m_texture;
    bool m_textureOn = false;
};

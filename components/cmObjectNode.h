// The node of the component tree and base of the group, instance, distorted instance and model
// nodes: it owns its properties, evaluates its height at a point and combines it with the incoming
// height, keeps its transform and bounds in step with the tree, and stores itself in archives.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/cmObjectNodeProperties.h"
#include "platform/CObject.h"
#include "util/utImage.h"

class cmGroupNode;
class cmModelTree;

// Combines a node's height n (scaled and offset) with the incoming height by mode; a node without
// height changes nothing. The node's colour goes to outColour when the node's height is taken.
float cmCombineHeights(float incoming, float nodeHeight, int mode, float scale, float offset, uint32_t colour,
                       uint32_t* outColour);

// The box of a box's four corners mapped by the matrix; empty for an empty box.
geBox2 cmMapBox(const geMatrix3& matrix, const geBox2& box);

// Holds the node's parameters pointer for the scripting side; no operations of its own.
class luaParameterList {
public:
    explicit luaParameterList(std::unique_ptr<utParameterList>* parameters) : m_parameterField(parameters) {}
protected:
    std::unique_ptr<utParameterList>* m_parameterField;
};

class cmObjectNode : public CObject, public cmObjectNodeProperties, public luaParameterList {
    DECLARE_SERIAL(cmObjectNode)
public:
    cmObjectNode();
    cmObjectNode(int combineMode, const std::wstring& name);
    ~cmObjectNode() override;

    // Version 11; reads every older version.
    void Serialize(CArchive& ar) override;

    virtual bool IsInvalid() const { return false; }
    virtual bool IsUnlinked() const { return false; }
    // point in parent coordinates; colour (in/out) may be null.
    virtual float GetCombinedHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                                      bool workingRender, int column, int row);
    virtual void UpdateBounds();
    virtual void Transform(const geMatrix3& matrix, bool refreshTree);
    virtual void SetParent(cmObjectNode* parent);
    virtual bool IsInstanceOf(const GUID& master) const { (void)master; return false; }
    virtual cmObjectNode* Clone() const { return nullptr; }
    using cmObjectNodeProperties::CopyFrom;
    virtual void CopyFrom(const cmObjectNode* other);
    virtual size_t GetMemorySize() const { return sizeof(*this); }
    virtual bool SetColourMode(int mode);
    virtual bool IsModelContent() const { return false; }
    virtual bool UsesTextureColour() const { return false; }
    virtual bool HasTexture() const { return false; }
    virtual bool SetTexture(const std::wstring& path, const std::wstring& name);
    virtual void ClearTexture() {}
    virtual void GetTexturePath(std::wstring& path) const { path.clear(); }
    virtual void GetTextureName(std::wstring& name) const { name.clear(); }
    virtual void ComputeBounds(geBox2& box) { (void)box; }
    virtual void BeginRender() {}
    virtual void EndRender() {}
    virtual bool SetTilt(const gePoint2& start, const gePoint2& end, double angle) override;
    virtual bool GetRealWorldBounds(geBox2& box, geMatrix3& matrix) const;
    // point in node coordinates.
    virtual float GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                              bool workingRender, int column, int row);
    virtual void SetTransform(const geMatrix3& matrix, bool refreshTree);
    // The tree this node is the root of (only the root group knows it).
    virtual cmModelTree* GetOwnTree() const { return nullptr; }
    virtual cmGroupNode* AsGroup() { return nullptr; }

    // Property setters that also tell the tree.
    void SetName(const std::wstring& name) override;
    void SetGuid(const GUID& guid) override;
    void SetCombineMode(int mode) override;
    void SetBaseHeight(float height) override;
    void SetVisible(bool visible) override;
    void SetTiltOn(bool on) override;
    void SetFadeOn(bool on) override;
    bool SetFade(const gePoint2& start, const gePoint2& end, double amount) override;

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);
    cmObjectNode* GetTopLevelNode();
    bool IsNested() const { return m_parent && m_parent->GetParent(); }
    // The tree found through the parent chain; none outside a tree.
    cmModelTree* FindTree() const;
    void RefreshTreeBounds();

    // Fade and tilt onto a height and its offset at a node point.
    void ApplyFadeAndTilt(float& height, float& offset, const gePoint2& point) const;
    void ComputeHeightRange();
    void GetRelativeHeightRange(float& minimum, float& maximum) const;
    // The shaded picture of the component for its 2D preview, about pixelCount pixels over the
    // node's extent (with margin cells round it) into box: 8-bit, row 0 at the lowest y, entry 0
    // the transparent pure green. None for an extent below 0.001 or without heights.
    std::unique_ptr<utImage> MakePreviewImage(int pixelCount, geBox2& box, int margin);

    // Reading: a group takes only nodes nobody else holds, and a group read through a child's
    // parent reference holds nothing (the tree discards it after reading).
    bool m_heldWhileLoading = false;
    static bool IsReadingParentReference();
    static void SetReadingParentReference(int depth);
    static int GetReadingParentReference();
    // Groups read as parent references since the last call, handed to the caller.
    static std::vector<cmGroupNode*> TakeReferenceGroups();
    static void NoteReferenceGroup(cmGroupNode* group);
    static bool IsReferenceGroup(const cmObjectNode* node);
    // While a tree's nodes are read, the nodes made and not yet freed are noted, so that a read
    // refused part-way can free what nobody holds without touching what the archive freed along
    // with the half-read node. Taking them ends the noting.
    static void NoteLoadedNodes();
    static std::vector<cmObjectNode*> TakeLoadedNodes();

protected:
    void Init();
    static float ComputeXYScale(const geMatrix3& matrix);
    // Runs fn(tree) when the node is in a tree.
    template <class F> void TellTree(F fn) const
    {
        if (m_parent)
            if (cmModelTree* tree = FindTree())
                fn(*tree);
    }
    // Samples the combined height over the world box; used by the height range and the preview.
    bool SampleWorld(const geMatrix3& toParent, const geBox2& world, int columns, int rows, double step,
                     bool includeHidden, geBox2* grow, float& minimum, float& maximum);

    bool m_selected = false;
};

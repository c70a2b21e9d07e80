// The component being edited. While a component is open, its heights live in the model manager's
// working model and this node stands in the source's place in the tree, showing the working model
// in world coordinates; it holds the source until the edit is committed or dropped. There is at
// most one, and it always carries one fixed GUID so that it can be found. It is never stored, and
// the document refuses to save while one lives.
#pragma once
#include <string>

#include "components/cmObjectNode.h"

class cmMeshModel;
class utProgressBar;

class cmActiveComponentNode : public cmObjectNode {
    DECLARE_SERIAL(cmActiveComponentNode)
public:
    // {57EB7366-6B91-4351-ACAC-ACACACACACAC}
    static const GUID kActiveGuid;

    cmActiveComponentNode();
    // Takes the source (owned while held) and copies its placement and appearance into world
    // coordinates: the transform becomes the identity with the tilt and fade planes rebuilt there,
    // a subtracting source adds, height scale 1. With a manager (given, or the tree whose root is
    // the source's parent) the working model is cleared and, for a linked source, the source
    // rendered into it; the node's bounds are then the working model's. A cancel on the progress
    // bar leaves the node without working model (WasCancelled).
    cmActiveComponentNode(cmObjectNode* source, cmModelTree* manager, utProgressBar* progress = nullptr);
    // Deletes the source when it still holds it.
    ~cmActiveComponentNode() override;

    // Never stored: throws.
    void Serialize(CArchive& ar) override;

    // Without a source there is nothing to put back: such a node does not go into the tree.
    bool IsInvalid() const override { return m_source == nullptr; }
    // The working model's box while the node sits under the root; empty otherwise.
    void ComputeBounds(geBox2& box) override;
    void BeginRender() override;
    void EndRender() override { m_workingMesh = nullptr; }
    // point in world coordinates: the working model's height there, faded, tilted and combined.
    float GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden, bool workingRender,
                      int column, int row) override;

    // The source, no longer held; the caller owns it.
    cmObjectNode* TakeSource();
    cmObjectNode* GetSource() const { return m_source; }
    int GetSourceCombineMode() const { return m_sourceCombineMode; }
    // Whether the working model changed since the node filled it (under the root only).
    bool IsModified() const;
    // The render of the source into the working model was cancelled.
    bool WasCancelled() const { return m_cancelled; }

    const GUID& GetPreviewLayerId() const { return m_previewLayer; }
    void SetPreviewLayerId(const GUID& guid) { m_previewLayer = guid; }
    // The active 2D preview object is the node's own preview object (GetPreviewObjectId).

    // Active nodes alive in the process.
    static int GetLiveCount();

private:
    void Init();
    // The tree whose root is this node's parent; none elsewhere.
    cmModelTree* GetRootTree() const;
    static std::string HashModel(const cmMeshModel& model);

    cmObjectNode* m_source = nullptr;
    GUID m_previewLayer;
    cmMeshModel* m_workingMesh = nullptr;  // between BeginRender and EndRender
    int32_t m_sourceCombineMode = 0;
    std::string m_md5;
    bool m_cancelled = false;
};

// Renders the node alone into the mesh, cell by cell as the tree renders (tilt, fade and base
// height off for the pass and put back afterwards), with progress per row. False for an unlinked
// node, no mesh, a mesh without extent, or a cancel.
bool RenderNodeIntoModel(cmObjectNode* node, cmMeshModel* mesh, utProgressBar* progress);

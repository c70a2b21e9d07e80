// A toolpath made of an ordered list of child toolpaths and no moves of its own: the regions of a
// pocket, the two passes of an inlay profile. Everything done with a toolpath (drawing, output,
// simulation, statistics, transforms) is forwarded to the children in list order; the composite
// carries the name, tool, position data, vectors and parameters of the whole. Each child after the
// first starts where the one before it ends.
#pragma once
#include <vector>

#include "toolpath/mcToolpath.h"

class mcSequencingData;

class mcCompositeToolpath : public mcToolpath {
    DECLARE_SERIAL(mcCompositeToolpath)
public:
    static constexpr int32_t Version = 1;
    // The walks keep one child cursor per level of nesting.
    static constexpr int MaxNesting = 10;

    mcCompositeToolpath();
    // Takes tool and vectors over as the base does.
    mcCompositeToolpath(const std::wstring& name, mcTool* tool, const mcToolpathPosData& posData, veEntityGroup* vectors);
    ~mcCompositeToolpath() override;

    // Appends the child and takes it over, starting it where the last child ends. False (the
    // child stays the caller's) for no child, a child that already has a parent, a composite that
    // holds this one, or nesting deeper than MaxNesting levels.
    bool AddToolpath(mcToolpath* child);
    bool HasNoChildren() const { return m_children.empty(); }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    mcToolpath* GetChild(int i) const { return m_children[static_cast<size_t>(i)]; }
    // Every child handed over in list order, none left here: a big toolpath can be freed a child
    // at a time.
    std::vector<mcToolpath*> TakeChildren();
    // Composites along the deepest chain from this one, this one included.
    int GetNestingDepth() const;

    // Orders the children for the shortest links from the composite's start position (start is
    // not used) and chains them again. recurse orders child composites likewise; optimiseChildren
    // has every other child's own cuts reordered. False only when a recursive ordering failed.
    bool OptimiseChildOrder(const mcSequencingData& data, const mcMovePoint& start, bool recurse,
                            bool optimiseChildren);

    void Serialize(CArchive& ar) override;
    void InvalidateBoundingBox() override;
    bool Draw(b3dGraphicsView* view) override;
    void ComputeBounds() override;
    void PrepareForEditing() override {}
    bool TransformMoves(const geMatrix3& matrix) override;
    bool OffsetCuttingDepth(const mcToolpathPosData& posData, double dz) override;
    bool Simulate(cmMeshModel* mesh, int mode, mcToolpathOutput* sink, mcSimulationState* state, int option,
                  void* listDialog, int level = 0) override;
    void CollectMoveStatistics(mcMoveStatistics& stats) override;
    bool IsEmpty() const override { return false; }
    // Whether any child's moves would have passed what one toolpath holds.
    bool HasTooManyMoves() const override;
    const uint8_t* GetMoveBuffer() const override { return nullptr; }
    bool SetStartPosition(const mcMovePoint& point) override;
    mcMovePoint GetEndPosition() const override;
    mcMovePoint GetFirstCutPosition() const override;
    bool OutputMoves(mcToolpathOutput* sink, bool firstToolpath, mcSimulationState* state, int level = 0) override;
    geBox2 GetCutExtents2D() const override;
    void ScaleMoves(double factor) override;
    void ClampMinimumZ(double level) override;
    void SetMaterial(const mcMaterialBlock* block) override;

private:
    // Each child after the first starts where the one before ends; the first at from.
    void ChainChildren(const mcMovePoint& from);
    void ChildrenChanged();
    // Changes with any child's moves, position data or (for a composite child) whether it draws
    // its moves: what the batch kept for all the children hangs on.
    uint64_t GetChildrenDrawRevision() const;
    int GetLevel() const;
    mcMovePoint GetHome() const;

    std::vector<mcToolpath*> m_children;
    mcCompositeToolpath* m_parent = nullptr;
};

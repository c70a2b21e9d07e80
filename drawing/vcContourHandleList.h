// The node-editing handles of a contour object: one on every node, one on the middle of every arc
// and one on each control point of every Bézier, in the contour's order (a span's start node, then
// its arc middle or its two control points; after the last span of an open contour its end node).
// It works on two contours: the object's own, changed only when an edit is applied, and a working
// copy reshaped while the user drags, which the object draws as the preview. Here live the node
// and span commands of node editing, their context menus and their keys.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "drawing/vcContextMenu.h"
#include "drawing/vcContourHandle.h"
#include "drawing/vcHandleList.h"

class umUndoRedoState;
class vcCadContour;
class vcCadLayerManager;
class vcCadObject;
class vcSelectionList;
class vcCadContourHitInfo;

// The undo state node editing pushes before it changes the object; kind names the step.
umUndoRedoState* MakeNodeEditUndoState(int kind, const vcCadObject* object);

class vcContourHandleList : public vcHandleList {
    DECLARE_DYNAMIC(vcContourHandleList)
public:
    // Undo kinds of node editing.
    static constexpr int KindSmooth = 290;
    static constexpr int KindDeleteNodes = 291;
    static constexpr int KindCut = 292;
    static constexpr int KindCreate = 293;
    static constexpr int KindInsertNode = 294;
    static constexpr int KindDeleteSpan = 295;
    static constexpr int KindToBezier = 296;
    static constexpr int KindToLine = 297;
    static constexpr int KindToArc = 298;
    static constexpr int KindEditNodes = 299;
    static constexpr int KindNudgeNodes = 300;
    static constexpr int KindStartPoint = 358;
    static constexpr int KindNodeProperties = 499;
    // Context menus.
    static constexpr int nodeMenu = 317;
    static constexpr int envelopeNodeMenu = 636;
    static constexpr int spanMenu = 142;
    static constexpr int reducedSpanMenu = 635;
    // The drawing object the handles move when the object is an envelope distortion.
    static constexpr const char* envelopeClass = "vcEnvelopeDistorter";

    // Builds the handles at once.
    vcContourHandleList(vcCadContour* owner, vdContour* contour);
    ~vcContourHandleList() override;

    bool IsStale() const override { return !m_copy; }
    void Draw(vcCadView* view, bool xorMode) override;
    // Also recomputes the smooth marks when more than one handle is selected.
    void SaveStartPositions() override;
    // The working copy goes back with the handles, so the next preview starts from the contour.
    void RestoreStartPositions() override;
    bool OnSpanContextMenu(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, unsigned flags,
                           vcPixel pixel, gePoint2 point) override;
    bool OnSpanKey(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, int key, int repeat, unsigned flags,
                   vcPixel pixel, gePoint2 point) override;
    // Straightens across the selected interior nodes; false when nothing changed.
    bool DeleteSelectedNodes() override;
    // Smooths the selected nodes (clears the mark of those already smooth); false when nothing
    // changed.
    bool SmoothSelectedNodes() override;
    // A clicked node (selected with propagation) brings its neighbouring Bézier control points.
    virtual void OnHandleSelected(vcContourHandle* handle, bool selected, bool propagate);

    vcCadContour* GetContourObject() const;
    vdContour* GetContour() const { return m_contour; }
    vdContour* GetWorkingCopy() const { return m_copy.get(); }
    bool IsClosed() const;
    bool IsOnEnvelope() const;

    // Building.
    bool BuildHandles();
    // Puts the moved handles' positions into the object's contour or into the working copy.
    bool ApplyToContour(vdContour* target);
    void RecomputeArcMidpoints();
    void ComputeSmoothFlags();
    bool IsSmoothAtNode(const vcContourHandle* node) const;

    // Neighbours in the list, wrapping round on a closed contour.
    vcContourHandle* GetPreviousHandle(const vcHandle* handle) const;
    vcContourHandle* GetNextHandle(const vcHandle* handle) const;
    vcContourHandle* ContourHandleAt(int index) const;
    // The span ending at the node and the one starting there (null where there is none), in the
    // object's contour or in the working copy.
    void GetAdjacentSpans(const vcContourHandle* node, bool usesObjectContour, vdSpan*& before, vdSpan*& after) const;

    // Node operations; each does nothing for a handle that is not a node.
    bool DeleteNode(vcContourHandle* node);
    // Opens a closed contour at the node, or splits an open one there: the part after the node
    // becomes a new object on the owner's layer, which is answered.
    bool CutAtNode(vcContourHandle* node, vcCadLayerManager* layers, vcCadContour** made = nullptr);
    bool MakeStartOrReverse(vcContourHandle* node);
    // Makes the node smooth by turning its control points onto one line; the node's handle
    // afterwards (the list may have been built again), or null. Lines beside a Bézier become
    // Béziers first (each its own undo step), unless both must already be Béziers.
    vcContourHandle* SmoothNode(vcContourHandle* node, bool bothMustBeBezier, vcCadView* view);
    void ToggleSmooth(vcContourHandle* node, vcCadView* view);
    // The node properties dialog; true when the node was moved.
    bool ShowProperties(vcContourHandle* node, vcCadView* view);

    // Span operations on the span the query hit; nothing unless it is a span of the owner.
    bool SplitAtHit(vcCadView* view, vCursorHitQuery& query, bool makeStart, vdSpan** secondPart);
    bool ConvertHitSpanToLine(vcCadView* view, vCursorHitQuery& query);
    bool ConvertHitSpanToArc(vcCadView* view, vCursorHitQuery& query);
    bool ConvertHitSpanToBezier(vcCadView* view, vCursorHitQuery& query);

    // The menus as they open (which resource, what is greyed and checked), and their commands.
    vcContextMenu BuildNodeMenu(const vcContourHandle* node, const vcSelectionList* selection) const;
    bool RunNodeCommand(vcContourHandle* node, vcSelectTool* tool, vcHandleList*& list, vcCadView* view, int command);
    bool RunNodeKey(vcContourHandle* node, vcSelectTool* tool, vcCadView* view, int key);
    vcContextMenu BuildSpanMenu(vCursorHitQuery& query, const vcSelectionList* selection) const;
    bool RunSpanCommand(vcSelectTool* tool, vCursorHitQuery& query, vcCadView* view, int command);

private:
    vcCadContourHitInfo* HitOnOwner(vCursorHitQuery& query) const;
    bool ConvertHitSpan(vcCadView* view, vCursorHitQuery& query, int kind,
                        const std::function<bool(vcCadContour*, vdSpan*)>& convert);
    bool Push(vcCadView* view, umUndoRedoState* state) const;
    bool PushNodeEditState(vcCadView* view, int kind) const;
    void PushBatch(vcCadView* view, int kind, bool begin) const;
    void PushCreated(vcCadView* view, vcCadContour* made) const;
    bool CutAtHit(vcCadView* view, vCursorHitQuery& query);
    bool DeleteHitSpan(vcCadView* view, vCursorHitQuery& query);
    bool CutAtNodeWithUndo(vcContourHandle* node, vcCadView* view);
    bool DeleteNodeWithUndo(vcContourHandle* node, vcCadView* view, int kind);
    vcCadLayerManager* LayersOf(vcCadView* view) const;

    template <typename... Args>
    void Make(Args&&... args);

    vdContour* m_contour;
    std::unique_ptr<vdContour> m_copy;
    // The handles, made in one block (a long contour has tens of thousands of them) of room for
    // all, so none moves. The handles of an earlier build stay until the list goes, since a
    // command of one of them may still be running.
    std::vector<vcContourHandle> m_store;
    std::vector<std::vector<vcContourHandle>> m_oldStores;
};

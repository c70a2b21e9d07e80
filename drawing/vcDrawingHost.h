// What the drawing's view, tools and objects ask of the job they draw: its layers, selection and
// view, the undo history, the tools, the guide lines and snap grid, the material, and the edits of
// the selection that the tools' keys and menus start. The document implements it; the drawing
// holds this role, not the document. The active host is the open job's document.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"
#include "util/utUuid.h"

class BramlexModelManager;
class gePoint2;
class umUndoRedoState;
class vcCadTool;
class vcCadToolList;
class vcCadView;
class vcComponentPreview;
class geMatrix3;
class vcGuideLine;
class vcGuideLineManager;
class vcModelManagerLink;
class vcSnapGrid;

// The edits of the selection that the select tool's menu and keys and the text tools start; each
// is one undo step of the document's (see BramlexCadDoc).
class vcDrawingEdits {
public:
    virtual ~vcDrawingEdits() = default;
    virtual void OnEditDelete() = 0;
    virtual bool Group(vcCadView* view) = 0;
    virtual bool Ungroup(vcCadView* view, bool allLevels, bool useOwnLayers) = 0;
    virtual bool ConvertTextToCurves(vcCadView* view) = 0;
    virtual bool ConvertSelectionToCurves() = 0;
    virtual bool SplitTextIntoLines(vcCadView* view) = 0;
    virtual bool SelectionHasText(bool all, bool* multiLine) const = 0;
    virtual bool JoinOpenVectors(int joinMode) = 0;
    virtual bool CloseOpenVector(int joinMode) = 0;
    virtual bool CreateCrossSection(const gePoint2& start, const gePoint2& end) = 0;
    virtual bool CopySelectionToBlock(std::vector<uint8_t>& block) = 0;
    virtual bool PasteBlock(const std::vector<uint8_t>& block, bool useOwnLayers, bool showHiddenActiveLayer) = 0;
    virtual bool EditToolpathOfPreview(const UUID& toolpathId) = 0;
};

class vcDrawingHost : public umUndoDocument, public vcDrawingEdits {
public:
    // The open job's host; none without a job.
    static vcDrawingHost* GetActive();
    // Made the active one (a host going clears it when it was).
    static void SetActive(vcDrawingHost* host);
    static void ClearActive(const vcDrawingHost* host);
    // Counts the hosts made active: it tells the host of a job from one of a later job that came
    // to the same address.
    static unsigned GetActivation();

    // The job.
    virtual const std::wstring& GetTitle() const = 0;
    virtual bool IsClosing() const = 0;
    // The 2D box of the job's material block (its lower and upper corner in x and y); empty when
    // the block has no extents.
    geBox2 GetMaterialBounds() const;
    bool IsMaterialDefined() const;
    // The sheet layout follows the job material: its lower-left corner, width and height (an
    // empty block keeps the layout). After the job setup and after a job file was read.
    void UpdateSheetLayout();
    // With a view and a material, the material's box grown to take in the origin is shown with
    // the margin.
    void ZoomToMaterial(double margin);
    virtual BramlexModelManager* GetModelManager() const = 0;
    BramlexModelManager* GetComponentManager() final { return GetModelManager(); }
    virtual vcModelManagerLink* GetModelManagerLink() const = 0;

    // The drawing and its view (what the undo states act on is the same drawing).
    virtual vcCadLayerManager& GetLayers() = 0;
    virtual vcSelectionList& GetSelectionList() = 0;
    vcCadLayerManager* GetLayerManager() final { return &GetLayers(); }
    vcSelectionList* GetSelection() final { return &GetSelectionList(); }
    void RedrawDrawing() final { RedrawView(true); }
    // The view (not owned): the window attaches it; the view and its host know each other until
    // either goes, and OnChangedViewList is told of every change.
    vcCadView* GetView() const { return m_view; }
    void SetView(vcCadView* view);
    virtual void OnChangedViewList() {}
    // Paints the drawing over the view's background: the snap grid, the draw callbacks' first
    // pass, the current tool's first pass, every layer's unselected objects and then, with a
    // selection, its selected ones on top, the sheets when there is more than one, the guide
    // lines, the tool's last pass and the callbacks' last pass.
    void Draw(vcCadView* view);
    static constexpr unsigned IdsSheetLabel = 681;
    static constexpr unsigned IdsFirstSheetLabel = 682;
    virtual void RedrawView(bool erase = true) = 0;
    virtual void Redraw3dViews() = 0;
    // The selection cleared, the shell's selection status told.
    void DeselectAll();
    // The selected objects that do not support the operation bit taken out of the selection (the
    // status told); how many.
    int DeselectUnsupported(uint32_t operation);
    // The preview's drawing object added at the selection's end, the select tool current with its
    // handles shown; nothing for none.
    void SelectObjectAndActivateSelectTool(vcComponentPreview* preview);
    // Every object of every layer transformed, the component model rebuilt once at the end; no
    // undo state.
    void TransformAllObjects(const geMatrix3& m);

    // Undo.
    virtual bool AddUndoState(std::unique_ptr<umUndoRedoState> state) = 0;
    bool AddUndoState(umUndoRedoState* state);

    // Tools: the job's interactive tools, one of them current, activated with the view.
    virtual vcCadToolList& GetToolList() = 0;
    virtual const vcCadToolList& GetToolList() const = 0;
    vcCadTool* GetCurrentTool() const;
    // The current tool has that name (whatever its case).
    bool IsToolActive(const std::wstring& name) const;
    // True when the named tool was current already (nothing restarted), false when activated.
    bool ActivateTool(const std::wstring& name);
    // The select tool current, its handles shown or not (the view redrawn when that changed).
    void ActivateSelectTool(bool handlesShown, bool sticky);
    // Activates the node-editing tool, even when it is current.
    void ActivateHandleEditTool();
    // The select tool is current; its handle mode written to mode when given.
    bool IsSelectToolActive(int* mode = nullptr) const;
    bool IsHandleEditToolActive() const;

    // The objects of every layer but the system layer, as the layer manager bounds them.
    geBox2 GetObjectsBounds() { return GetLayers().GetObjectsBounds(); }
    // Some selected contour or group has a holding tab.
    bool SelectionHasTabs() { return GetSelectionList().HasTabs(); }

    // Guide lines and the snap grid.
    virtual vcGuideLineManager* GetGuideLineManager() const = 0;
    virtual vcSnapGrid* GetSnapGrid() const = 0;
    // With guides shown, the nearest guide within the view's pick distance; none without a view.
    vcGuideLine* HitTestGuideLine(vcCadView* view, const gePoint2& point) const;
    // The guide list takes the guide (nothing for one already in it); the view is redrawn when
    // asked.
    void AddGuideLine(vcGuideLine* guide, vcCadView* view, bool redraw);
    // Takes the guide out of the list (the caller owns it again); false when it was not in it.
    bool RemoveGuideLine(vcCadView* view, vcGuideLine* guide, bool redraw);
    // A new guide through the point, at 0 or at 90 degrees, added and the view redrawn.
    vcGuideLine* AddHorizontalGuide(vcCadView* view, const gePoint2& point);
    vcGuideLine* AddVerticalGuide(vcCadView* view, const gePoint2& point);
    // Deletes the guide HitTestGuideLine finds there and redraws.
    void DeleteGuideAt(vcCadView* view, const gePoint2& point);
    // Deletes every guide and redraws the view.
    void DeleteAllGuides();

protected:
    // What paints over the drawing, ahead of the layers (before) or after everything else; the
    // document's draw callbacks.
    virtual void DrawCallbacks(vcCadView* /*view*/, bool /*before*/) {}

private:
    vcCadView* m_view = nullptr;
};

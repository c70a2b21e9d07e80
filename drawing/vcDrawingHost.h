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
    virtual geBox2 GetMaterialBounds() const = 0;
    virtual BramlexModelManager* GetModelManager() const = 0;
    BramlexModelManager* GetComponentManager() final { return GetModelManager(); }
    virtual vcModelManagerLink* GetModelManagerLink() const = 0;

    // The drawing and its view (what the undo states act on is the same drawing).
    virtual vcCadLayerManager& GetLayers() = 0;
    virtual vcSelectionList& GetSelectionList() = 0;
    vcCadLayerManager* GetLayerManager() final { return &GetLayers(); }
    vcSelectionList* GetSelection() final { return &GetSelectionList(); }
    void RedrawDrawing() final { RedrawView(true); }
    virtual vcCadView* GetView() const = 0;
    virtual void SetView(vcCadView* view) = 0;
    virtual void Draw(vcCadView* view) = 0;
    virtual void RedrawView(bool erase = true) = 0;
    virtual void Redraw3dViews() = 0;
    virtual void DeselectAll() = 0;
    virtual int DeselectUnsupported(uint32_t operation) = 0;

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
};

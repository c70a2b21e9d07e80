// What the drawing's view, tools and objects ask of the job they draw: its layers, selection and
// view, the undo history, the tools, the guide lines and snap grid, the material, the edits of
// the selection that the tools' keys and menus start, the components and the toolpaths'
// previews. The document implements it; the drawing holds these roles, not the document. The
// active host is the open job's document.
#pragma once
#include <string>

#include "drawing/umUndoDocument.h"
#include "drawing/vcComponentHost.h"
#include "drawing/vcDrawingEdits.h"
#include "drawing/vcGuideHost.h"
#include "drawing/vcToolHost.h"
#include "drawing/vcToolpathPreviewHost.h"
#include "drawing/vcUndoHost.h"
#include "drawing/vcViewHost.h"
#include "geometry/geBox2.h"

class geMatrix3;

// The whole job as the drawing knows it, made of the roles a tool or an object holds one by one:
// the drawing and its view (vcViewHost), the undo history (vcUndoHost), the tools (vcToolHost),
// the guide lines and snap grid (vcGuideHost), the edits of the selection (vcDrawingEdits), the
// components (vcComponentHost) and the toolpaths' previews (vcToolpathPreviewHost). What crosses
// the roles (painting, activating a tool with the view) has its body here.
class vcDrawingHost : public umUndoDocument,
                      public vcViewHost,
                      public vcUndoHost,
                      public vcToolHost,
                      public vcGuideHost,
                      public vcDrawingEdits,
                      public vcComponentHost,
                      public vcToolpathPreviewHost {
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
    BramlexModelManager* GetComponentManager() final { return GetModelManager(); }

    // The drawing and its view (what the undo states act on is the same drawing).
    vcCadLayerManager* GetLayerManager() final { return &GetLayers(); }
    vcSelectionList* GetSelection() final { return &GetSelectionList(); }
    void RedrawDrawing() final { RedrawView(true); }
    // The view link runs both ways until either goes, and OnChangedViewList is told of every
    // change.
    vcCadView* GetView() const final { return m_view; }
    void SetView(vcCadView* view) final;
    virtual void OnChangedViewList() {}
    // Paints the drawing over the view's background: the snap grid, the draw callbacks' first
    // pass, the current tool's first pass, every layer's unselected objects and then, with a
    // selection, its selected ones on top, the sheets when there is more than one, the guide
    // lines, the tool's last pass and the callbacks' last pass.
    void Draw(vcCadView* view) final;
    // Draw's parts around the layers' objects (vcDrawLayerPasses), for a recording made in steps.
    void DrawBeforeObjects(vcCadView* view);
    void DrawAfterObjects(vcCadView* view);
    static constexpr unsigned IdsSheetLabel = 681;
    static constexpr unsigned IdsFirstSheetLabel = 682;
    void SelectObjectAndActivateSelectTool(vcComponentPreview* preview) final;
    // Every object of every layer transformed, the component model rebuilt once at the end; no
    // undo state.
    void TransformAllObjects(const geMatrix3& m);

    // Tools, activated with the view.
    bool ActivateTool(const std::wstring& name) final;
    void ActivateSelectTool(bool handlesShown, bool sticky) final;
    void ActivateHandleEditTool() final;

    // Guide lines.
    void DeleteAllGuides() final;

protected:
    // What paints over the drawing, ahead of the layers (before) or after everything else; the
    // document's draw callbacks.
    virtual void DrawCallbacks(vcCadView* /*view*/, bool /*before*/) {}

private:
    vcCadView* m_view = nullptr;
};

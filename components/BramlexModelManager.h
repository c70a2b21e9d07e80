// The document's component model: the component tree together with the height fields the rest of
// the program sees. The composite relief is the whole tree rendered over the job (shown in the 3D
// view, read by projection and outline tracing), coloured through three textures and a map of
// which top-level component set each cell; the working relief and model are a second grid for
// renders of marked components; the simulation relief is the block the cutting simulation carves,
// with a backup. Every change of the tree ends in one rebuild of the composite, which holds
// (cmModelUpdateHold) fold into one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/cmModelTree.h"
#include "components/vcModelManagerLink.h"

class b3dColourSetterMap;
class b3dTextureImage;
class cmActiveComponentNode;
class cmClipartData;
class cmGroupNode;
class cmInstanceNode;
class cmMeshModel;
class cmDrawingPreviews;
class cmJobData;
class cmModelManagerHost;
class cmPreviewPicture;
class cmProgressSource;
class cmSelectionUndo;
class cmSimulationTextures;
class cmViewRedraw;
class utProgressBar;
class rlfDrawableRelief;
class vdContour;
struct cmCellMask;

// The job's side of the model manager, by role (none owned). Each may be missing: without the
// job's data the manager has no job, and the operations that need the job, the selection or the
// drawing's pictures answer false or none when their role is missing; without views or progress
// nothing is redrawn or shown.
struct cmModelManagerRoles {
    cmJobData* job = nullptr;
    cmViewRedraw* views = nullptr;
    cmProgressSource* progress = nullptr;
    cmDrawingPreviews* previews = nullptr;
    cmSelectionUndo* selection = nullptr;
    cmSimulationTextures* textures = nullptr;
};

class BramlexModelManager : public cmModelTree, public vcModelManagerLink {
    DECLARE_SERIAL(BramlexModelManager)
public:
    static constexpr int32_t ArchiveVersion = 5;
    static constexpr uint32_t DefaultMaterialColour = 0x14C8C8;  // red 200, green 200, blue 20
    static constexpr uint32_t SelectionTint = 0x0000C8;          // red 200
    static constexpr double PlaneTintWeight = 0.4;
    static constexpr const wchar_t* WorkingPreviewName = L"Working Model Preview";
    static constexpr const wchar_t* CompositeErrorText = L"BramlexModelManager::Create composite model error";
    static constexpr const wchar_t* TextureErrorText = L"BramlexModelManager::Create composite model texture error";
    static constexpr const wchar_t* WorkingErrorText = L"BramlexModelManager::Create working model error";
    static constexpr const wchar_t* SimulationErrorText = L"BramlexModelManager::CreateSimulation error";
    static constexpr const wchar_t* VersionErrorText = L"BramlexModelManager::Serialize - wrong version";

    BramlexModelManager();
    ~BramlexModelManager() override;

    // The job's side (not owned), playing every role; none while no document is open.
    void SetHost(cmModelManagerHost* host);
    cmModelManagerHost* GetHost() const { return m_host; }
    // The job's side given role by role (a host set before is forgotten).
    void SetRoles(const cmModelManagerRoles& roles);
    const cmModelManagerRoles& GetRoles() const { return m_roles; }

    void Serialize(CArchive& ar) override;

    // The composite model.
    bool UpdateCompositeModel(bool open3dView, bool showProgress) override;
    bool CreateCompositeModel(bool open3dView);
    void ResetCompositeModel();
    void ApplyMaterialTexture();
    bool UpdateSelectionHighlight(bool redraw);
    void SetPlaneTint(bool on);
    bool GetPlaneTint() const { return m_planeTint; }
    rlfDrawableRelief* GetCompositeRelief() const { return m_composite; }
    // The composite as a plain height field (none before the first rebuild): what toolpaths are
    // projected onto.
    cmMeshModel* GetCompositeModel() const;
    b3dTextureImage* GetCompositeTexture() const { return m_compositeTexture; }
    b3dTextureImage* GetBaseColourTexture() const { return m_baseTexture; }
    b3dColourSetterMap* GetComponentMap() const { return m_componentMap; }
    double GetCompositeZOrigin() const { return m_compositeZOrigin; }
    void SetCompositeZOrigin(double z) { m_compositeZOrigin = z; }
    const std::wstring& GetMaterialTextureName() const { return m_materialTextureName; }
    void SetMaterialTextureName(const std::wstring& name) { m_materialTextureName = name; }
    uint32_t GetMaterialColour() const { return m_materialColour; }
    void SetMaterialColour(uint32_t colour) { m_materialColour = colour; }
    // Drops the material texture so that the next ApplyMaterialTexture builds it from name or colour.
    void ClearMaterialTexture();

    // The working model.
    bool CreateWorkingModel(const cmMeshModel* gridTemplate, bool updateComposite, bool open3dView);
    rlfDrawableRelief* GetWorkingRelief();
    cmMeshModel* GetWorkingModel() override;
    cmMeshModel* GetWorkingModelBackup() const { return m_workingBackup; }
    bool RenderCompositeModel();
    void RebuildCompositeModel();
    bool CreateWorkingModelPreview();
    cmPreviewPicture* GetWorkingModelPreview();
    bool RefreshWorkingModelPreview(cmPreviewPicture* picture, cmMeshModel* model);

    // The simulation block.
    bool CreateSimulation(int columns, int rows, double width, double height, double x, double y, double z) override;
    void DeleteSimulation();
    bool BackupSimulation();
    rlfDrawableRelief* GetSimulationRelief() const { return m_simulation; }
    cmMeshModel* GetSimulationBackup() const { return m_simulationBackup; }
    // The simulated material as a height model for a new component (a copy: the simulation stays
    // as it was cut), standing on its underside in the composite's Z. lessComposite takes the
    // composite's heights off every cell, overCompositeOnly keeps only the cells where the composite
    // has heights; without a composite the material is taken as it is. None without a simulation.
    std::unique_ptr<cmMeshModel> MakeSimulationComponentModel(bool lessComposite, bool overCompositeOnly) const;
    // A copy of the simulated block's cells over the job's material, with the material's origin
    // and size (the block itself reaches past the material); the whole block without a job.
    std::unique_ptr<cmMeshModel> MaterialCellsOfSimulation() const;
    // The named components alone rendered into the working relief, as a copy of it (the composite
    // is rebuilt as it was afterwards); none when nothing could be rendered. Unknown ids are skipped.
    std::unique_ptr<cmMeshModel> RenderComponentsAlone(const std::vector<GUID>& ids);
    bool HasSimulation() const override { return m_simulation != nullptr; }
    void ResetSimulation() override { DeleteSimulation(); }

    // The node's 2D preview on the drawing, with that object id (a new one when nil).
    bool CreateComponentPreview(cmObjectNode* node, const GUID& previewId);

    // ---- component operations (BramlexModelManagerComponents.cpp) ----
    // Undo kinds and message ids.
    static constexpr int KindGroupComponents = 605;
    static constexpr int KindUngroupComponents = 606;
    static constexpr int KindDeleteComponents = 616;
    static constexpr int KindCreateComponent = 619;
    static constexpr int KindMergeComponents = 771;
    static constexpr unsigned IdsOutOfMemory = 101;
    static constexpr unsigned IdsGroupName = 558;
    static constexpr unsigned IdsGroupSuffix = 786;
    static constexpr unsigned IdsHiddenComponent = 793;
    static constexpr unsigned IdsMergedSuffix = 800;
    static constexpr const wchar_t* DefaultComponentName = L"Component";

    // A component over the cells of mesh that hold heights (at least two columns and two rows of
    // them), placed after beside or at the root's tail or head; none when it cannot be made. With
    // refill its undo first renders it alone into the working relief.
    cmInstanceNode* CreateComponentFromModel(cmMeshModel* mesh, int combineMode, bool atTail, const std::wstring& name,
                                             bool refillOnUndo, const GUID* beside, bool withPreview, bool withUndo);
    // What other parts of the program call it: a component of the whole model, at the tail, with
    // its preview and undo.
    cmInstanceNode* AddComponentFromModel(cmMeshModel* mesh, const std::wstring& name);
    // The component of a component file: its masters join the tree's (known GUIDs reuse the
    // tree's), its top node is placed. The caller records the undo state.
    cmObjectNode* InsertClipart(cmClipartData* data, const std::wstring& name, int combineMode, bool atTail,
                                const std::wstring& secondName, const GUID* beside, bool withPreview);
    // A component file (".3DCLIP") read and inserted as above, at the tail with its preview and the
    // combine mode of its first node, then scaled into the job's units (scale: the factor taken,
    // 1 when none was needed; the caller redraws a scaled preview). None when the file does not read
    // or holds no component. The caller holds the updates and records the undo state.
    cmObjectNode* InsertClipartFile(const std::wstring& path, const std::wstring& name, bool jobMetric, double& scale);
    // Groups the root children named (in tree order) into a new group: at position (nil: the
    // head), or with keepPosition where the first member was, else at the tail.
    cmGroupNode* CreateGroup(const std::vector<GUID>& guids, const GUID* position, bool keepPosition,
                             unsigned suffixId);
    cmGroupNode* GroupSelectedComponents(unsigned suffixId);
    cmGroupNode* GroupComponents(unsigned suffixId) { return GroupSelectedComponents(suffixId); }
    bool CanGroupSelection();
    bool UngroupComponent(const GUID& previewObject);
    bool UngroupSelectedComponents();
    bool UngroupComponents() { return UngroupSelectedComponents(); }
    bool CanUngroupSelection();
    // The group's children back at the root's tail, transformed by the group; no previews, no undo.
    bool UngroupGroup(const GUID& guid);
    bool DeleteComponents(const std::vector<GUID>& guids, bool withUndo);
    bool DeleteComponent(const GUID& guid, bool withUndo);
    // The list in the order of the root's children; false when some were not root children.
    bool SortByTreeOrder(std::vector<GUID>& guids) const;
    // The named visible components rendered into one new component (named after the first with
    // string 800), placed after the last; the sources deleted when asked; one undo step.
    cmInstanceNode* BakeComponents(const std::vector<GUID>& guids, bool showErrors, bool withUndo, bool deleteSources);
    cmInstanceNode* BakeComponent(const GUID& guid, bool showErrors, bool withUndo, bool deleteSources);
    cmInstanceNode* MergeComponents(const std::vector<GUID>& guids, bool showErrors, bool withUndo,
                                    bool deleteSources)
    {
        return BakeComponents(guids, showErrors, withUndo, deleteSources);
    }
    bool RebuildDistortions(cmObjectNode* node);
    // Every component and master gone: before components of another job are read in.
    void ClearAll();

    // The tree's operations.
    int RemoveInstancesOf(const GUID& master) override;
    void SetNodeSelected(const GUID& guid, bool selected) override;
    void NotifyNodeShown(const GUID& guid, bool shown) override;
    cmMeshModel* GetOverlayModel() override { return nullptr; }
    int GetOverlayMode() override { return -1; }

    // What the drawing asks of the manager.
    cmModelTree* GetModelTree() override { return this; }
    cmPreviewPicture* GetActiveComponentBitmap() override;

    // Envelope distortion. The component that a distortion can bend: the one component, or
    // several grouped and baked into one (asking first where baking is needed); nil when there is
    // none, with the reason shown when asked.
    GUID PrepareComponentsForDistortion(const std::vector<GUID>& components, bool showErrors);
    // Puts the component (an instance; a group or distorted one is baked first) under an envelope:
    // a distorted node after it (taking nodeId unless nil) and its envelope object on the layer
    // (taking objectId unless nil), shaped by the curve and corner hint when given, selected when
    // asked; with undo one step, and the source deleted when asked.
    bool DistortComponent(const GUID& component, const GUID& layerId, const GUID& nodeId, const GUID& objectId,
                          bool withUndo, bool select, const vdContour* curve, const vdContour* cornerHint,
                          bool deleteSource);

    // ---- the active component (BramlexModelManagerActive.cpp) ----
    // A component opened for editing: its heights go into the working model and a
    // cmActiveComponentNode stands in its place until it is committed or dropped.
    static constexpr int KindSplitComponent = 784;
    static constexpr int KindEditComponent = 785;
    static constexpr unsigned IdsSplitNeedsVectors = 782;
    static constexpr unsigned IdsSplitOneSide = 783;
    static constexpr unsigned IdsCannotActivate = 837;
    static constexpr unsigned IdsBakeBeforeEditing = 840;
    static constexpr const wchar_t* NullComponentText = L"Attempt to activate NULL component";

    // The node with the active GUID when it is an active node; none otherwise.
    cmActiveComponentNode* GetActiveComponentNode() const;
    // The GUID of the component being edited; false when none is.
    bool GetActiveComponentId(GUID& guid) const;
    // The root child with that GUID as an instance that can be opened: with bakePlanes a tilted or
    // faded one, and always a group or distorted one, is merged into one plain component first when
    // the user agrees (one undo step). None when it cannot be.
    cmInstanceNode* PrepareForActivation(const GUID& guid, bool bakePlanes);
    // Opens the component for editing (committing another one open). True when it is open.
    bool ActivateComponent(const GUID& guid, bool bakePlanes);
    // Closes the active component: with changes applied and the working model changed it becomes
    // a new component with the source's GUID (one undo step), otherwise the source goes back.
    // With reactivate only a changed one is closed, and the new component opened again.
    bool CommitActiveComponent(bool reactivate, bool applyChanges);
    bool DeactivateComponent(bool applyChanges);
    // The node's preview back on the drawing where the active component's marker is, then the
    // marker gone.
    bool RestoreComponentPreview(cmObjectNode* node, cmActiveComponentNode* active);
    bool RemoveActiveComponentPreview(cmActiveComponentNode* active);
    // Splits the active component along the selected vectors into " - A" (inside the closed
    // vectors, or on the marked side of one open vector) and " - B" (the rest), one undo step.
    bool SplitActiveComponent();
    bool SplitComponent() { return SplitActiveComponent(); }
    // The cells of source with a height whose bit equals marked, written into target (same grid,
    // mask of its size); leftOut tells whether cells with a height were passed over. True when any
    // cell was copied.
    static bool CopyMaskedCells(cmMeshModel* target, const cmMeshModel* source, const cmCellMask& mask, bool marked,
                                bool* leftOut);

    // Holds (see cmModelUpdateHold).
    bool IsHeld() const { return m_held; }
    bool IsUpdatePending() const { return m_pending; }
    bool IsUpdating() const { return m_updating != 0; }
    // How many rebuilds have rendered the tree (the selection tint renders nothing).
    int GetRenderCount() const { return m_renderCount; }

private:
    friend class cmModelUpdateHold;
    void DeleteComposite();
    void DeletePreview();
    void RecomputeMissingHeightRanges();
    // The roles that are optional: a bar when there is a progress role, redraws when there are views.
    std::unique_ptr<utProgressBar> ProgressBar();
    void Redraw2dView();
    void Redraw3dViews();
    void Show3dView();

    cmModelManagerHost* m_host = nullptr;
    cmModelManagerRoles m_roles;
    rlfDrawableRelief* m_composite = nullptr;
    rlfDrawableRelief* m_workingRelief = nullptr;
    cmMeshModel* m_workingModel = nullptr;
    cmMeshModel* m_workingBackup = nullptr;
    rlfDrawableRelief* m_simulation = nullptr;
    cmMeshModel* m_simulationBackup = nullptr;
    bool m_planeTint = true;
    b3dTextureImage* m_materialTexture = nullptr;
    b3dTextureImage* m_compositeTexture = nullptr;
    b3dTextureImage* m_baseTexture = nullptr;
    b3dColourSetterMap* m_componentMap = nullptr;
    double m_compositeZOrigin = 0.0;
    bool m_held = false;
    bool m_pending = false;
    unsigned char m_updating = 0;
    cmPreviewPicture* m_preview = nullptr;
    std::wstring m_materialTextureName;
    uint32_t m_materialColour = DefaultMaterialColour;
    int m_renderCount = 0;
};

// Holds composite rebuilds for its scope: the first hold on a manager owns it, and its release runs
// the one rebuild that was asked for meanwhile, with the hold's two flags. Holds made while the
// manager is held change nothing.
class cmModelUpdateHold {
public:
    explicit cmModelUpdateHold(BramlexModelManager* manager, bool open3dView = true, bool showProgress = true);
    ~cmModelUpdateHold();
    cmModelUpdateHold(const cmModelUpdateHold&) = delete;
    cmModelUpdateHold& operator=(const cmModelUpdateHold&) = delete;

    // True when this hold owned the manager and let it go now.
    bool Release();

private:
    BramlexModelManager* m_manager;
    bool m_released = false;
    bool m_wasHeld = false;
    bool m_open3dView;
    bool m_showProgress;
};

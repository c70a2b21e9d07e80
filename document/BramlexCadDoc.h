// The one document: the open job's drawing (layers, objects, selection), its interactive tools,
// guide lines, snap grid, undo history, parameters and draw callbacks, and the operations and
// questions that the rest of the program asks of the job.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "components/cmModelTree.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/umUndoRedoMonitor.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcSelectionList.h"
#include "document/bcdJob.h"
#include "document/uiLayerPanelHost.h"
#include "geometry/b3dViewDocument.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "util/utParameterObject.h"

class vcModelManagerLink;
class BramlexModelManager;
class bcdModelManagerHost;
class cmMeshModel;
class cmModelNode;
class b3dGraphicsView;
struct b3dViewEventRecord;
class geBox3;
class gePoint3;
class mcToolpath;
class mcToolpathManager;
class utImage;
class utProgressBar;
class BramlexDocShell;
class bcdImportUI;
class CArchive;
class uiFileLoadSaveProgress;
class utSSFile;
struct BramlexVersionInfo;
struct bcdLoadedJob;
class bcdToolpathLink;
class bcdCommandUI;
class bcdDrawDocEventCB;
class mcDrawableMaterialBlock;
class mcDrawableWrappedMaterialBlock;
class vcCadObject;
class vcCadObjectList;
class vcComponentPreview;
struct vcPixel;
class vcCadTool;
class vcCadToolpathPreview;
class vcCadView;
class vcGuideLine;
class vcGuideLineManager;
class vcSnapGrid;
struct vcPixel;
class vdContourGroup;
class veEntityGroup;

class BramlexCadDoc : public utParameterObject,
                      public umUndoRedoMonitor,
                      public vcDrawingHost,
                      public b3dViewDocument,
                      public cmModelTreeMonitor {
public:
    // String ids.
    static constexpr unsigned IdsUndoNothing = 314;
    static constexpr unsigned IdsRedoNothing = 315;
    static constexpr unsigned IdsUndoFormat = 316;
    static constexpr unsigned IdsRedoFormat = 317;
    static constexpr unsigned IdsNewJobTitle = 635;
    static constexpr int defaultCreateKind = 293;

    // Makes the tools and the members; the new document becomes the active one.
    // The application makes its documents in its own job; a test may give one a job of its own.
    explicit BramlexCadDoc(const bcdJob& job = bcdJob::OfApplication());
    ~BramlexCadDoc() override;
    BramlexCadDoc(const BramlexCadDoc&) = delete;
    BramlexCadDoc& operator=(const BramlexCadDoc&) = delete;

    // The shell's side (not owned; null puts back the one that does nothing).
    static void SetShell(BramlexDocShell* shell);
    static BramlexDocShell& GetShell();

    // Lifetime.
    bool OnNewDocument();
    bool SaveModified();
    bool CanCloseFrame();
    void OnFileClose();
    // Whether the job differs from the file it was last saved to or opened from. A change kept as
    // an undo step counts while the undo list stands away from the saved step (undoing back to it
    // makes the job unchanged again); a change no step records counts until the next save.
    bool IsModified() const { return m_changedWithoutUndo || !m_undo.IsAtSavedStep(); }
    // true: a change no undo step records was made. false: the job is as its file holds it (saved,
    // opened, or a change taken back by a way other than Undo).
    void SetModifiedFlag(bool modified = true);
    // The guides are kept in the job's file without an undo step: a change marks the job.
    void GuidesChanged() override { SetModifiedFlag(true); }
    // Set for every new document; cleared when the setup of a new job is cancelled. The window
    // layout is saved and restored only while it is set.
    bool HasSetUpFlag() const { return m_setUp; }
    void ClearSetUpFlag() { m_setUp = false; }
    bool IsClosing() const override { return m_closing; }
    // The job's component model, owned: made with the document, replaced by the one a job file
    // holds, deleted with the document.
    BramlexModelManager* GetModelManager() const override { return m_manager.get(); }
    // What the drawing reaches the manager through: the manager, or what a test put in its place
    // (none puts the manager back).
    vcModelManagerLink* GetModelManagerLink() const override;
    void SetModelManagerLink(vcModelManagerLink* link) { m_managerLink = link; }
    // A shown top-level component gets its preview on the drawing again.
    void OnNodeShown(cmObjectNode* node) override;
    // The manager's tree gets every model-tree monitor of the program (after a job was made or
    // opened); the manager's DetachAllMonitors lets them go.
    void AttachModelTreeMonitors();
    // The job this document stands for: its units, material block, toolpaths and position data.
    // Commands and forms given the document reach the job through it.
    const bcdJob& GetJob() const { return m_job; }
    mcToolpathManager& GetToolpaths() const { return m_job.GetToolpaths(); }
    const std::wstring& GetTitle() const override { return m_title; }
    void SetTitle(const std::wstring& title) { m_title = title; }
    const std::wstring& GetPathName() const { return m_path; }
    void SetPathName(const std::wstring& path) { m_path = path; }
    // The title becomes the file name of the path without folder and extension.
    void UpdateTitleFromPath();

    // The project file (".tsk"). Every failure is reported to the user before these answer false.
    static constexpr unsigned IdsSaveFailed = 150;
    static constexpr unsigned IdsLoadFailed = 151;
    static constexpr unsigned IdsSaveFilter = 241;
    static constexpr unsigned IdsNewerFileFormat = 277;
    static constexpr unsigned IdsNewerFile = 278;
    static constexpr unsigned IdsSiblingProductFile = 712;
    static constexpr unsigned IdsFileNotFound = 765;
    static constexpr unsigned IdsMoveFailed = 855;
    static constexpr unsigned IdsDeleteFailed = 856;
    static constexpr unsigned IdsBusy = 857;
    static constexpr unsigned IdsJobSetupCaption = 158;
    static constexpr const wchar_t* OldProductText = L"This program does not support loading data from Tessak Wizard files";

    // Opens a project file, or imports any other file into this (new) job.
    bool OnOpenDocument(const std::wstring& path);
    // Reads every stream into fresh objects and puts them in place only when all were read: a
    // failed load leaves the document and the program's job objects as they were.
    bool LoadProjectFile(const std::wstring& path);
    // Whether the file is one that Open can read, told before the open job is closed: a job file
    // by its compound-file header, version record and drawing storage; a file named as a job or
    // a DXF by what it holds. Says why when not; other files answer true.
    bool ProbeProjectFile(const std::wstring& path);
    // Reads a job file whole, under a bar with Cancel, while the open job stays as it is; the
    // next LoadProjectFile of the same path (in the document the file opens into) takes what was
    // read instead of reading it again. False when the file could not be read (said why) or the
    // read was cancelled. True, reading nothing, for files that are no job files.
    bool PreloadProjectFile(const std::wstring& path);
    // Drops a job read ahead and not taken.
    static void ForgetPreloadedJob();
    // A file named as a job (.tsk) that is no compound file, or one that would be read as a DXF
    // and holds no text (a picture, a PDF, a job unless opening): says so, naming the kind found,
    // and answers true. opening: for Open, which reads job files and PostScript drawings too.
    static bool RefuseWrongFileKind(const std::wstring& path, bool opening);
    static constexpr unsigned IdsNotAJobFile = 963;
    static constexpr unsigned IdsNotADxfFile = 964;
    // Writes beside the target and renames over it: a failed save leaves the old file untouched.
    bool SaveProjectFile(const std::wstring& target);
    // To the document's path when that is a ".tsk" file, else as SaveFileAs.
    bool SaveFile();
    // Asks the shell for the file name (false when cancelled), then saves.
    bool SaveFileAs();
    bool OnFileSave() { return SaveFile(); }
    bool OnFileSaveAs() { return SaveFileAs(); }
    // String 150 (save) or 151 (load), the file, the system's text of systemError when one is
    // given (no space left, read-only file system, ...), the code, and for a file of a newer
    // program the explanation naming it.
    static void ReportFileError(const BramlexVersionInfo* record, const std::wstring& file, unsigned stringId, int code,
                                int systemError = 0);
    static std::wstring FormatFileError(const BramlexVersionInfo* record, const std::wstring& file, unsigned stringId,
                                        int code, int systemError = 0);
    // Whether the job came from an import rather than a project file.
    bool IsImportedJob() const { return m_imported; }

    // The stream steps; each reports its own failure.
    bool WriteVersionInfo(utSSFile& file, const std::wstring& path);
    bool WritePreviewImage(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress = nullptr);
    bool WriteVectorData(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress);
    bool WriteModelObjects(utSSFile& file, const std::wstring& path, const UUID& guid, uiFileLoadSaveProgress* progress);
    bool WriteToolpaths(utSSFile& file, const std::wstring& path, uiFileLoadSaveProgress* progress);
    bool ReadVersionInfo(utSSFile& file, const std::wstring& path, BramlexVersionInfo& record);
    bool ReadVectorData(utSSFile& file, int32_t initialVersion, const std::wstring& path,
                        const BramlexVersionInfo& record, bcdLoadedJob& job);
    bool ReadToolpaths(utSSFile& file, const std::wstring& path, const BramlexVersionInfo& record, bcdLoadedJob& job);
    bool ReadModelObjects(utSSFile& file, const std::wstring& path, const BramlexVersionInfo& record, bcdLoadedJob& job,
                          UUID& guid);

    // The streams' contents.
    static void SerializeVersionInfo(CArchive& ar, BramlexVersionInfo& record);
    // Stores the document's data; loads into job (reporting the version read).
    void DoSerialize(CArchive& ar, int32_t& version);
    static void DoSerialize(CArchive& ar, bcdLoadedJob& job);
    void SerializeCadData(CArchive& ar);
    static void SerializeCadData(CArchive& ar, vcCadLayerManager& layers);

    // Test seam: called with each stream's name before its contents are written; what it throws
    // fails that stream as a failed write would.
    using StreamWriteHook = std::function<void(const std::wstring& stream)>;
    static void SetStreamWriteHook(StreamWriteHook hook);
    // Test seam: called with each stream's name once its contents are read.
    static void SetStreamReadHook(StreamWriteHook hook);

    // Imports (the job's box grows by what was imported).
    bool ImportVectorFile(const std::wstring& path, geBox2& bounds);
    // Brings a DXF drawing into the job (BramlexCadDocImport.cpp). Shift held as it starts reads
    // leniently at once; after a failed plain read question 714 offers the lenient read, whose
    // findings are then listed. Each layer of the drawing joins the job's layer of exactly its
    // name or becomes a new layer. With undo the import is one step (kind 500) and its objects
    // end selected. bounds (may be null) become the extents of what was imported. A failure or
    // a cancelled progress bar leaves the job as it was. name is the import's name (the file's
    // title); the drawing's layers keep their own names.
    static constexpr int IdsImportRetry = 714;
    static constexpr std::size_t ImportProgressBytes = 256 * 1024;
    static constexpr const wchar_t* ImportProgressText = L"Importing the drawing...";
    bool ImportVectorFile(const std::wstring& path, const std::wstring& name, geBox2* bounds, bool withUndo);
    // The window layer's side of imports (not owned; null puts back the one that shows nothing).
    static void SetImportUI(bcdImportUI* ui);
    static bcdImportUI& GetImportUI();
    // Brings a PostScript, EPS, AI or PDF drawing into the job through the converter. With a name
    // (the file's title) the import is one undo step on a layer named after it; without one (a
    // file opened as a new job) it goes to the active layer. A drawing of 2 to 199 pages gets a
    // layer per page. bounds (may be null) become the imported extents; group (may be null)
    // collects the new objects. A failure says why; a cancelled conversion changes nothing.
    static constexpr unsigned IdsPostScriptFailed = 162;
    static constexpr unsigned IdsPostScriptNothing = 163;
    static constexpr unsigned IdsImportLayer = 469;
    static constexpr unsigned IdsPageLayer = 531;
    static constexpr unsigned IdsDefaultLayer = 318;
    static constexpr const wchar_t* ConvertProgressText = L"Converting the drawing...";
    bool ImportPostScriptFile(const std::wstring& path, geBox2& bounds);
    bool ImportPostScriptFile(const std::wstring& path, const std::wstring& name, geBox2* bounds, veEntityGroup* group);
    // Brings a picture file (PNG, JPEG, TIFF, BMP, GIF) onto the bitmap layer at the file's
    // resolution (300 dpi when it states none), shrunk to fit the material and centred on it; one
    // undo step (416). A file refused shows its name and the reason (1500 with one of 1501 to
    // 1506; 415 without them) and changes nothing (BramlexCadDocBitmap.cpp).
    static constexpr unsigned IdsBitmapFilter = 414;
    static constexpr unsigned IdsBitmapUnreadable = 415;
    static constexpr unsigned IdsBitmapRefused = 1500;
    static constexpr unsigned IdsBitmapRefusedReason = 1501;  // to 1506, by bcdPictureFault
    static constexpr unsigned IdsBitmapImport = 416;
    bool ImportBitmap(const std::wstring& path, bool select);
    // Command 33125: asks for the picture file, then ImportBitmap with select.
    void OnImportBitmap();

    // The sibling products' files: single 3D model files (".b3m"), 3D design files (".b3d") and
    // photo-carving files (".qlt"), whose toolpaths become imported toolpaths of the job and whose
    // relief outline a toolpath outline object; and another project's composite model loaded as a
    // component. The readers are bcdSiblingFiles' (see there); these members forward to them.
    // Messages 283, 284 and 289 are the readers' only reports; every other failure adds nothing
    // and says nothing.
    static constexpr unsigned IdsSiblingFilter = 280;
    static constexpr unsigned IdsZOriginSurface = 281;
    static constexpr unsigned IdsZOriginOther = 282;
    static constexpr unsigned IdsZOriginDiffers = 283;
    static constexpr unsigned IdsThicknessDiffers = 284;
    static constexpr unsigned IdsNoSiblingToolpaths = 289;
    static constexpr int KindComponentImport = 618;
    // Command 33374: asks for a file (false when cancelled) and imports it as below.
    bool ImportSiblingFile();
    // The reader of the path's extension, whatever its case (".qlt", ".b3m", ".b3d"); false for
    // any other file. dropPoint (a pixel of the view, may be null) centres a ".b3m" file's relief
    // outline there, with its toolpaths.
    bool ImportSiblingFile(const std::wstring& path, const vcPixel* dropPoint);
    bool ReadB3x_file(const std::wstring& path, const vcPixel* dropPoint);
    bool ImportDesignFile(const std::wstring& path);
    bool ImportPhotoCarvingFile(const std::wstring& path);
    std::wstring MakeImportedToolpathName(const std::wstring& path, const std::wstring& toolpathName) const;
    // A project's composite model as a component (ReadComponentModel) and the head of its
    // "DocumentData" stream (IsValidForLoadingComponent): bcdSiblingFiles'.

    // Members.
    vcCadLayerManager& GetLayers() override { return m_layers; }
    vcSelectionList& GetSelectionList() override { return m_selection; }
    vcCadToolList& GetToolList() override { return m_tools; }
    const vcCadToolList& GetToolList() const override { return m_tools; }
    umUndoRedoManager& GetUndoManager() { return m_undo; }
    vcGuideLineManager* GetGuideLineManager() const override { return m_guides.get(); }
    vcSnapGrid* GetSnapGrid() const override { return m_snapGrid.get(); }
    std::array<int, 4>& GetNoteDialogRect() { return m_noteRect; }
    bool GetOutlinePictureFlag() const { return m_outlinePicture; }

    // The layer panel's entry of the window layout (its place is GetLayerManagementPanelPlacement's).
    // Restoring makes and shows (or hides) the panel there when there is none, else only moves it.
    static constexpr const wchar_t* LayerPanelStateName = L"LayerManagementDialog";
    void RestoreLayerPanelState(bool shown, const uiPanelRect& rect);

    // The view, its link and the painting (GetView, SetView, Draw) are the drawing host's.
    // The job's views are its 2D view and the program's one 3D view. Called whenever either comes
    // or goes: with both there, the 3D view's double-clicks pick components for this document.
    void OnChangedViewList() override;
    int GetViewCount() const;
    // The 3D view's double-click handlers (the data is the document they were given for; another
    // document or none is not answered). Left: the component under the pixel is selected or, when
    // selected, deselected; off every component the selection is cleared. Right: the same pick,
    // changing nothing.
    static bool On3dLButtonDblClk(b3dGraphicsView* view, unsigned keyFlags, int x, int y,
                                  const b3dViewEventRecord& record, b3dViewDocument* data);
    static bool On3dRButtonDblClk(b3dGraphicsView* view, unsigned keyFlags, int x, int y,
                                  const b3dViewEventRecord& record, b3dViewDocument* data);
    // The component (top-level node) at a picked 3D point; none without a point, where the
    // composite model has no height, or off every component.
    cmObjectNode* FindComponentAtPoint(const gePoint3* point) const;
    // The left double-click's selection at a picked point (none: nothing was hit): the component
    // there changes between selected and not; one newly selected replaces the selection unless
    // Shift (bit 4) is in the flags. Its 2D picture is what is selected.
    void ToggleComponentAtPoint(const gePoint3* point, unsigned keyFlags);
    void RedrawView(bool erase = true) override;
    void Redraw3dViews() override;
    bool AddDrawCallback(bcdDrawDocEventCB* callback);
    bool RemoveDrawCallback(bcdDrawDocEventCB* callback);
    int GetDrawCallbackCount() const { return static_cast<int>(m_callbacks.size()); }

    // Tools: GetCurrentTool, IsToolActive, ActivateTool, ActivateSelectTool, ActivateHandleEditTool,
    // IsSelectToolActive and IsHandleEditToolActive are the drawing host's.

    // Selection (DeselectAll, DeselectUnsupported and SelectObjectAndActivateSelectTool are the
    // drawing host's).
    bool SelectEntityGroup(const veEntityGroup* group);

    // Undo.
    bool AddUndoState(std::unique_ptr<umUndoRedoState> state) override;
    using vcDrawingHost::AddUndoState;
    void EditUndo();
    void EditRedo();
    void UpdateUndoUI(bcdCommandUI& ui);
    void UpdateRedoUI(bcdCommandUI& ui);
    bool OnUndo(umUndoRedoManager* manager, umUndoRedoState* next) override;
    bool OnRedo(umUndoRedoManager* manager, umUndoRedoState* next) override;

    // The toolpath engine tells the document that a toolpath went.
    void OnToolpathRemoved(const UUID& toolpathId);

    // Questions.
    double GetDefaultTolerance() const;
    double GetSelectionTolerance() const;
    double GetDuplicateTolerance() const;
    // IsMaterialDefined, GetMaterialBounds, UpdateSheetLayout, ZoomToMaterial, GetObjectsBounds,
    // SelectionHasTabs and TransformAllObjects are the drawing host's.
    void CloseDrawingForm();
    static constexpr int GetBitmapFadeReference() { return 120; }
    // Replaces the holding tabs of every selected contour, also inside groups, by evenly spaced
    // ones (see vcCadContour::AddEvenlySpacedTabs; a minimum of 0 without spacing removes them).
    // An empty selection shows 102; objects that take no tabs are counted in message 346. True
    // when some contour has tabs now.
    bool AddTabsToSelection(double spacing, int minCount, int maxCount, bool firstAtStart);
    static constexpr unsigned IdsObjectsWithoutTabs = 346;
    // The simulation relief, kept by the model manager (BramlexCadDocSimulation.cpp): none without
    // a manager, and then a new one cannot be made either (quietly).
    bool HasSimulation() const;
    void ResetSimulation();
    // A new simulation relief over the job's grid with its margin; a failure is reported.
    bool SimulateToolpath();
    static constexpr const wchar_t* SimulateErrorText = L"BramlexCadDoc::SimulateToolpath error";
    static constexpr const wchar_t* MaskSizeText = L"Image and mask relief are different sizes!";
    // The simulation's grid: the job's material box (grown by two cells on each side with margin)
    // and square cells, about pointCount of them when that is at least 50,000, otherwise as many
    // as the simulation quality asks ("SimulationQuality" 0, 1, 2: 1, 2 or 4 million). A job
    // without material gives an empty box and 0 x 0.
    void GetSimulationGrid(geBox3& box, int& columns, int& rows, bool margin, int pointCount) const;
    // The outline of what a V-bit toolpath cuts as one toolpath outline object on the active layer
    // (one undo step), tied to the toolpath both ways; with a picture (taken, whatever happens),
    // the picture is placed over it at origin, width x height.
    void CreateToolpathOutline(mcToolpath* toolpath, utImage* picture, const gePoint2& origin, double width,
                               double height);
    // A grey picture of a height model, one pixel per cell, pure green (transparent) where a cell
    // has no height; none without a model.
    static std::unique_ptr<utImage> MakeReliefPicture(cmMeshModel* model);
    // Turns the picture grey by its brightness and green where the model has no height; a picture
    // of another size is reported and left as it was.
    static bool MaskPictureByRelief(utImage* picture, cmMeshModel* model);

    // Guide lines: HitTestGuideLine, AddGuideLine, RemoveGuideLine, AddHorizontalGuide,
    // AddVerticalGuide, DeleteGuideAt and DeleteAllGuides are the drawing host's.

    // Toolpath previews on the system layer.
    void AddToolpathPreview(vdContourGroup* paths, const UUID& toolpathId, int kind, double toolDiameter,
                            bool millimetres, bool startMarkers);
    bool RemoveToolpathPreview(const UUID& toolpathId, bool redraw);
    vcCadToolpathPreview* FindToolpathPreview(const UUID& toolpathId) const;
    // A double click on a preview: its toolpath opens in the form that made it, with the toolpath
    // pane in front; false when the toolpath is gone.
    bool EditToolpathOfPreview(const UUID& toolpathId) override;

    // Contours and drawing objects.
    vcCadObject* AddContourGroup(vdContourGroup* group, bool asGroup, bool withUndo, int undoKind, bool asOutline,
                                 vcCadObjectList* collect, int sheet);
    vdContourGroup* GetSelectionAsContourGroup(bool* allMarked, bool reportEmpty);
    vdContourGroup* ContoursFromEntityGroup(const veEntityGroup* group, bool* allMarked, bool warn, bool dropOpen,
                                            bool dropDuplicates);

    // Editing the selection (BramlexCadDocEdit.cpp). Undo kinds and message ids.
    static constexpr int KindGroup = 306;
    static constexpr int KindUngroup = 307;
    static constexpr int KindUngroupAll = 308;
    static constexpr int KindPaste = 322;
    static constexpr int KindCut = 324;
    static constexpr int KindDelete = 326;
    static constexpr int KindDeleteBatch = 345;
    static constexpr unsigned IdsCopyFailed = 321;
    static constexpr unsigned IdsClipboardBusy = 323;
    static constexpr unsigned IdsBitmapsNotGrouped = 426;
    static constexpr unsigned IdsComponentsNotGrouped = 540;
    static constexpr unsigned IdsPreviewsNotGrouped = 568;
    // The bounds of what was deleted (empty when nothing was); one delete state.
    geBox2 DeleteSelection();
    // The delete command: one batch, its undo brings every object back.
    // made: the delete state of the selection, when the caller made it already.
    void DeleteSelectionWithUndo(std::unique_ptr<umUndoRedoState> made = nullptr);
    void OnEditDelete() override;
    bool Group(vcCadView* view) override;
    bool Ungroup(vcCadView* view, bool allLevels, bool useOwnLayers) override;
    void SelectAll(bool text, bool groups, bool outlines);
    void OnSelectAll();
    // A step through this many drawing objects (select all, copy, cut, paste) runs under a bar.
    static constexpr size_t LargeStepObjects = 20000;
    // Their bars' texts.
    static constexpr unsigned IdsSelectingAll = 972;
    static constexpr unsigned IdsCutting = 973;
    static constexpr unsigned IdsPasting = 974;
    static constexpr unsigned IdsCopying = 1850;

    // Group and ungroup need the select tool and a selection to work on.
    bool CanGroup() const;
    bool CanUngroup() const;
    void OnGroup();
    void OnUngroup();

    // Selecting by rule (BramlexCadDocSelect.cpp).
    static constexpr unsigned IdsNoOpenVectors = 223;
    static constexpr unsigned IdsNoDuplicates = 4004;
    // Open contours, and closed ones of two spans that enclose nothing (a line drawn there and back).
    void OnSelectOpenVectors();
    // Of every set of duplicate contours, all but one end selected.
    void OnSelectDuplicateVectors();
    // The active layer's objects; with Shift held they join the selection.
    void OnSelectCurrentLayer();
    // The geometry selector on a new filter; on OK its matches are selected.
    void OnSelectByFilter();

    // Splitting a component along a vector (BramlexCadDocSplit.cpp): command 33341. The selection
    // is one component preview and the vector; the split is one undo step, and a split that fails
    // leaves the job, the selection and the undo list as they were.
    static constexpr int KindSplitComponent = 784;
    static constexpr unsigned IdsSplitSelection = 868;
    bool SplitComponent();

    // Shape operations on the selection (BramlexCadDocShape.cpp). Undo kinds and message ids.
    static constexpr int KindWeld = 310;
    static constexpr int KindAlign = 319;
    static constexpr int KindConvertText = 361;
    static constexpr int KindJoin = 371;
    static constexpr int KindClose = 372;
    static constexpr int KindSplitText = 484;
    static constexpr unsigned IdsWeldNeedsTwo = 109;
    static constexpr unsigned IdsWeldEmpty = 110;
    static constexpr unsigned IdsNoTextSelected = 374;
    static constexpr unsigned IdsWeldText = 383;
    static constexpr unsigned IdsTabsOnText = 362;
    enum Alignment { AlignCentre, AlignLeft, AlignRight, AlignTop, AlignBottom, AlignCentreX, AlignCentreY };
    // The offset that brings box onto the reference box by the alignment.
    static gePoint2 AlignmentOffset(Alignment alignment, const geBox2& reference, const geBox2& box);
    void CentreSelectionOnMaterial(bool inX, bool inY);
    // The profile of the composite model along the line from start to end as a contour on the
    // active layer (one undo step); a warning and nothing else when the job has no 3D model.
    bool CreateCrossSection(const gePoint2& start, const gePoint2& end) override;
    // The last selected object stays; the others move onto it, each by itself or, with Shift held,
    // all by one offset. One undo step.
    void AlignSelection(Alignment alignment);
    bool CloseOpenVector(int joinMode) override;
    // Which ends of two open contours meet: whether the first is reversed and whether the second
    // keeps its direction, by the nearest pair of ends.
    static void ChooseJoinDirections(const gePoint2& firstStart, const gePoint2& firstEnd, const gePoint2& secondStart,
                                     const gePoint2& secondEnd, bool& reverseFirst, bool& keepSecondDirection);
    bool JoinOpenVectors(int joinMode) override;
    bool CanJoin() const;
    bool CanClose() const;
    void OnJoin(int joinMode);
    void OnClose(int joinMode);
    bool Weld(vcCadView* view, double tolerance);
    void OnWeld();
    bool ConvertTextToCurves(vcCadView* view) override;
    void OnConvertTextToCurves();
    // Text blocks and envelope distortions of the selection become plain curves in one step (the
    // distorted artwork fitted smooth again); false when the selection holds neither.
    bool ConvertSelectionToCurves() override;
    bool SplitTextIntoLines(vcCadView* view) override;
    // Whether the selection holds text blocks (with all: nothing else); multiLine (may be null)
    // tells whether one of them has more than one line.
    bool SelectionHasText(bool all, bool* multiLine) const override;
    // Gives the offset contours the holding tabs of the vectors they came from (found by the
    // contours' UUIDs); false for a contour without one.
    bool RepositionTabs(vdContourGroup* group, double offset, double width, double height, bool flag);

    // The private clipboard format (BramlexCadDocClipboard.cpp). A block is version 2, a flag
    // byte, the millimetre byte and one object list written through the archive.
    static constexpr int32_t clipboardVersion = 2;
    // The objects of the list (none, or only toolpath outlines: false) as a block.
    static bool WriteClipboardBlock(const vcCadObjectList* list, bool millimetres, std::vector<uint8_t>& block);
    // The selection without its toolpath outlines as a block of the job's units; false when
    // nothing is left to copy.
    bool CopySelectionToBlock(std::vector<uint8_t>& block) override;
    // Pastes a block: new identities, one create state, scaled into the job's units, on their own
    // layers or the active one, and selected alone. False for a block that does not read (nothing
    // changes then but a hidden active layer shown with showHiddenActiveLayer).
    bool PasteBlock(const std::vector<uint8_t>& block, bool useOwnLayers, bool showHiddenActiveLayer) override;
    bool WriteClipboardData(const vcCadObjectList* list);
    // The block put on the clipboard (message 321 when the clipboard refuses it); false, the
    // clipboard as it was, when it cannot be opened.
    bool SetClipboardBlock(const std::vector<uint8_t>& block);
    bool CopySelectionToClipboard();
    bool DoEditPaste(bool useOwnLayers, bool showHiddenActiveLayer);
    // The clipboard's block of our format; false (with the message when the clipboard stays
    // busy) when there is none.
    bool ReadClipboardBlock(std::vector<uint8_t>& block);
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    bool CanPaste() const;

    // Components on the drawing (BramlexCadDocComponents.cpp). Undo kinds and message ids.
    static constexpr int KindImportComponent = 618;
    static constexpr int KindTraceOutline = 804;
    static constexpr unsigned IdsSimulationComponent = 709;
    static constexpr unsigned IdsTraceProgress = 803;
    static constexpr unsigned IdsNoComponentSelected = 805;
    static constexpr unsigned IdsOnlyComponentsGrouped = 859;
    static constexpr const wchar_t* VolumeFormat =
        L"The approximate volume of the composite model, between its surface and its base (height 0), is %4.4f %s";
    // A component file (".3DCLIP") as a new component named name, scaled into the job's units,
    // centred on the drop point (client pixels of the view; none: where the file put it), selected
    // when asked; one undo step. False when the file does not read or nothing could be made.
    bool ImportComponentFile(const std::wstring& path, const std::wstring& name, int ignored, const vcPixel* dropPoint,
                             bool select);
    // Another project's composite model (ReadComponentModel) as a new component named name, on the
    // active layer, centred on the drop point (none: where the project had it), selected with the
    // select tool current when asked; one undo step. False, with the load error shown once, when the
    // project gives no model.
    bool ImportProjectAsComponent(const std::wstring& path, const std::wstring& name, const vcPixel* dropPoint,
                                  bool select);
    // Moves the component object so that the centre of its bounds lies on the pixel's world point.
    bool PlaceObjectAtScreenPoint(const vcPixel& point, vcComponentPreview* preview);
    // The selected components' ids, their grouping and ungrouping: bcdComponentSelection's.
    // Inside a delete batch: the selected component objects' components out of the tree first
    // (one state), so that undoing the batch brings back both pictures and components.
    bool TakeOutSelectedComponents(int kind);
    // 33355: the outline of the selected components as vectors (one undo step).
    void OnTraceComponents();
    // 33247: a component of the simulated material; Ctrl: less the composite, Shift: only where the
    // composite has heights.
    void OnComponentFromSimulation();
    bool CanMakeComponentFromSimulation() const;
    // 33332: the selected components baked into one.
    void OnMergeComponents();
    // 33385: the composite model's volume.
    void OnModelVolume();

    // Rotary parameters, the material in the 3D view, the notes and the window layout
    // (BramlexCadDocRotary.cpp). A job is wrapped by the program's rotary settings or by its own
    // "WrapAxis" of 1 (X wrapped) or 2 (Y wrapped).
    bool IsWrapped() const;
    // A diameter of 0 or less only clears an existing "WrapAxis"; else the parameters are set,
    // "WrapInMM" from the job's units.
    void SetWrapParameters(double diameter, bool zOnSurface, bool wrapX, bool userCanChange);
    void ClearWrapAxis();
    // The cylinder of a wrapped job in the job's units; false when the job is not wrapped. A
    // diameter not given is the material's width over pi.
    bool GetWrapParameters(double& diameter, bool& zOnSurface, bool& wrapX, bool& userCanChange) const;
    // After the program's rotary settings changed: the wrapped material shows in place of the flat
    // one (and back), and the toolpaths' cached bounds are reset. Going wrapped always shows the
    // cylinder, the one sign in the 3D view that the job is shown wrapped; going flat shows the
    // flat block only when it was shown before, or when the material was switched on meanwhile.
    void UpdateWrappedMaterialDisplay();
    // The two material drawables of the 3D scene, made with the job and hidden until asked for.
    mcDrawableMaterialBlock* GetMaterialDrawable() const { return m_material.get(); }
    mcDrawableWrappedMaterialBlock* GetWrappedMaterialDrawable() const { return m_wrappedMaterial.get(); }
    // The drawable that counts is the wrapped one for a wrapped job, else the flat one.
    bool IsMaterialShown() const;
    // The other drawable is hidden.
    void ShowMaterial(bool show, bool redraw);
    // Command 33202 and its rule (both drawables and a 3D view).
    void ToggleMaterialShown();
    bool CanToggleMaterial() const;
    bool IsOriginShownIn3d() const;
    void ShowOriginIn3d(bool show, bool redraw);
    std::wstring GetNotes() const;
    // Command 32958: the selection (or, with none, the drawing) fills the view.
    void ZoomToSelection();
    static constexpr double SelectionZoomMargin = 0.05;
    // The job's windows into the program's window-layout list, and back from it (each guided by
    // the options to keep the dialog and the view layout).
    void SaveWindowLayout();
    void RestoreWindowLayout();

    // Commands routed to the document (the table lives in bcdCommandTable).
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, bcdCommandUI& ui);
    void OnDeselectAll();

protected:
    void DrawCallbacks(vcCadView* view, bool before) override;

private:
    // Runs work (a step through many objects that ticks utLongWorkTick about expectedTicks
    // times) with the program working, under a bar named by the string shown before the work
    // begins, which moves with the ticks while the window keeps answering; the views draw what
    // changed once, after it.
    // With cancellable, the bar has a Cancel until the work passes CommitToStep, which it calls
    // before its first lasting change. The Cancel stops the work at the ticks of a part run
    // through CancellablePart (reading or writing a clipboard block, making an undo state's copy):
    // that part then fails as a block that does not read or write; pressed elsewhere before the
    // commit, it stops the work at the commit.
    void RunUnderStepBar(unsigned textId, const wchar_t* fallback, uint64_t expectedTicks,
                         const std::function<void()>& work, bool cancellable = false);
    bool CancellablePart(const std::function<bool()>& part);
    // Where a step under a bar begins to change the job or the clipboard for good: false when
    // its Cancel was pressed before (the step then stops, having changed nothing); otherwise the
    // bar shows no Cancel from here on. True outside a bar.
    bool CommitToStep();
    void RunUndoRedo(bool undo);
    bool WarnRemovedContours(int open, int duplicates, int left);
    // The selection deleted and the new object (taken) put on the layer in its place, selected: one
    // undo step of the kind.
    void ReplaceSelection(vcCadObject* made, vcCadLayer* layer, int kind);
    bool ReadProjectFile(const std::wstring& path, BramlexVersionInfo& record, bcdLoadedJob& job, bool probing);
    // Opens the compound file and reads its version record; false, said, when it is no job of ours.
    bool OpenProjectHeader(utSSFile& file, const std::wstring& path, BramlexVersionInfo& record);
    void InstallLoadedJob(bcdLoadedJob& job);
    // The job's model becomes the manager's (an empty one for none): the monitors move over to
    // it, the master counts are checked and a tree with components is rendered.
    void InstallModelManager(std::unique_ptr<BramlexModelManager> manager);

    bcdJob m_job;
    vcCadLayerManager m_layers;
    std::unique_ptr<vcGuideLineManager> m_guides;
    std::unique_ptr<vcSnapGrid> m_snapGrid;
    vcCadToolList m_tools;
    vcSelectionList m_selection;
    umUndoRedoManager m_undo;
    std::wstring m_undoNothing;
    std::wstring m_redoNothing;
    std::wstring m_undoFormat;
    std::wstring m_redoFormat;
    bool m_outlinePicture = true;
    bool m_closing = false;
    vcModelManagerLink* m_managerLink = nullptr;
    std::unique_ptr<bcdModelManagerHost> m_managerHost;
    std::unique_ptr<BramlexModelManager> m_manager;
    bool m_changedWithoutUndo = false;
    // Inside a part of a step that a Cancel on the step's bar may stop.
    bool m_stepCancelPoint = false;
    // The bar of the step under way (null for none) and whether the step is past its Cancel.
    utProgressBar* m_stepBar = nullptr;
    bool m_stepCommitted = false;
    bool m_setUp = true;
    bool m_imported = false;
    std::array<int, 4> m_noteRect{-1, -1, -1, -1};
    std::unique_ptr<mcDrawableMaterialBlock> m_material;
    std::unique_ptr<mcDrawableWrappedMaterialBlock> m_wrappedMaterial;
    // The 3D view shows the job wrapped (as this document last saw the program's rotary settings),
    // and its cylinder is up only because of that, the flat block having been hidden.
    bool m_wrapShown = false;
    bool m_cylinderOnlyForWrap = false;
    std::list<bcdDrawDocEventCB*> m_callbacks;
    std::wstring m_title;
    std::wstring m_path;
    // Last: it attaches to the toolpath manager once the document is whole, and detaches first.
    std::unique_ptr<bcdToolpathLink> m_toolpathLink;
};

// The open document or none.
BramlexCadDoc* GetActiveCadDoc();

#include "document/BramlexCadDoc.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <vector>

#include "components/BramlexModelManager.h"
#include "document/BramlexDocShell.h"
#include "document/bcdJobRemains.h"
#include "document/bcdCommandTable.h"
#include "document/bcdDrawDocEventCB.h"
#include "document/bcdDropImporter.h"
#include "document/bcdFormatText.h"
#include "document/bcdModelManagerHost.h"
#include "document/bcdToolpathLink.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadTool.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcDrawingTools.h"
#include "text/windows/vcTxtKernTool.h"
#include "drawing/vcSnapGrid.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/vdContour.h"
#include "geometry/geBox3.h"
#include "geometry/vdContourGroup.h"
#include "geometry/b3dDrawableList.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcDrawableMaterialBlock.h"
#include "tools/mcDrawableWrappedMaterialBlock.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/utLongWork.h"
#include "util/controls/utCommandIds.h"
#include "util/utProgressBar.h"
#include "util/utFilePaths.h"

namespace {
BramlexCadDoc* s_activeDoc = nullptr;
BramlexDocShell* s_docShell = nullptr;

BramlexDocShell& NullDocShell()
{
    static BramlexDocShell shell;
    return shell;
}

// The text of a format string id with its conversions checked, else empty.
std::wstring LoadDocFormat(unsigned id, const char* expected)
{
    std::wstring format;
    if (!utLoadFormatString(id, expected, format))
        return {};
    return format;
}

std::wstring LoadDocText(unsigned id)
{
    std::wstring text;
    utLoadString(id, text);
    return text;
}

}  // namespace

BramlexCadDoc* GetActiveCadDoc()
{
    return s_activeDoc;
}

void BramlexCadDoc::SetShell(BramlexDocShell* shell)
{
    s_docShell = shell;
    vcDrawingShell::Install(shell);
}

BramlexDocShell& BramlexCadDoc::GetShell()
{
    return s_docShell ? *s_docShell : NullDocShell();
}

BramlexCadDoc::BramlexCadDoc(const bcdJob& job) : m_job(job)
{
    s_activeDoc = this;
    SetActive(this);
    vcSetHostDropImporterFactory(&bcdMakeHostDropImporter);
    // A job starts flat; its own rotary parameters come with its file.
    mcResetRotaryWrap();

    vcAddDrawingTools(m_tools, this, new vcTxtKernTool(L"vcTextEditTool", this));

    m_undoNothing = LoadDocText(IdsUndoNothing);
    m_redoNothing = LoadDocText(IdsRedoNothing);
    m_undoFormat = LoadDocFormat(IdsUndoFormat, "%ls");
    m_redoFormat = LoadDocFormat(IdsRedoFormat, "%ls");

    GetShell().CloseTaskPanelForm();
    m_guides = std::make_unique<vcGuideLineManager>();
    m_snapGrid = std::make_unique<vcSnapGrid>();
    GetShell().UpdateSelectionStatus();
    m_noteRect = {-1, -1, -1, -1};
    GetShell().DragAcceptFiles(false);
    m_managerHost = std::make_unique<bcdModelManagerHost>(*this);
    m_manager = std::make_unique<BramlexModelManager>();
    m_manager->SetHost(m_managerHost.get());
    // The material in the 3D scene, flat and wrapped, hidden until asked for.
    m_material = std::make_unique<mcDrawableMaterialBlock>(&GetJobMaterialBlock());
    m_material->SetLineColour(0xA0C8A0);  // RGB(160, 200, 160)
    theDrawableList.Add(m_material.get(), false);
    m_material->SetVisible(false, false);
    m_wrappedMaterial = std::make_unique<mcDrawableWrappedMaterialBlock>(&GetJobMaterialBlock(), 2);
    m_wrappedMaterial->SetLineColour(0xC8C8C8);  // RGB(200, 200, 200)
    theDrawableList.Add(m_wrappedMaterial.get(), false);
    m_wrappedMaterial->SetVisible(false, false);
    m_toolpathLink = std::make_unique<bcdToolpathLink>(*this);
}

BramlexCadDoc::~BramlexCadDoc()
{
    m_closing = true;
    SetView(nullptr);
    m_toolpathLink.reset();
    for (auto* callback : m_callbacks)
        callback->MarkUnregistered();
    m_callbacks.clear();
    m_selection.Clear();
    m_guides.reset();
    m_snapGrid.reset();
    // The layer panel goes with the job it shows.
    DeleteLayerManagementPanel(&m_layers);
    if (m_manager)
        m_manager->DetachAllMonitors();
    // What a big job holds is taken out of reach here and freed at the end, a piece at a time,
    // once nothing can find this job any more: the layers with their objects (the component
    // pictures among them leave their components to the manager, which goes now; a tree linked
    // from outside outlives the job and loses them), the undo history and, when this is the job
    // open and its toolpaths go with it, the toolpaths.
    bcdJobRemains remains;
    remains.TakeLayers(m_layers, m_managerLink);
    remains.TakeUndo(m_undo);
    if (s_activeDoc == this && GetShell().ToolpathsGoWithTheJob())
        remains.TakeToolpaths(GetToolpaths());
    m_manager.reset();
    m_material.reset();
    m_wrappedMaterial.reset();
    GetShell().ResetJobState();
    if (s_activeDoc == this)
        s_activeDoc = nullptr;
    ClearActive(this);
    remains.FreeUnderBar();
    GetShell().DragAcceptFiles(true);
}

vcModelManagerLink* BramlexCadDoc::GetModelManagerLink() const
{
    return m_managerLink ? m_managerLink : m_manager.get();
}

void BramlexCadDoc::OnNodeShown(cmObjectNode* node)
{
    // Top-level components only: a node inside a group is shown by its group's preview.
    if (node && m_manager && node->GetParent() == &m_manager->GetRoot())
        m_manager->CreateComponentPreview(node, node->GetPreviewObjectId());
}

void BramlexCadDoc::AttachModelTreeMonitors()
{
    if (m_manager)
        AttachMonitorsToTree(m_manager.get());
}

void BramlexCadDoc::InstallModelManager(std::unique_ptr<BramlexModelManager> manager)
{
    if (!manager)
        manager = std::make_unique<BramlexModelManager>();
    const bool attached = GetTree() == m_manager.get();
    if (m_manager)
        m_manager->DetachAllMonitors();
    m_manager = std::move(manager);
    m_manager->SetHost(m_managerHost.get());
    if (attached)
        AttachModelTreeMonitors();
    m_manager->CheckMasterUseCounts();
    if (!m_manager->IsEmpty())
        m_manager->UpdateCompositeModel(false, false);
}

// ---------------------------------------------------------------------------------------------
// Lifetime

bool BramlexCadDoc::OnNewDocument()
{
    auto& shell = GetShell();
    m_title = LoadDocText(IdsNewJobTitle);
    GetJobMaterialBlock().LoadFromRegistry(utAppServices::NewFileMaterialSection);
    shell.ShowNewJobSetupForm(*this);
    m_layers.InsertLayer(new vcCadLayer(LoadDocText(vcCadLayerManager::IdsDefaultLayerName)), -1);
    m_layers.EnsureActiveLayer();
    m_layers.GetSystemLayer(true);
    if (!shell.HasSimulationModel())
        shell.SimulateActiveDoc();
    shell.PostCommand(cmd::View3d);
    shell.PostCommand(cmd::UpdateTitle);
    shell.PostCommand(cmd::View2d);
    shell.PostCommand(cmd::ZoomToExtents);
    AttachModelTreeMonitors();
    AttachLayerMonitors(&m_layers);
    return true;
}

void BramlexCadDoc::RestoreLayerPanelState(bool shown, const uiPanelRect& rect)
{
    uiPanelRect now;
    bool shownNow = false;
    if (GetLayerManagementPanelPlacement(now, shownNow))
        ShowLayerManagementPanel(*this, shownNow, &rect);
    else
        ShowLayerManagementPanel(*this, shown, &rect);
}

bool BramlexCadDoc::SaveModified()
{
    return GetShell().QuerySaveActiveDoc(false);
}

bool BramlexCadDoc::CanCloseFrame()
{
    if (SaveModified()) {
        SetModifiedFlag(false);
        GetShell().PostCommand(cmd::Close);
    }
    return false;
}

void BramlexCadDoc::OnFileClose()
{
    auto& shell = GetShell();
    shell.CloseFormAndFocusView();
    shell.RemoveToolpathForm();
    shell.QuerySaveActiveDoc(true);
}

void BramlexCadDoc::UpdateTitleFromPath()
{
    if (m_path.empty())
        return;
    m_title = utWidePath(utFsPath(m_path).stem());
}

// ---------------------------------------------------------------------------------------------
// View and painting

void BramlexCadDoc::RedrawView(bool erase)
{
    if (vcCadView* view = GetView())
        view->Invalidate(erase);
}

void BramlexCadDoc::Redraw3dViews()
{
    GetShell().Redraw3dViews();
}

bool BramlexCadDoc::AddDrawCallback(bcdDrawDocEventCB* callback)
{
    if (!callback || m_closing)
        return false;
    for (auto* c : m_callbacks)
        if (c == callback)
            return false;
    m_callbacks.push_back(callback);
    return true;
}

bool BramlexCadDoc::RemoveDrawCallback(bcdDrawDocEventCB* callback)
{
    for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
        if (*it == callback) {
            m_callbacks.erase(it);
            return true;
        }
    }
    return false;
}

void BramlexCadDoc::DrawCallbacks(vcCadView* view, bool before)
{
    // A callback may unregister itself while it draws, so each pass walks a copy.
    const std::vector<bcdDrawDocEventCB*> copy(m_callbacks.begin(), m_callbacks.end());
    for (auto* callback : copy)
        if (callback->OnDraw(this, view, before))
            break;
}

// ---------------------------------------------------------------------------------------------
// Tools

// IsToolActive, ActivateTool, ActivateSelectTool, ActivateHandleEditTool, IsSelectToolActive and
// IsHandleEditToolActive are the drawing host's, on the tool list and the view.

// ---------------------------------------------------------------------------------------------
// Selection

bool BramlexCadDoc::SelectEntityGroup(const veEntityGroup* group)
{
    if (!group)
        return false;
    m_selection.Clear();
    veSelectGroup(*group, &m_layers, &m_selection, true);
    RedrawView(true);
    return true;
}

void BramlexCadDoc::OnDeselectAll()
{
    m_selection.Clear();
    GetShell().UpdateSelectionStatus();
    RedrawView(true);
    GetShell().UpdateSelectionStatus();
}

// ---------------------------------------------------------------------------------------------
// Undo

void BramlexCadDoc::SetModifiedFlag(bool modified)
{
    m_changedWithoutUndo = modified;
    if (!modified)
        m_undo.MarkSaved();
}

// The step itself moves the job off its saved step; Undo moves it back.
bool BramlexCadDoc::AddUndoState(std::unique_ptr<umUndoRedoState> state)
{
    if (!state)
        return false;
    return m_undo.Push(std::move(state));
}

namespace {
// The status bar's texts while a large step is undone or redone ("Undoing %ls...").
constexpr unsigned IdsUndoingFormat = 970;
constexpr unsigned IdsRedoingFormat = 971;
// A step through so many drawing objects shows a progress bar from its start.
constexpr size_t UndoProgressObjects = 2000;
// Each object is taken out or rebuilt, and stored or put back: two items of work.
constexpr uint64_t UndoTicksPerObject = 2;

// The drawing objects a step takes out of the job or puts back into it.
size_t CountStepObjects(const umUndoRedoState& state)
{
    if (const auto* composite = dynamic_cast<const umCompositeUndoRedoState*>(&state)) {
        size_t count = 0;
        for (const auto& member : composite->GetStates())
            if (member)
                count += CountStepObjects(*member);
        return count;
    }
    if (const auto* vectors = dynamic_cast<const umVectorUndoRedoState*>(&state))
        return vectors->GetObjectGuids().size();
    return 0;
}
}  // namespace

void BramlexCadDoc::RunUndoRedo(bool undo)
{
    if (IsAppWorking() || (undo ? m_undo.GetUndoCount() : m_undo.GetRedoCount()) == 0)
        return;
    std::wstring step;
    if (undo)
        m_undo.GetUndoDescription(step);
    else
        m_undo.GetRedoDescription(step);
    // A large step (the undo of a big import) takes seconds: the menu that asked for it closes
    // on screen first, the wait cursor shows, a progress bar in the status bar names the step and
    // moves with the objects done, and the window keeps repainting while it runs. The bar is
    // shown before any object is touched.
    BramlexDocShell& shell = GetShell();
    const umUndoRedoState* next = undo ? m_undo.PeekUndo() : m_undo.PeekRedo();
    const size_t objects = next ? CountStepObjects(*next) : 0;
    std::unique_ptr<utProgressBar> bar;
    if (objects >= UndoProgressObjects) {
        std::wstring format;
        if (!utLoadFormatString(undo ? IdsUndoingFormat : IdsRedoingFormat, "%ls", format) || format.empty())
            format = undo ? L"Undoing %ls..." : L"Redoing %ls...";
        bar = shell.CreateProgressBar(bcdFormatText(format, step.c_str()));
        if (bar)
            bar->ShowPercent(0);
    }
    shell.RepaintNow();
    shell.SetWaitCursor(true);
    struct WaitEnd {
        BramlexDocShell& shell;
        ~WaitEnd() { shell.SetWaitCursor(false); }
    } waitEnd{shell};
    const std::unique_ptr<veEntityGroup> before = veGroupFromSelection(&m_selection, false);
    bool done = false;
    {
        const utLongWorkScope keepPainting([&shell] { shell.RepaintNow(); }, objects * UndoTicksPerObject,
                                           [&bar](int percent) {
                                               if (bar)
                                                   bar->ShowPercent(percent);
                                           });
        // The component steps rebuild the composite once, when the hold goes.
        cmModelUpdateHold hold(m_manager.get());
        done = undo ? m_undo.Undo(this) : m_undo.Redo(this);
        hold.Release();
    }
    bar.reset();
    // With a step on the list, false means that step failed: it alone has gone, and the user is
    // told.
    if (!done) {
        std::wstring text = undo ? L"This step could not be undone and was taken off the undo list:"
                                 : L"This step could not be redone and was taken off the redo list:";
        text += L"\n\n" + (step.empty() ? std::wstring(L"(no description)") : step);
        text += L"\n\nThe other steps are kept.";
        utMessageBox(text, 0x80);
    }
    if (m_selection.IsEmpty() && before->GetCount() > 0)
        veSelectGroup(*before, &m_layers, &m_selection, true);
    RedrawView(true);
    // The status bar shows the selection as the step left it (an undone import leaves none).
    GetShell().UpdateSelectionStatus();
    if (vcCadTool* tool = GetCurrentTool())
        tool->OnUndoRedo(undo);
}

void BramlexCadDoc::EditUndo()
{
    RunUndoRedo(true);
}

void BramlexCadDoc::EditRedo()
{
    RunUndoRedo(false);
}

namespace {
void UpdateUndoMenuItem(bcdCommandUI& ui, bool available, bool hasText, const std::wstring& description,
                    const std::wstring& nothing, const std::wstring& format)
{
    if (IsAppWorking() || !available) {
        ui.Enable(false);
        ui.SetText(nothing);
        return;
    }
    ui.Enable(true);
    if (!hasText || description.empty() || format.empty())
        ui.SetText(nothing);
    else
        ui.SetText(bcdFormatText(format, description.c_str()));
}
}  // namespace

void BramlexCadDoc::UpdateUndoUI(bcdCommandUI& ui)
{
    std::wstring description;
    const bool hasText = m_undo.GetUndoCount() > 0 && m_undo.GetUndoDescription(description);
    UpdateUndoMenuItem(ui, m_undo.GetUndoCount() > 0, hasText, description, m_undoNothing, m_undoFormat);
}

void BramlexCadDoc::UpdateRedoUI(bcdCommandUI& ui)
{
    std::wstring description;
    const bool hasText = m_undo.GetRedoCount() > 0 && m_undo.GetRedoDescription(description);
    UpdateUndoMenuItem(ui, m_undo.GetRedoCount() > 0, hasText, description, m_redoNothing, m_redoFormat);
}

bool BramlexCadDoc::OnUndo(umUndoRedoManager*, umUndoRedoState*)
{
    m_selection.Clear();
    return false;
}

bool BramlexCadDoc::OnRedo(umUndoRedoManager*, umUndoRedoState*)
{
    m_selection.Clear();
    return false;
}

void BramlexCadDoc::OnToolpathRemoved(const UUID& toolpathId)
{
    RemoveToolpathPreview(toolpathId, true);
}

// ---------------------------------------------------------------------------------------------
// Questions

double BramlexCadDoc::GetDefaultTolerance() const
{
    return GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
}

double BramlexCadDoc::GetSelectionTolerance() const
{
    return GetAppServices().IsJobMetric() ? 0.01 : 0.01 * 0.03937007874;
}

double BramlexCadDoc::GetDuplicateTolerance() const
{
    return GetAppServices().IsJobMetric() ? 0.05 : 0.001968503937;
}

void BramlexCadDoc::CloseDrawingForm()
{
    auto& shell = GetShell();
    if (shell.HasDrawingForm())
        shell.CloseDrawingForm();
}

bool BramlexCadDoc::AddTabsToSelection(double spacing, int minCount, int maxCount, bool firstAtStart)
{
    SetModifiedFlag(true);
    if (m_selection.IsEmpty()) {
        utMessageBoxId(102, 0x80);
        return false;
    }
    // Text takes tabs once it is curves: the user may convert it first.
    const bool hasText =
        std::any_of(m_selection.begin(), m_selection.end(), [](vcCadObject* o) { return vcIsOfClassNamed(o, "txtBlock"); });
    if (hasText && utMessageBoxId(IdsTabsOnText, MB_USERICON | MB_YESNO) == IDYES && !ConvertTextToCurves(GetView()))
        return false;
    int without = 0;
    const int placed = m_selection.AddEvenlySpacedTabs(spacing, minCount, maxCount, firstAtStart, without);
    if (without > 0) {
        std::wstring format;
        if (utLoadFormatString(IdsObjectsWithoutTabs, "%d", format)) {
            wchar_t text[512];
            if (std::swprintf(text, 512, format.c_str(), without) > 0)
                utMessageBox(text, 0x80);
        } else {
            utMessageBoxId(IdsObjectsWithoutTabs, 0x80);
        }
    }
    RedrawView();
    return placed > 0;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool BramlexCadDoc::OnCommand(int id)
{
    const bcdCommandEntry* entry = bcdCommandTable::Get().Find(id);
    if (!entry || !entry->handler)
        return false;
    if (bcdProbeCommand(id))
        return true;
    entry->handler(*this);
    return true;
}

bool BramlexCadDoc::OnUpdateCommand(int id, bcdCommandUI& ui)
{
    const bcdCommandEntry* entry = bcdCommandTable::Get().Find(id);
    if (!entry)
        return false;
    // A command the document runs without a rule of its own is always offered.
    if (entry->update)
        entry->update(*this, ui);
    else
        ui.Enable(true);
    return true;
}

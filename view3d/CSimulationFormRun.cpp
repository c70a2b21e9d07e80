// The simulation form's behaviour: its controls' rules, opening and closing, whole toolpaths cut
// into the block, and the run of one toolpath in steps (animate, stop, next move, step).
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "geometry/b3dDrawableList.h"
#include "post/mcSimulationPostProcessor.h"
#include "toolpath/mcSimulationState.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "view3d/CSimulationForm.h"
#include "view3d/CSimulationFormShell.h"

void SetSimulationFormOpen(bool open);
void RecordSimulationCut(const cmMeshModel* backup, const cmMeshModel& relief, int slot);

namespace {
// The run of one toolpath in steps: the sink that cuts and the walk's place. While it moves the
// program is working; paused between its steps it leaves the program free (the sink is told).
struct Run {
    // Declared before state, so it is destroyed after it: the state is built on a raw pointer to
    // this sink.
    std::unique_ptr<mcSimulationPostProcessor> sink;
    std::unique_ptr<mcSimulationState> state;
};
// One run for the whole program, not one per form object. StartSimulation fills both pointers
// together and FreeRun clears both, so a non-null state means that a run exists, moving or paused.
Run g_run;

constexpr int kRunRedrawInterval = 100;
constexpr int kBeepHertz = 3000;
constexpr int kBeepMilliseconds = 500;

CSimulationFormShell& Shell() { return CSimulationFormShell::Get(); }
}  // namespace

// True while Animate or Step is carrying out moves; both refuse to start when it is set, and
// EndPausedRun refuses to free the run under them.
bool CSimulationForm::s_running = false;
bool CSimulationForm::s_nextMove = false;
// Only a request: Stop sets it during a run, and Animate acts on it after its next message pump.
bool CSimulationForm::s_stop = false;

CSimulationForm::CSimulationForm(bool extraGroup) : mcToolpathMonitor(&theToolpathManager), m_extraGroup(extraGroup)
{
    // Whole toolpaths are cut through the manager, which makes this sink for them.
    mcSimulationPostProcessor::Install();
    LoadSettings();
}

// The run is static and would outlive the form, so whatever is still held is dropped here.
CSimulationForm::~CSimulationForm()
{
    SaveSettings();
    ShowCompositeModel();
    SetSimulationFormOpen(false);
    FreeRun();
}

bool CSimulationForm::HasRun() { return g_run.state != nullptr; }

mcSimulationState* CSimulationForm::GetRunState() { return g_run.state.get(); }

// The state goes first because it was built on the sink. Calling this without a run does nothing.
void CSimulationForm::FreeRun()
{
    g_run.state.reset();
    g_run.sink.reset();
}

// ---- data exchange and rules ----

CSimulationForm::Values CSimulationForm::ToControls() const
{
    const CSimulationSettings& s = Settings();
    Values v;
    v.fillRadio = s.fillMode;
    v.material = s.defaultMaterialIndex;
    v.inlayColour = s.inlayColour;
    v.materialColour = s.materialColour;
    v.toolpathColour = s.toolpathColour;
    v.animate = s.animateSimulation;
    v.drawTool = s.drawTool;
    return v;
}

// A fill mode outside 0 to 2, such as -1 for no button chosen, is stored as 0. The other values
// are stored as they come; OnMaterialChosen corrects the material index afterwards.
void CSimulationForm::FromControls(const Values& v)
{
    CSimulationSettings& s = Settings();
    s.fillMode = v.fillRadio >= 0 && v.fillRadio <= 2 ? v.fillRadio : 0;
    s.defaultMaterialIndex = v.material;
    s.inlayColour = v.inlayColour;
    s.materialColour = v.materialColour;
    s.toolpathColour = v.toolpathColour;
    s.animateSimulation = v.animate;
    s.drawTool = v.drawTool;
}

CSimulationForm::Rules CSimulationForm::GetRules() const
{
    const CSimulationSettings& s = Settings();
    Rules r;
    r.inlayPicker = s.fillMode == 1;
    r.toolpathPicker = s.fillMode == 2;
    const bool plain = s.defaultMaterialIndex == 0;
    r.materialPicker = plain;
    r.drawTool = s.animateSimulation;
    // Each entry pairs a number with its flag. 188 and 189, 190 and 194, and 191 and 195 are
    // opposites, while 192 and 193 stay off. With fill mode 2, animation on and material 0, the
    // entries set are 189, 190 and 195.
    r.pictures = {{188, s.fillMode == 0}, {189, s.fillMode != 0}, {190, s.animateSimulation},
                  {194, !s.animateSimulation}, {191, !plain}, {195, plain}, {192, false}, {193, false}};
    return r;
}

void CSimulationForm::UpdateView()
{
    if (m_refreshView)
        m_refreshView();
}

// Calls before OnInitialised are ignored. The current toolpath's colour replaces the one in the
// settings; without a current toolpath the old colour stays.
void CSimulationForm::Refresh()
{
    if (!m_initialised)
        return;
    if (const mcToolpath* tp = theToolpathManager.GetCurrentToolpath())
        Settings().toolpathColour = tp->GetColour();
    UpdateView();
}

void CSimulationForm::OnInitialised()
{
    // Must be set before Refresh, which returns at once without it.
    m_initialised = true;
    Refresh();
    BramlexCadDoc* doc = GetActiveCadDoc();
    // Comes before ShowSimulationModel, so that a job without a simulation gets its block before
    // the block is shown.
    if (doc && !doc->HasSimulation())
        Shell().SimulateActiveDoc();
    if (!GetSimulationTexture())
        CreateSimulationTexture();
    if (!Shell().IsActiveView3d())
        Shell().Get3dView(true);
    ShowSimulationModel();
    SetSimulationFormOpen(true);
    Shell().Focus3dView();
}

void CSimulationForm::Redraw3d()
{
    theDrawableList.Redraw();
}

void CSimulationForm::MarkModified()
{
    if (BramlexCadDoc* doc = GetActiveCadDoc())
        doc->SetModifiedFlag(true);
}

// ---- controls ----

void CSimulationForm::OnInlayColourChosen(const Values& values)
{
    FromControls(values);
    UpdateView();
    Redraw3d();
    MarkModified();
}

void CSimulationForm::OnMaterialColourChosen(const Values& values)
{
    FromControls(values);
    UpdateView();
    // True keeps the colours of cells already cut, so only uncut material takes the new colour.
    PaintMaterial(true);
    Redraw3d();
    MarkModified();
}

int CSimulationForm::OnMaterialChosen(const Values& values)
{
    FromControls(values);
    std::wstring path;
    const int count = static_cast<int>(GetMaterialNames().size());
    // A reference into the settings, so the correction below is already stored when UpdateView and
    // PaintMaterial run. With 10 names, a header at 4 becomes 5, and a header at 9 has nothing
    // after it and becomes 0. The result can therefore differ from the index the control sent.
    int& index = Settings().defaultMaterialIndex;
    // A header stands for the first picture under it.
    if (index > 0 && !GetMaterialTexturePath(index, path))
        index = index + 1 < count ? index + 1 : 0;
    UpdateView();
    PaintMaterial(false);
    if (HasModel())
        ShowSimulationModel();
    Redraw3d();
    MarkModified();
    Shell().Focus3dView();
    return index;
}

void CSimulationForm::OnFillModeClicked(const Values& values)
{
    // Read before FromControls overwrites it. Going from 0 to 1 keeps the cut cells' colours;
    // going from 2 to 1, or to any mode but 1, does not. Clicking the mode already set still
    // stores the other controls' values but paints nothing.
    const int before = Settings().fillMode;
    FromControls(values);
    UpdateView();
    if (Settings().fillMode == before)
        return;
    // The inlay colour keeps the cut cells' colours, unless they were the toolpaths'.
    PaintMaterial(Settings().fillMode == 1 && before != 2);
    Redraw3d();
    MarkModified();
}

void CSimulationForm::OnToolpathColourChosen(const Values& values)
{
    FromControls(values);
    if (mcToolpath* tp = theToolpathManager.GetCurrentToolpath()) {
        tp->SetColour(Settings().toolpathColour);
        // Needed for the colour to count: SimulateToolpathAt paints toolpath colours only for a
        // toolpath that uses its own.
        tp->SetUseOwnColour(true);
        theToolpathManager.NotifyMonitors();
    }
    UpdateView();
    PaintMaterial(false);
    Redraw3d();
    MarkModified();
}

void CSimulationForm::OnToolpathColourToAll(const Values& values)
{
    FromControls(values);
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (mcToolpath* tp = theToolpathManager.GetToolpath(i)) {
            tp->SetColour(Settings().toolpathColour);
            tp->SetUseOwnColour(true);
        }
    // Told once after the loop, when every toolpath already has its new colour, rather than once
    // per toolpath.
    theToolpathManager.NotifyMonitors();
    UpdateView();
    PaintMaterial(false);
    Redraw3d();
    MarkModified();
}

void CSimulationForm::OnCommand(int id, const Values& values)
{
    // Stored before the command runs, because the commands read the settings and not the controls.
    FromControls(values);
    UpdateView();
    switch (id) {
    case IdReset: ApplyMaterialShading(); break;
    case IdSaveImage:
        if (Shell().Get3dView(false))
            Shell().Save3dViewImage();
        break;
    case IdSimulateCurrent:
    case IdSimulateAll:
    case IdSimulateVisible: SimulateToolpaths(id); break;
    case IdKeepCutFree: KeepCutFreePieces(); break;
    case CmdAnimate: Animate(); break;
    case CmdStop: Stop(); break;
    case CmdNextMove: NextMove(); break;
    case CmdStep: StepToNextRapid(); break;
    case IdClose: Cancel(); break;
    default: break;
    }
}

// ---- whole toolpaths ----

b3dGraphicsView* CSimulationForm::EnsureView()
{
    // Asks for an existing view first, and only brings one forward or makes one when there is
    // none. Callers must still handle null, which is announced by a beep.
    b3dGraphicsView* view = Shell().Get3dView(false);
    if (!view)
        view = Shell().Get3dView(true);
    if (!view)
        Shell().Beep(kBeepHertz, kBeepMilliseconds);
    return view;
}

bool CSimulationForm::SimulateToolpathAt(int index)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    BramlexModelManager* manager = doc ? doc->GetModelManager() : nullptr;
    rlfDrawableRelief* relief = manager ? manager->GetSimulationRelief() : nullptr;
    mcToolpath* tp = theToolpathManager.GetToolpath(index);
    if (!relief || !tp)
        return false;
    // Must come before the cut: RecordSimulationCut below is given this backup beside the relief
    // as the cut left it. It is called even when the cut reports failure.
    manager->BackupSimulation();
    const bool ok = theToolpathManager.SimulateToolpath(index, relief, 0, Settings().drawTool ? 1 : 0, nullptr);
    RecordSimulationCut(manager->GetSimulationBackup(), *relief, tp->GetSimulationIndex());
    if (Settings().fillMode == 2 && tp->UsesOwnColour()) {
        PaintToolpathColours();
        relief->Redraw();
    }
    return ok;
}

void CSimulationForm::SimulateToolpaths(int command)
{
    if (!EnsureView() || !HasModel())
        return;
    // The shown toolpaths, in list order: the cuts may change the list's current toolpath.
    std::vector<UUID> shown;
    // UUIDs are kept rather than indices or pointers, since the cuts below may change the list.
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (mcToolpath* tp = theToolpathManager.GetToolpath(i); tp && tp->IsShown())
            shown.push_back(tp->GetUUID());
    theToolpathManager.RefreshDisplay();
    switch (command) {
    case IdSimulateCurrent:
        SimulateToolpathAt(theToolpathManager.GetCurrentIndex());
        break;
    case IdSimulateAll:
        // The first toolpath that fails ends the series; those cut before it stay cut.
        for (int i = 0; i < theToolpathManager.GetCount(); ++i)
            if (!SimulateToolpathAt(i))
                break;
        break;
    case IdSimulateVisible:
        if (shown.empty()) {
            utMessageBoxId(IdsNoVisibleToolpaths, MB_USERICON);
            break;
        }
        for (const UUID& id : shown) {
            // Looked up afresh for each cut, as positions may have shifted. A toolpath no longer
            // in the list gives a negative index and ends the series.
            const int index = theToolpathManager.GetToolpathIndex(id);
            if (index < 0 || !SimulateToolpathAt(index))
                break;
        }
        break;
    default: break;
    }
}

// ---- the run in steps ----

bool CSimulationForm::StartSimulation()
{
    // The old run is dropped before anything can fail, so a false result leaves no run at all.
    FreeRun();
    b3dGraphicsView* view = EnsureView();
    rlfDrawableRelief* grid = GetSimulationModel();
    if (!view || !grid)
        return false;
    theToolpathManager.RefreshDisplay();
    mcToolpath* tp = theToolpathManager.GetCurrentToolpath();
    if (!tp)
        return false;
    // Both parts are built in locals and moved into g_run only when neither has failed, so other
    // methods never find half a run.
    auto sink = std::make_unique<mcSimulationPostProcessor>(tp, grid, view, nullptr, nullptr, false);
    auto state = std::make_unique<mcSimulationState>(tp, sink.get(), nullptr);
    if (sink->IsFailed() || state->IsFailed())
        return false;
    g_run.sink = std::move(sink);
    g_run.state = std::move(state);
    s_stop = false;
    return true;
}

// More than a test: a run that belongs to another toolpath is freed here, so that Animate starts a
// new one instead of resuming the wrong walk.
bool CSimulationForm::IsSimulationCurrent()
{
    if (g_run.state && g_run.sink && g_run.state->toolpath == theToolpathManager.GetCurrentToolpath())
        return true;
    FreeRun();
    return false;
}

// Resumes a paused run of the current toolpath or starts a new one. Each turn of the loop makes
// one Simulate call, lets waiting messages run, then checks whether they stopped or replaced the
// run.
void CSimulationForm::Animate()
{
    if (s_running)
        return;
    if (!IsSimulationCurrent() && !StartSimulation())
        return;
    if (!Shell().Get3dView(false))
        return;
    s_stop = false;
    s_running = true;
    g_run.sink->SetPaused(false);
    g_run.state->mode = 2;
    rlfDrawableRelief* grid = GetSimulationModel();
    if (!grid) {
        s_running = false;
        return;
    }
    // Calls RunEnded on every return below. Each of those paths clears s_running first, so the
    // shell is told only once the run counts as over.
    struct RunEnd {
        ~RunEnd() { Shell().RunEnded(); }
    } runEnd;
    Shell().EnableToolpathToolbox(true);
    while (g_run.state && g_run.state->status != mcSimulationState::Finished) {
        // Fetched again on each turn, because messages handled during the pump may have freed the
        // run or put another in its place.
        mcSimulationState* state = g_run.state.get();
        if (!state->toolpath->Simulate(grid, 0, g_run.sink.get(), state, Settings().drawTool ? 1 : 0, nullptr)) {
            s_running = false;
            g_run.sink->EndOutput();
            FreeRun();
            return;
        }
        // The pump may close the form or quit the program: whatever stops the run is seen below.
        // A quit ends the run, so that nothing keeps the program working when the quit comes
        // again.
        if (!Shell().PumpMessages()) {
            s_running = false;
            // The sink is tested because the pump may already have freed the run.
            if (g_run.sink)
                g_run.sink->EndOutput();
            FreeRun();
            return;
        }
        // Tested before the toolpath comparison, so a stopped run is kept paused even if the
        // current toolpath changed in the same pump. The next Animate then frees it through
        // IsSimulationCurrent.
        if (s_stop) {
            // Stopped: the run waits where it is for Play or a step, leaving the program free.
            s_running = false;
            if (g_run.sink)
                g_run.sink->SetPaused(true);
            return;
        }
        // Messages may have ended the run or chosen another toolpath; the walk does not go on with
        // one that is no longer current.
        if (!g_run.state || !g_run.sink || g_run.state->toolpath != theToolpathManager.GetCurrentToolpath()) {
            s_running = false;
            FreeRun();
            return;
        }
    }
    s_running = false;
    if (g_run.sink)
        g_run.sink->EndOutput();
    FreeRun();
}

// Makes a single Simulate call and leaves the run paused, starting a run first if none is held.
// Mode 2 is the one Animate uses for each turn; mode 1 is used for the longer step.
void CSimulationForm::Step(bool oneMove)
{
    if (s_running)
        return;
    if (!g_run.state && !StartSimulation())
        return;
    if (!Shell().Get3dView(false))
        return;
    rlfDrawableRelief* grid = GetSimulationModel();
    if (!grid)
        return;
    // The step runs as the animation does: nothing else starts a run meanwhile (the sink's bar
    // lets the form's buttons run), and a close asked for meanwhile comes again at its end.
    s_running = true;
    s_nextMove = oneMove;
    s_stop = false;
    // The destructor runs after all the code below, including FreeRun, which is why it tests the
    // sink before pausing it.
    struct StepEnd {
        ~StepEnd()
        {
            s_running = false;
            s_nextMove = false;
            // Paused until the next step, Play, Stop or Close: the program is free meanwhile.
            if (g_run.sink)
                g_run.sink->SetPaused(true);
            Shell().EnableToolpathToolbox(true);
            Shell().RunEnded();
        }
    } stepEnd;
    Shell().EnableToolpathToolbox(true);
    mcSimulationPostProcessor* sink = g_run.sink.get();
    mcSimulationState* state = g_run.state.get();
    sink->SetPaused(false);
    sink->SetRedrawInterval(kRunRedrawInterval);
    state->mode = oneMove ? 2 : 1;
    // The tool argument is 0 here whatever the setting says; the tool is shown once, at the last
    // position, after the step succeeds.
    if (state->toolpath->Simulate(grid, 0, sink, state, 0, nullptr)) {
        sink->Flush();
        if (Settings().drawTool)
            sink->ShowPosition(gePoint3(state->lastPosition[0], state->lastPosition[1], state->lastPosition[2]));
    } else {
        FreeRun();
    }
    // The failure branch above has already freed the state, hence the null test. A finished run is
    // freed at once, so the next step starts a new one.
    if (g_run.state && g_run.state->status == mcSimulationState::Finished) {
        g_run.sink->EndOutput();
        FreeRun();
    }
}

void CSimulationForm::Stop()
{
    // A moving run stops where it is; a run already paused ends.
    if (s_running) {
        s_stop = true;
        return;
    }
    EndPausedRun();
}

// Refuses while moves are being made, since Animate or Step is still using the sink and state.
// True only when a paused run was really ended.
bool CSimulationForm::EndPausedRun()
{
    if (s_running || !g_run.state)
        return false;
    if (g_run.sink)
        g_run.sink->EndOutput();
    FreeRun();
    return true;
}

void CSimulationForm::OnToolpathRemoved(mcToolpath* toolpath)
{
    if (g_run.state && g_run.state->toolpath == toolpath)
        EndPausedRun();
}

// The argument is ignored: what matters is whether the run's own toolpath is still in the
// manager's list.
void CSimulationForm::OnToolpathChanged(mcToolpath*)
{
    // A toolpath made again takes the place of the one a paused run walks, which is gone.
    if (g_run.state && theToolpathManager.IndexOfToolpath(g_run.state->toolpath) < 0)
        EndPausedRun();
}

// With a run paused, the first close only ends the run and the form stays open; the second closes
// it. During a moving run EndPausedRun refuses, so nothing happens here.
void CSimulationForm::Cancel()
{
    if (g_run.state) {
        EndPausedRun();
        return;
    }
    if (!IsAppWorking())
        Shell().CloseForm();
}

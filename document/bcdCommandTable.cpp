#include "document/bcdCommandTable.h"

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdPictureTrace.h"
#include "document/BramlexDocShell.h"
#include "document/bcdModelManagerHost.h"
#include "document/uiFormShell.h"
#include "document/uiJobNotes.h"
#include "util/controls/utCommandIds.h"

namespace {
bcdCommandProbe& Probe()
{
    static bcdCommandProbe probe;
    return probe;
}
}  // namespace

void bcdSetCommandProbe(bcdCommandProbe probe)
{
    Probe() = std::move(probe);
}

bool bcdProbeCommand(int id)
{
    return Probe() && Probe()(id);
}

bool bcdNotWorking()
{
    return !IsAppWorking();
}

bool bcdNoJobSetup()
{
    return uiOpenJobSetupForms() == 0 && !BramlexCadDoc::GetShell().IsJobSetupOpen();
}

namespace {
void EnableWhenIdleAndNoJobSetup(BramlexCadDoc&, bcdCommandUI& ui)
{
    ui.Enable(bcdNotWorking() && bcdNoJobSetup());
}

// Copy, cut and delete work on the selection, also while the job is set up.
void EnableWithSelection(BramlexCadDoc& doc, bcdCommandUI& ui)
{
    ui.Enable(bcdNotWorking() && !doc.GetSelectionList().IsEmpty());
}

void OpenFormWhenIdle(BramlexCadDoc& doc, int command)
{
    if (bcdNotWorking())
        uiGetFormShell().OpenForm(command, &doc);
}

// A form shown in the drawing toolbox would take the place of an open job setup form, whose
// previews are then left on the job: the forms wait for the job setup. Opening one changes
// nothing of the job (what the form then does is an undo step, which marks the job changed), so
// a job only looked at with a form is closed without a question.
bcdCommandEntry DrawingToolboxForm(int id)
{
    return {id, [id](BramlexCadDoc& d) { OpenFormWhenIdle(d, id); }, EnableWhenIdleAndNoJobSetup};
}

// Centring moves objects that a running calculation may be reading: never while working.
bcdCommandEntry Centre(int id, bool inX, bool inY, bool withRule)
{
    bcdCommandEntry entry{id, [inX, inY](BramlexCadDoc& d) {
                              if (bcdNotWorking())
                                  d.CentreSelectionOnMaterial(inX, inY);
                          },
                          {}};
    if (withRule)
        entry.update = EnableWhenIdleAndNoJobSetup;
    return entry;
}

bcdCommandEntry Align(int id, BramlexCadDoc::Alignment alignment)
{
    return {id, [alignment](BramlexCadDoc& d) { d.AlignSelection(alignment); }, EnableWhenIdleAndNoJobSetup};
}

bcdCommandEntry Join(int id, int mode)
{
    return {id, [mode](BramlexCadDoc& d) { d.OnJoin(mode); },
            [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanJoin()); }};
}

bcdCommandEntry Close(int id, int mode)
{
    return {id, [mode](BramlexCadDoc& d) { d.OnClose(mode); },
            [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanClose()); }};
}
}  // namespace

bcdCommandTable::bcdCommandTable()
{
    m_entries = {
        // Refused while the program works: a paused simulation run still holds the job's toolpath.
        // Its item says so.
        {cmd::Close,
         [](BramlexCadDoc& d) {
             if (bcdNotWorking())
                 d.OnFileClose();
         },
         [](BramlexCadDoc&, bcdCommandUI& ui) { ui.Enable(bcdNotWorking()); }},
        {cmd::Undo, [](BramlexCadDoc& d) { d.EditUndo(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateUndoUI(ui); }},
        {cmd::Redo, [](BramlexCadDoc& d) { d.EditRedo(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateRedoUI(ui); }},
        {cmd::DeselectAll, [](BramlexCadDoc& d) { d.OnDeselectAll(); }, EnableWhenIdleAndNoJobSetup},
        {cmd::Delete, [](BramlexCadDoc& d) { d.OnEditDelete(); }, EnableWithSelection},
        {cmd::SelectAll, [](BramlexCadDoc& d) { d.OnSelectAll(); }, EnableWhenIdleAndNoJobSetup},
        {cmd::SelectOpenVectors, [](BramlexCadDoc& d) { d.OnSelectOpenVectors(); }, EnableWhenIdleAndNoJobSetup},
        {cmd::SelectDuplicateVectors, [](BramlexCadDoc& d) { d.OnSelectDuplicateVectors(); },
         EnableWhenIdleAndNoJobSetup},
        {cmd::SelectLayer, [](BramlexCadDoc& d) { d.OnSelectCurrentLayer(); }, EnableWhenIdleAndNoJobSetup},
        {cmd::SelectByGeometry, [](BramlexCadDoc& d) { d.OnSelectByFilter(); }, {}},
        {cmd::SplitComponent, [](BramlexCadDoc& d) { d.SplitComponent(); }, {}},
        Centre(cmd::CentreSelection, true, true, false),
        Centre(cmd::CentreOnMaterial, true, true, true),
        Centre(cmd::CentreInX, true, false, true),
        Centre(cmd::CentreInY, false, true, true),
        Align(cmd::AlignCentres, BramlexCadDoc::AlignCentre),
        Align(cmd::AlignLeft, BramlexCadDoc::AlignLeft),
        Align(cmd::AlignRight, BramlexCadDoc::AlignRight),
        Align(cmd::AlignTop, BramlexCadDoc::AlignTop),
        Align(cmd::AlignBottom, BramlexCadDoc::AlignBottom),
        Align(cmd::AlignCentresInX, BramlexCadDoc::AlignCentreX),
        Align(cmd::AlignCentresInY, BramlexCadDoc::AlignCentreY),
        Join(cmd::JoinWithALine, 0),
        Join(cmd::JoinWithACurve, 1),
        Join(cmd::JoinByMovingTheEnds, 2),
        Close(cmd::CloseWithAStraightLine, 0),
        Close(cmd::CloseWithASmoothCurve, 1),
        Close(cmd::CloseByMovingTheEndsTogether, 2),
        {cmd::Weld, [](BramlexCadDoc& d) { d.OnWeld(); }, {}},
        {cmd::ConvertToCurves, [](BramlexCadDoc& d) { d.OnConvertTextToCurves(); },
         [](BramlexCadDoc&, bcdCommandUI& ui) { ui.Enable(true); }},
        {cmd::Group, [](BramlexCadDoc& d) { d.OnGroup(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanGroup()); }},
        {cmd::Ungroup, [](BramlexCadDoc& d) { d.OnUngroup(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanUngroup()); }},
        {cmd::Copy, [](BramlexCadDoc& d) { d.OnEditCopy(); }, EnableWithSelection},
        {cmd::Cut, [](BramlexCadDoc& d) { d.OnEditCut(); }, EnableWithSelection},
        {cmd::Paste, [](BramlexCadDoc& d) { d.OnEditPaste(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanPaste()); }},
        {cmd::ImportPicture, [](BramlexCadDoc& d) { d.OnImportBitmap(); }, EnableWhenIdleAndNoJobSetup},
        {cmd::ZoomToSelection, [](BramlexCadDoc& d) { d.ZoomToSelection(); }, {}},
        {cmd::DeleteGuides, [](BramlexCadDoc& d) { d.DeleteAllGuides(); }, {}},
        {cmd::SmoothCurve, [](BramlexCadDoc& d) { d.ActivateTool(L"vcDrawSmoothPolylineTool"); }, {}},
        // The kerning tool on the text toolbar.
        {cmd::TextEditing, [](BramlexCadDoc& d) { d.ActivateTool(L"vcTextEditTool"); }, {}},
        // The rectangle and the ellipse form.
        DrawingToolboxForm(cmd::Rectangle),
        DrawingToolboxForm(cmd::Ellipse),
        DrawingToolboxForm(cmd::Join),
        {cmd::Circle, [](BramlexCadDoc& d) { OpenFormWhenIdle(d, cmd::Circle); }, EnableWhenIdleAndNoJobSetup},
        {cmd::Arc, [](BramlexCadDoc& d) { OpenFormWhenIdle(d, cmd::Arc); }, EnableWhenIdleAndNoJobSetup},
        {cmd::Polyline, [](BramlexCadDoc& d) { OpenFormWhenIdle(d, cmd::Polyline); }, EnableWhenIdleAndNoJobSetup},
        // The move, size, rotate and mirror forms, in the toolbox that hosts forms.
        DrawingToolboxForm(cmd::Move),
        DrawingToolboxForm(cmd::Size),
        DrawingToolboxForm(cmd::Rotate),
        DrawingToolboxForm(cmd::Mirror),
        // The measure and envelope distortion forms, in the active toolbox.
        {cmd::Measure, [](BramlexCadDoc& d) { OpenFormWhenIdle(d, cmd::Measure); }, {}},
        {cmd::DistortComponent, [](BramlexCadDoc& d) { OpenFormWhenIdle(d, cmd::DistortComponent); }, {}},
        // The text forms; each opens the variant of a selected text block.
        DrawingToolboxForm(cmd::TextInABox),
        DrawingToolboxForm(cmd::Text),
        {cmd::Notes, [](BramlexCadDoc& d) { uiEditJobNotes(d); }, {}},
        // The shaded working model on the drawing, on or off for the whole program.
        {cmd::WorkingModelPreview,
         [](BramlexCadDoc& d) {
             bcdModelManagerHost::SetWorkingPreviewOption(!bcdModelManagerHost::GetWorkingPreviewOption());
             d.RedrawView(true);
         },
         [](BramlexCadDoc&, bcdCommandUI& ui) { ui.SetCheck(bcdModelManagerHost::GetWorkingPreviewOption()); }},
        // Component commands.
        {cmd::ComponentFromSimulation, [](BramlexCadDoc& d) { d.OnComponentFromSimulation(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanMakeComponentFromSimulation()); }},
        {cmd::MergeComponents, [](BramlexCadDoc& d) { d.OnMergeComponents(); }, {}},
        {cmd::TraceComponentOutline, [](BramlexCadDoc& d) { d.OnTraceComponents(); }, {}},
        {cmd::TracePicture, [](BramlexCadDoc& d) { bcdRunTracePicture(d); }, EnableWhenIdleAndNoJobSetup},
        {cmd::ModelVolume, [](BramlexCadDoc& d) { d.OnModelVolume(); }, {}},
        // The job material in the 3D view.
        {cmd::Material, [](BramlexCadDoc& d) { d.ToggleMaterialShown(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) {
             ui.Enable(d.CanToggleMaterial());
             ui.SetCheck(d.IsMaterialShown());
         }},
    };
}

const bcdCommandTable& bcdCommandTable::Get()
{
    static const bcdCommandTable table;
    return table;
}

const bcdCommandEntry* bcdCommandTable::Find(int id) const
{
    for (const auto& entry : m_entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

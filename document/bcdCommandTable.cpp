#include "document/bcdCommandTable.h"

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdModelManagerHost.h"
#include "forms/SheetForm.h"
#include "forms/uiFormShell.h"
#include "forms/uiNotesEditor.h"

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
    return !SheetForm::IsOpen() && !BramlexCadDoc::GetShell().IsJobSetupOpen();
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

void OpenFormWhenIdle(int command)
{
    if (bcdNotWorking())
        uiGetFormShell().OpenForm(command);
}

// A form whose opening counts as a change of the job.
void OpenFormAndMarkModified(BramlexCadDoc& doc, int command)
{
    if (!bcdNotWorking())
        return;
    uiGetFormShell().OpenForm(command);
    doc.SetModifiedFlag();
}

// A form shown in the drawing toolbox would take the place of an open job setup form, whose
// previews are then left on the job: the forms wait for the job setup.
bcdCommandEntry MarkingForm(int id)
{
    return {id, [id](BramlexCadDoc& d) { OpenFormAndMarkModified(d, id); }, EnableWhenIdleAndNoJobSetup};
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
        {57602, [](BramlexCadDoc& d) { if (bcdNotWorking()) d.OnFileClose(); },
         [](BramlexCadDoc&, bcdCommandUI& ui) { ui.Enable(bcdNotWorking()); }},
        {57643, [](BramlexCadDoc& d) { d.EditUndo(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateUndoUI(ui); }},
        {57644, [](BramlexCadDoc& d) { d.EditRedo(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateRedoUI(ui); }},
        {33082, [](BramlexCadDoc& d) { d.OnDeselectAll(); }, EnableWhenIdleAndNoJobSetup},
        {33061, [](BramlexCadDoc& d) { d.OnEditDelete(); }, EnableWithSelection},
        {32981, [](BramlexCadDoc& d) { d.OnSelectAll(); }, EnableWhenIdleAndNoJobSetup},
        {32995, [](BramlexCadDoc& d) { d.OnSelectOpenVectors(); }, EnableWhenIdleAndNoJobSetup},
        {33002, [](BramlexCadDoc& d) { d.OnSelectDuplicateVectors(); }, EnableWhenIdleAndNoJobSetup},
        {33141, [](BramlexCadDoc& d) { d.OnSelectCurrentLayer(); }, EnableWhenIdleAndNoJobSetup},
        {33362, [](BramlexCadDoc& d) { d.OnSelectByFilter(); }, {}},
        {33341, [](BramlexCadDoc& d) { d.SplitComponent(); }, {}},
        Centre(32938, true, true, false),
        Centre(32948, true, true, true),
        Centre(33101, true, false, true),
        Centre(33102, false, true, true),
        Align(32949, BramlexCadDoc::AlignCentre),
        Align(32950, BramlexCadDoc::AlignLeft),
        Align(32945, BramlexCadDoc::AlignRight),
        Align(32946, BramlexCadDoc::AlignTop),
        Align(32947, BramlexCadDoc::AlignBottom),
        Align(32953, BramlexCadDoc::AlignCentreX),
        Align(32954, BramlexCadDoc::AlignCentreY),
        Join(33091, 0),
        Join(33092, 1),
        Join(33093, 2),
        Close(33096, 0),
        Close(33095, 1),
        Close(33097, 2),
        {32861, [](BramlexCadDoc& d) { d.OnWeld(); }, {}},
        {33077, [](BramlexCadDoc& d) { d.OnConvertTextToCurves(); }, [](BramlexCadDoc&, bcdCommandUI& ui) { ui.Enable(true); }},
        {33078, [](BramlexCadDoc& d) { d.OnGroup(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanGroup()); }},
        {33370, [](BramlexCadDoc& d) { d.OnUngroup(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanUngroup()); }},
        {57634, [](BramlexCadDoc& d) { d.OnEditCopy(); }, EnableWithSelection},
        {57635, [](BramlexCadDoc& d) { d.OnEditCut(); }, EnableWithSelection},
        {57637, [](BramlexCadDoc& d) { d.OnEditPaste(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanPaste()); }},
        {33125, [](BramlexCadDoc& d) { d.OnImportBitmap(); }, EnableWhenIdleAndNoJobSetup},
        {32958, [](BramlexCadDoc& d) { d.ZoomToSelection(); }, {}},
        {33160, [](BramlexCadDoc& d) { d.DeleteAllGuides(); }, {}},
        {32826, [](BramlexCadDoc& d) { d.ActivateTool(L"vcDrawSmoothPolylineTool"); }, {}},
        // The kerning tool on the text toolbar.
        {33058, [](BramlexCadDoc& d) { d.ActivateTool(L"vcTextEditTool"); }, {}},
        // The rectangle and the ellipse form.
        MarkingForm(32827),
        MarkingForm(32829),
        MarkingForm(32994),
        {32787, [](BramlexCadDoc&) { OpenFormWhenIdle(32787); }, EnableWhenIdleAndNoJobSetup},
        {32830, [](BramlexCadDoc&) { OpenFormWhenIdle(32830); }, EnableWhenIdleAndNoJobSetup},
        {32848, [](BramlexCadDoc&) { OpenFormWhenIdle(32848); }, EnableWhenIdleAndNoJobSetup},
        // The move, size, rotate and mirror forms, in the toolbox that hosts forms.
        MarkingForm(32925),
        MarkingForm(32926),
        MarkingForm(32927),
        MarkingForm(32928),
        // The measure and envelope distortion forms, in the active toolbox.
        {33127, [](BramlexCadDoc&) { OpenFormWhenIdle(33127); }, {}},
        {33265, [](BramlexCadDoc&) { OpenFormWhenIdle(33265); }, {}},
        // The text forms; each opens the variant of a selected text block.
        MarkingForm(33055),
        MarkingForm(32831),
        {33255, [](BramlexCadDoc& d) { uiEditJobNotes(d); }, {}},
        // The shaded working model on the drawing, on or off for the whole program.
        {33219,
         [](BramlexCadDoc& d) {
             bcdModelManagerHost::SetWorkingPreviewOption(!bcdModelManagerHost::GetWorkingPreviewOption());
             d.RedrawView(true);
         },
         [](BramlexCadDoc&, bcdCommandUI& ui) { ui.SetCheck(bcdModelManagerHost::GetWorkingPreviewOption()); }},
        // Component commands.
        {33247, [](BramlexCadDoc& d) { d.OnComponentFromSimulation(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanMakeComponentFromSimulation()); }},
        {33332, [](BramlexCadDoc& d) { d.OnMergeComponents(); }, {}},
        {33355, [](BramlexCadDoc& d) { d.OnTraceComponents(); }, {}},
        {33385, [](BramlexCadDoc& d) { d.OnModelVolume(); }, {}},
        // The job material in the 3D view.
        {33202, [](BramlexCadDoc& d) { d.ToggleMaterialShown(); },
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

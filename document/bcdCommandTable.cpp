#include "document/bcdCommandTable.h"

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "forms/SheetForm.h"
#include "forms/uiFormShell.h"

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

void OpenFormWhenIdle(int command)
{
    if (bcdNotWorking())
        uiGetFormShell().OpenForm(command);
}
}  // namespace

bcdCommandTable::bcdCommandTable()
{
    m_entries = {
        {57602, [](BramlexCadDoc& d) { d.OnFileClose(); }, {}},
        {57643, [](BramlexCadDoc& d) { d.EditUndo(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateUndoUI(ui); }},
        {57644, [](BramlexCadDoc& d) { d.EditRedo(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { d.UpdateRedoUI(ui); }},
        {33082, [](BramlexCadDoc& d) { d.OnDeselectAll(); }, EnableWhenIdleAndNoJobSetup},
        {33061, [](BramlexCadDoc& d) { d.OnEditDelete(); }, EnableWhenIdleAndNoJobSetup},
        {32981, [](BramlexCadDoc& d) { d.OnSelectAll(); }, EnableWhenIdleAndNoJobSetup},
        {33078, [](BramlexCadDoc& d) { d.OnGroup(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanGroup()); }},
        {33370, [](BramlexCadDoc& d) { d.OnUngroup(); },
         [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanUngroup()); }},
        {57634, [](BramlexCadDoc& d) { d.OnEditCopy(); }, {}},
        {57635, [](BramlexCadDoc& d) { d.OnEditCut(); }, {}},
        {57637, [](BramlexCadDoc& d) { d.OnEditPaste(); }, [](BramlexCadDoc& d, bcdCommandUI& ui) { ui.Enable(d.CanPaste()); }},
        {33160, [](BramlexCadDoc& d) { d.DeleteAllGuides(); }, {}},
        {32826, [](BramlexCadDoc& d) { d.ActivateTool(L"vcDrawSmoothPolylineTool"); }, {}},
        // The rectangle and the ellipse form.
        {32827, [](BramlexCadDoc&) { OpenFormWhenIdle(32827); }, EnableWhenIdleAndNoJobSetup},
        {32829, [](BramlexCadDoc&) { OpenFormWhenIdle(32829); }, EnableWhenIdleAndNoJobSetup},
        {32994, [](BramlexCadDoc&) { OpenFormWhenIdle(32994); }, EnableWhenIdleAndNoJobSetup},
        {32787, [](BramlexCadDoc&) { OpenFormWhenIdle(32787); }, EnableWhenIdleAndNoJobSetup},
        {32830, [](BramlexCadDoc&) { OpenFormWhenIdle(32830); }, EnableWhenIdleAndNoJobSetup},
        {32848, [](BramlexCadDoc&) { OpenFormWhenIdle(32848); }, EnableWhenIdleAndNoJobSetup},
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

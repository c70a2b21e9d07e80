#include "operations/OperationKindsWindow.h"

#include "document/BramlexCadDoc.h"
#include "operations/DrillingBuilder.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/QuickEngraveBuilder.h"
#include "operations/uiDrillForm.h"
#include "operations/uiDrillFormWindow.h"
#include "operations/uiImportedToolpathForm.h"
#include "operations/uiImportedToolpathFormWindow.h"
#include "operations/uiPocketMachineForm.h"
#include "operations/uiPocketMachineFormWindow.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiProfileMachineFormWindow.h"
#include "operations/uiQuickEngraveDialog.h"
#include "operations/uiQuickEngraveDialogWindow.h"
#include "util/controls/utCommandIds.h"

namespace {

// The toolpath manager reopens and recalculates toolpaths on its own account (Recalculate, the
// toolpath list, a preview's menu): here the open job's document is found, and the forms and
// builders take it from there. Without a job nothing opens and nothing is rebuilt.
template <bool (*Edit)(BramlexCadDoc&, mcToolpath&)> bool EditInOpenJob(mcToolpath& toolpath)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    return doc && Edit(*doc, toolpath);
}

template <bool (*Rebuild)(BramlexCadDoc&, mcToolpath*, vdProgress*)>
bool RebuildInOpenJob(mcToolpath* toolpath, vdProgress* progress)
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    return doc && Rebuild(*doc, toolpath, progress);
}

bool EditPocket(BramlexCadDoc& doc, mcToolpath& toolpath)
{
    return OpenPocketForm(doc, &toolpath);
}

bool EditDrilling(BramlexCadDoc& doc, mcToolpath& toolpath)
{
    return OpenDrillForm(doc, &toolpath);
}

bool EditQuickEngrave(BramlexCadDoc& doc, mcToolpath& toolpath)
{
    return OpenQuickEngraveForm(doc, &toolpath);
}

constexpr std::array<uiOperationKindWindow, mcOperationKindCount> kKinds{{
    {mcOperationKind::Profile, &EditInOpenJob<EditProfileToolpath>, &RebuildInOpenJob<RebuildProfileToolpath>,
     uiProfileMachineForm::CommandId, &uiProfileMachineForm::ResetNameCounter},
    {mcOperationKind::Pocket, &EditInOpenJob<EditPocket>, &RebuildInOpenJob<RebuildPocketToolpath>,
     uiPocketMachineFormWindow::CommandId, &uiPocketMachineForm::ResetNameCounter},
    {mcOperationKind::Drilling, &EditInOpenJob<EditDrilling>, &RebuildInOpenJob<RebuildDrillingToolpath>,
     cmd::DrillingToolpath, &uiDrillForm::ResetNameCounter},
    {mcOperationKind::QuickEngrave, &EditInOpenJob<EditQuickEngrave>, &RebuildInOpenJob<RebuildQuickEngraveToolpath>,
     uiQuickEngraveDialog::CommandId, &uiQuickEngraveDialog::ResetNameCounter},
    // Imported toolpaths are kept as read: their form edits the start depth, tool and name.
    {mcOperationKind::Imported, &EditInOpenJob<OpenImportedToolpathForm>, nullptr, 0, nullptr},
}};

// Each entry in its kind's place, so a kind indexes its entry.
constexpr bool InKindOrder()
{
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<size_t>(kKinds[i].kind) != i)
            return false;
    return true;
}

// The toolpath manager reopens and recalculates each kind's toolpaths through the table.
const bool s_installed = [] {
    for (const uiOperationKindWindow& entry : kKinds) {
        const wchar_t* form = mcOperationKindOf(entry.kind).formName;
        if (entry.edit)
            mcToolpathManager::RegisterEditor(form, entry.edit);
        if (entry.rebuild)
            mcToolpathManager::RegisterRebuilder(form, entry.rebuild);
    }
    return true;
}();

}  // namespace

const std::array<uiOperationKindWindow, mcOperationKindCount>& uiOperationKindsWindow()
{
    static_assert(InKindOrder(), "each kind's entry stands at the kind's own place");
    return kKinds;
}

void uiResetOperationNameCounters()
{
    for (const uiOperationKindWindow& entry : kKinds)
        if (entry.resetNameCounter)
            entry.resetNameCounter();
}

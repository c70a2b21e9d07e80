/*
 * Gets a tool for a machining form by running the tool database dialog, or a runner installed in
 * its place. uiRunFormToolDialog turns a form's wish into a uiToolChoice, and uiRunToolDialog
 * passes that to the installed runner if there is one. After a cancelled dialog, and for forms
 * that ask directly, uiRereadTool fetches the database's current values of a tool. The choice only
 * points at the caller's tool, which must live until the call returns.
 */
#include "operations/uiToolChooser.h"

#include "platform/CException.h"
#include "tools/mcMachineList.h"
#include "tools/mcTool.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolListModel.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "util/utStringTable.h"

#include <algorithm>
#include <new>

namespace {
// The one runner shared by all callers, made on first use. While it is empty the real dialog runs.
uiToolDialogRunner& InstalledToolRunner()
{
    static uiToolDialogRunner runner;
    return runner;
}

std::unique_ptr<mcTool> RunRealDialog(wxWindow* parent, const uiToolChoice& choice)
{
    mcToolDatabaseDialog dialog(choice.editTool, choice.allowedKinds, choice.editTool ? nullptr : choice.preselect,
                                choice.disallowedText.empty() ? nullptr : choice.disallowedText.c_str(),
                                choice.geometryEditable, choice.stepdownShown);
    dialog.SetPreferredKind(choice.preferredKind);
    // Counted before the dialog opens, so that a different count after a cancel shows that
    // something was saved meanwhile. If the count is unchanged, a cancel answers null without
    // reading the database.
    const unsigned long saves = mcToolListModel::SavedCount();
    if (dialog.DoModal(parent) != 1) {
        // Cancel after Apply: what was applied stands, the form's tool with it.
        if (!choice.editTool && choice.preselect && mcToolListModel::SavedCount() != saves)
            return uiRereadTool(*choice.preselect, choice.allowedKinds);
        return nullptr;
    }
    return dialog.GetSelectedTool();
}
}  // namespace

std::unique_ptr<mcTool> uiRunToolDialog(wxWindow* parent, const uiToolChoice& choice)
{
    if (InstalledToolRunner())
        return InstalledToolRunner()(parent, choice);
    return RunRealDialog(parent, choice);
}

std::unique_ptr<mcTool> uiRunFormToolDialog(wxWindow* parent, const mcTool* current, std::vector<int> allowedKinds,
                                            bool edit, int preferredKind)
{
    constexpr unsigned IdsToolNotAllowed = 260;
    uiToolChoice choice;
    choice.allowedKinds = std::move(allowedKinds);
    choice.disallowedText = utGetString(IdsToolNotAllowed);
    choice.stepdownShown = true;
    // Choosing from the database leaves the geometry editable; editing the form's own tool locks
    // it.
    choice.geometryEditable = !edit;
    choice.preferredKind = preferredKind;
    if (edit)
        choice.editTool = current;
    else
        choice.preselect = current;
    return uiRunToolDialog(parent, choice);
}

// Compares the tools by the bytes they would be stored as, so a difference in any stored value
// counts. An entry whose kind is no longer accepted is refused first: with kinds 1 and 2, an entry
// now of kind 3 answers null even though it changed.
std::unique_ptr<mcTool> uiRereadTool(const mcTool& tool, const std::vector<int>& kinds)
{
    std::unique_ptr<mcTool> held = mcToolListModel::DatabaseCopyOf(tool, GetMachineList().GetToolDatabasePath());
    if (!held || std::find(kinds.begin(), kinds.end(), held->GetKind()) == kinds.end())
        return nullptr;
    try {
        if (mcToolDatabaseFile::StoreBytes({held.get()}) == mcToolDatabaseFile::StoreBytes({&tool}))
            return nullptr;
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    } catch (const std::bad_alloc&) {
    }  // a tool that cannot be stored is taken as changed
    return held;
}

// Replacing the tool deletes the old one, so pointers taken from the slot before the call must not
// be used after it answers true. On false the slot is untouched.
bool uiRereadTool(std::unique_ptr<mcTool>& slot, const std::vector<int>& kinds)
{
    std::unique_ptr<mcTool> held = slot ? uiRereadTool(*slot, kinds) : nullptr;
    if (!held)
        return false;
    slot = std::move(held);
    return true;
}

uiToolDialogRunner uiSetToolDialogRunner(uiToolDialogRunner runner)
{
    // The old runner is moved out before the new one goes in, so a caller can put it back later.
    uiToolDialogRunner previous = std::move(InstalledToolRunner());
    InstalledToolRunner() = std::move(runner);
    return previous;
}

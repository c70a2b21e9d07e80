#include "operations/uiToolChooser.h"

#include "tools/mcTool.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "util/utStringTable.h"

namespace {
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
    if (dialog.DoModal(parent) != 1)
        return nullptr;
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
                                            bool edit)
{
    constexpr unsigned IdsToolNotAllowed = 260;
    uiToolChoice choice;
    choice.allowedKinds = std::move(allowedKinds);
    choice.disallowedText = utGetString(IdsToolNotAllowed);
    choice.stepdownShown = true;
    choice.geometryEditable = !edit;
    if (edit)
        choice.editTool = current;
    else
        choice.preselect = current;
    return uiRunToolDialog(parent, choice);
}

uiToolDialogRunner uiSetToolDialogRunner(uiToolDialogRunner runner)
{
    uiToolDialogRunner previous = std::move(InstalledToolRunner());
    InstalledToolRunner() = std::move(runner);
    return previous;
}

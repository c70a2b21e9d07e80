// The window of the toolpath save form in the toolpath toolbox, from layout 207: the output choice,
// the list of the toolpaths that will be written or, in an HTML text, why nothing can be saved,
// and the saver's post list, device and Save controls.
#pragma once
#include <functional>
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "operations/ToolpathSaveForm.h"
#include "post/mcToolpathSaver.h"

class uiMachiningShell;
class mcSaverDialogs;

class ToolpathSaveFormWindow : public uiDrawingPanelDialog, public mcToolpathSaverView {
public:
    // The presenter is built by the caller (it holds the services); the window takes it over.
    explicit ToolpathSaveFormWindow(std::unique_ptr<ToolpathSaveForm> form);
    ~ToolpathSaveFormWindow() override;

    ToolpathSaveForm& GetForm() { return *m_form; }
    // The dialogs the form's saver opens live as long as the window.
    void KeepDialogs(std::unique_ptr<mcSaverDialogs> dialogs) { m_dialogs = std::move(dialogs); }

    bool OnInitDialog() override;
    bool UpdateControls() override { return m_form->UpdateControls(); }
    void OnTaskPanelGroupSet() override;
    void ControlsChanged() override;

private:
    std::unique_ptr<ToolpathSaveForm> m_form;
    std::unique_ptr<mcSaverDialogs> m_dialogs;
};

// The dialogs of a saver form in the main frame: the machine file is asked for through the frame's
// file chooser, the printer through the desktop's.
std::unique_ptr<mcSaverDialogs> MakeFrameSaverDialogs(uiMachiningShell& shell);

// Command 32902: the save form for doc, the open job, in the frame's toolpath toolbox. False
// (after a beep) without a job, or when it could not be shown.
bool OpenToolpathSaveForm(uiMachiningShell& shell, BramlexCadDoc* doc);

// The main frame's side of the forms: the drawing forms and the job setup form open in the
// drawing toolbox, the job setup form of a new job in the start-up toolbox, and they close out
// of them again.
#pragma once
#include "forms/uiFormShell.h"

class BramlexAppToolbox;
class MainFrame;
struct uiFormWindow;

class MainFrameFormShell : public uiFormShell {
public:
    explicit MainFrameFormShell(MainFrame& frame) : m_frame(frame) {}

    void OpenForm(int commandId) override;
    // A new job: its setup form below "Start a job" in the start-up toolbox.
    void ShowNewJobSetupForm();
    // A job opened or imported without material: its setup form in the drawing toolbox.
    void ShowOpenedFileSetupForm(bool imported);
    // The job closed: the forms of the drawing and the start-up toolbox go with it.
    void CloseJobForms();
    void CloseFormAndFocusView(bool fullHeight) override;
    void RemoveSheetForm(bool startup) override;
    void SwitchPanes(bool startup) override;
    void CreateToolBars() override;
    void PostCommand(int id) override;
    void UpdateSelectionStatus() override;
    void FocusView() override;

private:
    // Shows the form in the toolbox; false (the form deleted) when it could not be shown.
    bool Show(BramlexAppToolbox* toolbox, const uiFormWindow& form, bool clearGroups);

    MainFrame& m_frame;
};

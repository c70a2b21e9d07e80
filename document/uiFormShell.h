// What the drawing and job setup forms ask of the desktop shell: opening in and closing out of
// their toolbox, switching the main frame's layout, posting commands and the status bar. The shell installs its implementation with uiSetFormShell; without one every request
// does nothing, so the forms run headless in tests. A form asks to be removed from inside its own
// handlers: the shell hides it at once and destroys it once the event is over.
#pragma once
#include <string>

class BramlexCadDoc;
class utTaskPanelDlg;

class uiFormShell {
public:
    virtual ~uiFormShell() = default;
    // Creates the form a command opens on the job and shows it in its toolbox: the rectangle
    // (32827) and the ellipse (32829) form, and the job setup form (32937). uiCreateFormWindow
    // makes the form.
    virtual void OpenForm(int /*commandId*/, BramlexCadDoc* /*job*/) {}
    // Removes the drawing toolbox's form and focuses the view; a full-height form's close also
    // rebuilds the drawing toolbox's icon groups.
    virtual void CloseFormAndFocusView(bool /*fullHeight*/) {}
    // Removes the form from the toolbox that shows it (not while the program works), shows that
    // toolbox's groups again, makes the select tool active without handles and focuses the view.
    virtual void CloseForm(utTaskPanelDlg* /*form*/) {}
    // Removes the job setup form from the start-up toolbox (startup) or the form of the drawing
    // toolbox.
    virtual void RemoveSheetForm(bool /*startup*/) {}
    // True: the start-up layout; false: the working layout.
    virtual void SwitchPanes(bool /*startup*/) {}
    // Rebuilds the drawing toolbox's icon groups.
    virtual void CreateToolBars() {}
    // Posts a command to the main window.
    virtual void PostCommand(int /*id*/) {}
    virtual void UpdateSelectionStatus() {}
    // Shows a text in the status bar's message field (empty clears it).
    virtual void ShowStatusText(const std::wstring& /*text*/) {}
    // Gives the keyboard focus to the 2D view.
    virtual void FocusView() {}
    // The start-up task panel paints a plain background (on) or its gradient.
    virtual void SetStartupPlainBackground(bool /*on*/) {}
};

// Null puts back the shell that does nothing.
void uiSetFormShell(uiFormShell* shell);
uiFormShell& uiGetFormShell();

// The job setup forms that exist: each counts itself in when it is made and out when it goes.
int& uiOpenJobSetupForms();

// Says in the status bar why a form's Apply or OK is greyed (a value it cannot take); an empty
// problem clears what an earlier one said and leaves other messages alone. A problem already
// shown is said again only when asked (a press of the greyed action).
void uiShowFormProblem(const std::wstring& problem, bool again = false);

// The windows of the forms, made for the shell that hosts them: which window a command opens and
// the ids its toolbox shows it with.
#pragma once

class utTaskPanelDlg;
class wxWindow;

struct uiFormWindow {
    utTaskPanelDlg* window = nullptr;  // null: nothing to show
    int templateId = 0;
    unsigned captionId = 0;
    int iconId = 0;
    // The toolbox's icon groups are cleared before the form is shown.
    bool fullHeight = false;
    // Shown in the start-up toolbox rather than the drawing toolbox.
    bool startupToolbox = false;
};

// The window of the form the command opens (32827 rectangle, 32829 ellipse, 32937 job setup),
// created in parent. Nothing for other commands, for the job setup while the program works or a
// job setup form exists, or when the language bundle has no layout for it.
uiFormWindow uiCreateFormWindow(int commandId, wxWindow* parent);
// The job setup form of a new job, for the start-up toolbox.
uiFormWindow uiCreateNewJobSetupWindow(wxWindow* parent);
// The job setup form after a file was opened (imported: true) into a job without material.
uiFormWindow uiCreateOpenedFileSetupWindow(wxWindow* parent, bool imported);

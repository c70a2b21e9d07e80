// The forms made for the shell that hosts them: which form a command opens and the ids its toolbox
// shows it with. The forms come without their window: the toolbox creates it from the form's layout
// (utTaskPanelDlg::CreateFromTemplate) when it shows the form.
#pragma once

class BramlexCadDoc;
class utTaskPanelDlg;

struct uiFormWindow {
    utTaskPanelDlg* window = nullptr;  // null: nothing to show; else the caller's until shown
    int templateId = 0;
    unsigned captionId = 0;
    int iconId = 0;
    // The toolbox's icon groups are cleared before the form is shown.
    bool fullHeight = false;
    // Shown in the start-up toolbox rather than the drawing toolbox.
    bool startupToolbox = false;
    // A full-height form of the active toolbox: the toolbox's groups are collapsed rather than
    // cleared, and shown again when the form closes.
    bool collapseGroups = false;
};

// The form the command opens on the job (32827 rectangle, 32829 ellipse, 32787 circle, 32830 arc,
// 32848 polyline, 32925 move, 32926 size, 32927 rotate, 32928 mirror, 33127 measure, 32994 join,
// 33055 text in a box, 32831 text, 32937 job setup, 33265 envelope distortion). Nothing for other
// commands, for a drawing form without a job, and for the job setup while the program works or a
// job setup form exists.
uiFormWindow uiCreateFormWindow(int commandId, BramlexCadDoc* job);
// The job setup form of a new job, for the start-up toolbox.
uiFormWindow uiCreateNewJobSetupWindow(BramlexCadDoc& job);
// The job setup form after a file was opened (imported: true) into a job without material.
uiFormWindow uiCreateOpenedFileSetupWindow(BramlexCadDoc& job, bool imported);

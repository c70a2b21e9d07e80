// What the drawing's tools ask of the desktop shell: posted commands, the selection's and the
// cursor's status texts, the drawing form and whether the job setup is open. The document's shell
// is one (BramlexDocShell); BramlexCadDoc::SetShell installs it here as well. Without one every
// request does nothing and the questions answer no.
#pragma once

class vcDrawingShell {
public:
    virtual ~vcDrawingShell() = default;
    // Posts a command to the main window (32917 3D view, 32918 2D view to the front, 32922 title,
    // 33047 zoom to extents, 57602 close the file).
    virtual void PostCommand(int /*id*/) {}
    virtual void UpdateSelectionStatus() {}
    virtual void SetCursorPositionText(bool /*show*/, double /*x*/, double /*y*/, double /*z*/, bool /*withZ*/) {}
    // The drawing toolbox shows a form.
    virtual bool HasDrawingForm() { return false; }
    virtual void CloseFormAndFocusView() {}
    virtual bool IsJobSetupOpen() { return false; }

    // The shell the drawing asks (not owned; null puts back the one that does nothing).
    static void Install(vcDrawingShell* shell);
    static vcDrawingShell& Get();
};

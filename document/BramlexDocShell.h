// What the document asks of the desktop shell: the job setup form, the toolboxes, the windows'
// layout, progress and the job's reset, besides what the drawing asks of it (vcDrawingShell:
// posted commands, status texts). The shell installs its implementation with
// BramlexCadDoc::SetShell; without one every request does nothing and questions answer yes.
#pragma once
#include <memory>
#include <string>

#include "drawing/vcDrawingShell.h"
#include "util/utProgressBar.h"

class BramlexCadDoc;
struct bwmState;

class BramlexDocShell : public vcDrawingShell {
public:
    ~BramlexDocShell() override = default;
    // The job setup form for the new job, shown in the start-up toolbox with the start-up panel.
    virtual void ShowNewJobSetupForm(BramlexCadDoc& /*job*/) {}
    virtual void CloseTaskPanelForm() {}
    virtual void CloseFormAndSwitchPanes(bool /*flag*/) {}
    virtual void CloseFormAndRefresh(bool /*flag*/) {}
    // Closing the drawing toolbox's form also rebuilds the command bars.
    virtual void CloseDrawingForm() {}
    virtual void RemoveToolpathForm() {}
    // Before a toolpath opens in its form from the drawing: the toolpath pane comes forward.
    virtual void PrepareToolpathPane() {}
    // The window of the state's name ("ToolpathManagementDialog", "MainWindow", "2dView",
    // "3dView") as it is now: visible, maximised and its rectangle on the screen. False, the state
    // left as it was, when there is no such window.
    virtual bool GetWindowState(bwmState& /*state*/) { return false; }
    // Puts the window back as the state recorded it: the toolpath management window is moved there
    // (or opened there when it does not exist); a view that was in front comes to the front.
    virtual void PlaceWindow(const bwmState& /*state*/) {}
    // The program's record of the job's windows (its window layout) and the options that say
    // whether it keeps the floating panels and the views; without a shell nothing is kept.
    virtual bool KeepsDialogLayout() { return false; }
    virtual bool KeepsViewLayout() { return false; }
    // The recorded state of that name (any case), null when there is none.
    virtual const bwmState* FindLayoutState(const std::wstring& /*name*/) { return nullptr; }
    // Records the state under its name, replacing the one of that name.
    virtual void SetLayoutState(const bwmState& /*state*/) {}
    virtual bool HasSimulationModel() { return true; }
    virtual void SimulateActiveDoc() {}
    virtual void Redraw3dViews() {}
    // The 3D view, shown when there is none yet.
    virtual void Show3dView() {}
    // A progress bar in the status bar for the life of the object; none without a status bar.
    virtual std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& /*text*/) { return nullptr; }
    // The same with a Cancel button, for work that stops when its bar answers false and then
    // leaves the job as it was.
    virtual std::unique_ptr<utProgressBar> CreateCancellableProgressBar(const std::wstring& text)
    {
        return CreateProgressBar(text);
    }
    // Asks whether to save a modified job (close: close it after the question); false when the
    // user cancelled or the save failed.
    virtual bool QuerySaveActiveDoc(bool /*close*/) { return true; }
    // The job closed: toolpaths deleted, block reset, forms closed, start-up layout.
    virtual void ResetJobState() {}
    // Whether the open job's toolpaths go when it closes: the document then takes them out
    // first, to free them a piece at a time with the rest of the job.
    virtual bool ToolpathsGoWithTheJob() { return false; }
    virtual void DragAcceptFiles(bool /*on*/) {}
    // The wait cursor on or off (calls nest).
    virtual void SetWaitCursor(bool /*on*/) {}
    // Lets the window repaint now (paint events only; clicks and keys stay queued).
    virtual void RepaintNow() {}
    // The job setup form for the opened or imported job without material, with its caption.
    virtual void ShowJobSetupForm(BramlexCadDoc& /*job*/, bool /*imported*/, unsigned /*captionId*/) {}
    // The save-file dialog: proposed name, filter ("text|pattern|..."), default extension. False
    // when cancelled; chosen ends in the default extension when the user gave none.
    virtual bool AskSaveFileName(const std::wstring& /*proposed*/, const std::wstring& /*filter*/,
                                 const std::wstring& /*extension*/, std::wstring& /*chosen*/)
    {
        return false;
    }
    // The open-file dialog for an existing file: filter ("text|pattern|..."), default extension.
    // False when cancelled.
    virtual bool AskOpenFileName(const std::wstring& /*filter*/, const std::wstring& /*extension*/,
                                 std::wstring& /*chosen*/)
    {
        return false;
    }
};

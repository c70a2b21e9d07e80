// The desktop side of what the drawing document asks of the shell: the main frame's toolboxes,
// layouts, status texts and posted commands, the save question of the one-job rule, and the job
// reset when the document goes; and what the forms ask of it: opening a form in its toolbox,
// closing it, the layouts. The main frame installs it while it exists.
#pragma once
#include "document/BramlexDocShell.h"
#include "document/uiFormShell.h"

struct uiFormWindow;

class MainFrame;

class BramlexAppDocShell : public BramlexDocShell, public uiFormShell {
public:
    explicit BramlexAppDocShell(MainFrame& frame) : m_frame(frame) {}

    void PostCommand(int id) override;
    void UpdateSelectionStatus() override;
    void SetCursorPositionText(bool show, double x, double y, double z, bool withZ) override;
    void CloseTaskPanelForm() override;
    void CloseFormAndSwitchPanes(bool startup) override;
    void CloseFormAndRefresh(bool hideToolpathPane) override;
    bool HasDrawingForm() override;
    void CloseDrawingForm() override;
    void CloseFormAndFocusView() override;
    void RemoveToolpathForm() override;
    void PrepareToolpathPane() override;
    bool QuerySaveActiveDoc(bool close) override;
    // The job may not be edited while its setup form is shown.
    bool IsJobSetupOpen() override;
    bool GetWindowState(bwmState& state) override;
    void PlaceWindow(const bwmState& state) override;
    bool KeepsDialogLayout() override;
    bool KeepsViewLayout() override;
    const bwmState* FindLayoutState(const std::wstring& name) override;
    void SetLayoutState(const bwmState& state) override;
    void ResetJobState() override;
    bool ToolpathsGoWithTheJob() override { return true; }
    void Redraw3dViews() override;
    void Show3dView() override;
    bool HasSimulationModel() override;
    void SimulateActiveDoc() override;
    std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& text) override;
    std::unique_ptr<utProgressBar> CreateCancellableProgressBar(const std::wstring& text) override;
    void DragAcceptFiles(bool on) override;
    void SetWaitCursor(bool on) override;
    void RepaintNow() override;
    void ShowNewJobSetupForm(BramlexCadDoc& job) override;
    void ShowJobSetupForm(BramlexCadDoc& job, bool imported, unsigned captionId) override;
    bool AskSaveFileName(const std::wstring& proposed, const std::wstring& filter, const std::wstring& extension,
                         std::wstring& chosen) override;
    bool AskOpenFileName(const std::wstring& filter, const std::wstring& extension, std::wstring& chosen) override;

    // uiFormShell
    void OpenForm(int commandId, BramlexCadDoc* job) override;
    void CloseFormAndFocusView(bool fullHeight) override;
    void CloseForm(utTaskPanelDlg* form) override;
    void RemoveSheetForm(bool startup) override;
    void SwitchPanes(bool startup) override;
    void CreateToolBars() override;
    void FocusView() override;
    void SetStartupPlainBackground(bool on) override;
    void ShowStatusText(const std::wstring& text) override;

    // Shows a form window made for a toolbox; false (and the window destroyed) when it could not
    // be shown.
    bool ShowFormWindow(const uiFormWindow& form, unsigned captionId);

private:
    MainFrame& m_frame;
};

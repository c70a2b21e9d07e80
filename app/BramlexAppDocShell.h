// The desktop side of what the drawing document asks of the shell: the main frame's toolboxes,
// layouts, status texts and posted commands, the save question of the one-job rule, and the job
// reset when the document goes. The main frame installs it while it exists.
#pragma once
#include "document/BramlexDocShell.h"

class MainFrame;

class BramlexAppDocShell : public BramlexDocShell {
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
    bool QuerySaveActiveDoc(bool close) override;
    void ResetJobState() override;
    void DragAcceptFiles(bool on) override;

private:
    MainFrame& m_frame;
};

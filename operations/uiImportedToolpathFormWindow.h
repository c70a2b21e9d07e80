// The window of the imported toolpath form in the toolpath toolbox, from layout 345: it moves
// values between its controls and the form (uiImportedToolpathForm) and passes the buttons on.
#pragma once
#include <memory>

#include "operations/uiImportedToolpathForm.h"
#include "operations/uiMachiningFormWindow.h"

class mcToolpath;

class uiImportedToolpathFormWindow : public uiMachiningFormWindow {
public:
    explicit uiImportedToolpathFormWindow(std::unique_ptr<uiImportedToolpathForm> form);
    ~uiImportedToolpathFormWindow() override;

    uiImportedToolpathForm& GetForm() { return *m_form; }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    const mcTool* GetTool(double& cutDepth) override;

    void ReadControls();
    void ShowValues();

private:
    std::unique_ptr<uiImportedToolpathForm> m_form;
    bool m_showing = false;
};

// Opens the imported toolpath form on toolpath, one of doc's, in the main frame's toolpath toolbox; false when
// the toolpath cannot be edited so or the form could not be shown.
bool OpenImportedToolpathForm(BramlexCadDoc& doc, mcToolpath& toolpath);

// The window of the drilling form in the toolpath toolbox, from layout 630: it moves values between
// its controls and the form (uiDrillForm) and passes the buttons on.
#pragma once
#include <functional>
#include <memory>

#include "operations/uiDrillForm.h"
#include "operations/uiMachiningTemplateDialog.h"

class MainFrame;
class mcToolpath;

class uiDrillFormWindow : public uiMachiningTemplateDialog {
public:
    uiDrillFormWindow();
    ~uiDrillFormWindow() override;

    uiDrillForm& GetForm() { return *m_form; }
    // What Close does (the main frame's CloseForm).
    void SetCloser(std::function<void(uiDrillFormWindow*)> closer) { m_closer = std::move(closer); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    const mcTool* GetTool(double& cutDepth) override;
    wxString GetToolTipText(int controlId) override;

    // Opens the form on a toolpath of its own (before the window is made).
    bool LoadToolpath(mcToolpath* toolpath);

    // Controls to form and back.
    void ReadControls();
    void ShowValues();

    void OnCalculate();
    void OnClose();

private:
    void SetText(int id, const wxString& text);

    std::unique_ptr<uiDrillForm> m_form;
    std::function<void(uiDrillFormWindow*)> m_closer;
};

// Opens the drilling form in the frame's toolpath toolbox, on toolpath when one is given. False
// when it could not be shown.
bool OpenDrillForm(MainFrame& frame, mcToolpath* toolpath);

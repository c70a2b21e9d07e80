// The window of the job position form in the toolpath toolbox, from layout 205: the controls of
// the position form's presenter, whose changes of Z zero and thickness reach the job material at
// once.
#pragma once
#include <functional>
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "operations/ToolpathPosForm.h"

class ToolpathPosFormWindow : public uiDrawingPanelDialog {
public:
    static constexpr int TemplateId = 205;
    static constexpr unsigned CaptionId = 123;
    static constexpr int IconId = 205;

    // The form works for doc, the open job.
    explicit ToolpathPosFormWindow(BramlexCadDoc& doc);
    ~ToolpathPosFormWindow() override;

    ToolpathPosForm& GetForm() { return *m_form; }
    // What closing does (the main frame's CloseForm); after OK the pending command is posted by
    // the closer's owner (see OpenToolpathPosForm).
    void SetCloser(std::function<void(ToolpathPosFormWindow*, int pendingCommand)> closer)
    {
        m_closer = std::move(closer);
    }

    bool OnInitDialog() override;
    // OK enabled while every shown number field takes its text; the reason in the status bar.
    bool UpdateControls() override;
    void OnOK() override;
    void OnCancel() override;

    // Controls to form and back.
    void ReadControls();
    void ShowValues();

private:
    void OnZZeroClicked();
    void OnThicknessTyped();
    void OnThicknessLeft();

    std::unique_ptr<ToolpathPosForm> m_form;
    std::function<void(ToolpathPosFormWindow*, int)> m_closer;
    bool m_guard = false;
    bool m_ready = false;
};

class uiMachiningShell;

// Opens the form for doc in the frame's toolpath toolbox; OK posts pendingCommand (0: none) to the
// frame. False when it could not be shown.
bool OpenToolpathPosForm(uiMachiningShell& shell, BramlexCadDoc& doc, int pendingCommand);
// What every toolpath command does first: while doc has no material thickness it opens the
// position form with the command as the pending one and answers true (the command then stops).
bool OpenToolpathPosFormIfNoMaterial(uiMachiningShell& shell, BramlexCadDoc& doc, int command);

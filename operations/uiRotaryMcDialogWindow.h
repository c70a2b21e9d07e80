// The window of the rotary output dialog, from layout 494: the diameter with the angle the
// material covers on it, and where Z zero lies. uiShowRotaryMcDialogWindow shows it modally.
#pragma once
#include <functional>

#include "forms/uiDrawingPanelDialog.h"
#include "operations/uiRotaryMcDialog.h"

class uiRotaryMcDialogWindow : public uiDrawingPanelDialog {
public:
    explicit uiRotaryMcDialogWindow(uiRotaryMcDialog& dialog) : m_dialog(dialog) {}

    // What OK (1) and Cancel (2) do with the button's id (the modal shell ends with it).
    void SetEnd(std::function<void(int)> end) { m_end = std::move(end); }

    bool OnInitDialog() override;
    // The typed diameter to the dialog, then OK and the angle text follow it.
    void OnDiameterChanged();
    void OnOK() override;
    void OnCancel() override;

private:
    void ShowUpdate();

    uiRotaryMcDialog& m_dialog;
    std::function<void(int)> m_end;
    bool m_ready = false;
};

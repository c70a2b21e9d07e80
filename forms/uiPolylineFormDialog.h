// The window of the polyline form: layout 457 of the language bundle, wired to a uiPolylineForm
// that holds the values and does the work.
#pragma once
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "forms/uiPolylineForm.h"

class uiPolylineFormDialog : public uiDrawingPanelDialog {
public:
    explicit uiPolylineFormDialog(BramlexCadDoc& job);
    ~uiPolylineFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    uiPolylineForm& GetForm() { return *m_form; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(uiPolylineFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetModeNumberProblem(); }

    private:
        uiPolylineFormDialog& m_dialog;
    };

    void ReadControls();
    // Why a field of the pair the entry mode reads refuses its text.
    std::wstring GetModeNumberProblem();
    void ShowValues();
    // Writes the value unless the field already holds it, so typing is not disturbed.
    void ShowIfChanged(int id, double value);
    void Empty(int id);

    std::unique_ptr<uiPolylineForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
    bool m_guard = false;
};

// The window of the arc form: layout 894 of the language bundle, wired to a uiArcForm that holds
// the values and does the work.
#pragma once
#include <memory>

#include "forms/uiArcForm.h"
#include "forms/uiDrawingPanelDialog.h"

class uiArcFormDialog : public uiDrawingPanelDialog {
public:
    explicit uiArcFormDialog(BramlexCadDoc& job);
    ~uiArcFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    uiArcForm& GetForm() { return *m_form; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(uiArcFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }

    private:
        uiArcFormDialog& m_dialog;
    };

    void ReadControls();
    void ShowValues();
    // Whether the edit has the keyboard focus: its handler acts only then, so values the form
    // writes into other fields do not feed back.
    bool HasFocus(int id) const;
    void SetField(int id, double value);

    std::unique_ptr<uiArcForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
};

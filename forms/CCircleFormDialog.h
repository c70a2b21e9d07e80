// The window of the circle form: layout 236 of the language bundle, wired to a CCircleForm that
// holds the values and does the work.
#pragma once
#include <memory>

#include "forms/CCircleForm.h"
#include "forms/uiDrawingPanelDialog.h"

class CCircleFormDialog : public uiDrawingPanelDialog {
public:
    explicit CCircleFormDialog(BramlexCadDoc& job);
    ~CCircleFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    CCircleForm& GetForm() { return *m_form; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(CCircleFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }

    private:
        CCircleFormDialog& m_dialog;
    };

    void ReadControls();
    void ShowValues();
    void ShowSizeLabel();

    std::unique_ptr<CCircleForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
    wxString m_radiusCaption, m_diameterCaption;
};

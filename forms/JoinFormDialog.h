// The window of the join form: layout 249 of the language bundle, wired to a JoinForm that holds
// the values and does the work.
#pragma once
#include <memory>

#include "forms/JoinForm.h"
#include "forms/uiDrawingPanelDialog.h"

class JoinFormDialog : public uiDrawingPanelDialog {
public:
    explicit JoinFormDialog(BramlexCadDoc& job);
    ~JoinFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    JoinForm& GetForm() { return *m_form; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(JoinFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }

    private:
        JoinFormDialog& m_dialog;
    };

    void ReadControls();
    void ShowValues();

    std::unique_ptr<JoinForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
};

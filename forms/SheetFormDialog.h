// The window of the job setup form: layout 208 of the language bundle with the form's timer (id
// 1234321), wired to a SheetForm that holds the values and does the work.
#pragma once
#include <wx/timer.h>

#include <memory>

#include "forms/SheetForm.h"
#include "forms/uiDrawingPanelDialog.h"

class SheetFormDialog : public uiDrawingPanelDialog {
public:
    SheetFormDialog(BramlexCadDoc* job, mcMaterialBlock* block, const SheetForm::Options& options);
    ~SheetFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;
    SheetForm& GetForm() { return *m_form; }

private:
    class Adapter : public SheetFormView {
    public:
        explicit Adapter(SheetFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetSizesProblem(); }
        void StartTimer(int milliseconds) override { m_dialog.m_timer.StartOnce(milliseconds); }
        void StopTimer() override { m_dialog.m_timer.Stop(); }
        void FocusWidth() override;

    private:
        SheetFormDialog& m_dialog;
    };

    void ReadControls();
    // Why a size or datum offset field refuses its text (the rotary diameter is never read).
    std::wstring GetSizesProblem();
    void ShowValues();
    void BindControls();

    std::unique_ptr<SheetForm> m_form;
    Adapter m_adapter{*this};
    wxTimer m_timer;
    bool m_ready = false;
};

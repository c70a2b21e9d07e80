// The window of the measure form: layout 348 of the language bundle, showing what its
// uiMeasureForm reads out of the measure tool.
#pragma once
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "forms/uiMeasureForm.h"

class uiMeasureFormDialog : public uiDrawingPanelDialog {
public:
    explicit uiMeasureFormDialog(BramlexCadDoc& job);
    ~uiMeasureFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    uiMeasureForm& GetForm() { return *m_form; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(uiMeasureFormDialog& dialog) : m_dialog(dialog) {}
        void UpdateControls() override { m_dialog.UpdateControls(); }
        void ShowValues() override { m_dialog.UpdateControls(); }

    private:
        uiMeasureFormDialog& m_dialog;
    };

    std::unique_ptr<uiMeasureForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
};

// The window of the rotate form: layout 232 of the language bundle, wired to a RotateForm.
#pragma once
#include <memory>

#include "forms/RotateForm.h"
#include "forms/uiTransformFormDialog.h"

class RotateFormDialog : public uiTransformFormDialog {
public:
    explicit RotateFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<RotateForm>(job)) {}
    ~RotateFormDialog() override { m_form->SetView(nullptr); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    RotateForm& GetForm() { return *m_form; }
    uiTransformForm& GetPresenter() override { return *m_form; }

private:
    void ReadControls() override;
    void ShowValues() override;

    std::unique_ptr<RotateForm> m_form;
};

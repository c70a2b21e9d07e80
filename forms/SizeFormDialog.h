// The window of the size form: layout 229 of the language bundle, wired to a SizeForm.
#pragma once
#include <memory>

#include "forms/SizeForm.h"
#include "forms/uiTransformFormDialog.h"

class SizeFormDialog : public uiTransformFormDialog {
public:
    explicit SizeFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<SizeForm>(job)) {}
    ~SizeFormDialog() override { m_form->SetSizeView(nullptr); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    SizeForm& GetForm() { return *m_form; }
    uiTransformForm& GetPresenter() override { return *m_form; }

private:
    void ReadControls() override;
    void ShowValues() override;
    void ShowLinkedSize(bool width, double value) override;

    std::unique_ptr<SizeForm> m_form;
};

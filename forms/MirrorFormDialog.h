// The window of the mirror form: layout 233 of the language bundle, wired to a MirrorForm.
#pragma once
#include <memory>

#include "forms/MirrorForm.h"
#include "forms/uiTransformFormDialog.h"

class MirrorFormDialog : public uiTransformFormDialog {
public:
    explicit MirrorFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<MirrorForm>(job)) {}
    ~MirrorFormDialog() override { m_form->SetView(nullptr); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    MirrorForm& GetForm() { return *m_form; }
    uiTransformForm& GetPresenter() override { return *m_form; }

private:
    void ReadControls() override;
    void ShowValues() override;

    std::unique_ptr<MirrorForm> m_form;
};

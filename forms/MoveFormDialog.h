// The window of the move form: layout 230 of the language bundle, wired to a MoveForm.
#pragma once
#include <memory>

#include "forms/MoveForm.h"
#include "forms/uiTransformFormDialog.h"

class MoveFormDialog : public uiTransformFormDialog {
public:
    explicit MoveFormDialog(BramlexCadDoc& job) : m_form(std::make_unique<MoveForm>(job)) {}
    ~MoveFormDialog() override { m_form->SetView(nullptr); }

    bool OnInitDialog() override;
    bool UpdateControls() override;
    MoveForm& GetForm() { return *m_form; }
    uiTransformForm& GetPresenter() override { return *m_form; }

private:
    void ReadControls() override;
    void ShowValues() override;

    std::unique_ptr<MoveForm> m_form;
};

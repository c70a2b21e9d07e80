// The window of the envelope distortion form: layout 623 of the language bundle, wired to a
// uiDistortComponentPresenter that holds its behaviour.
#pragma once
#include <memory>

#include "forms/uiDistortComponentPresenter.h"
#include "forms/uiDrawingPanelDialog.h"

class uiDistortComponentDialog : public uiDrawingPanelDialog {
public:
    explicit uiDistortComponentDialog(BramlexCadDoc& job);
    ~uiDistortComponentDialog() override;

    // The base's set-up, the styled group box 1997, the handlers; then the presenter starts in
    // transform mode with the box envelope checked.
    bool OnInitDialog() override;
    bool UpdateControls() override;
    uiDistortComponentPresenter& GetPresenter() { return *m_presenter; }

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(uiDistortComponentDialog& dialog) : m_dialog(dialog) {}
        void UpdateControls() override { m_dialog.UpdateControls(); }

    private:
        uiDistortComponentDialog& m_dialog;
    };

    std::unique_ptr<uiDistortComponentPresenter> m_presenter;
    Adapter m_adapter{*this};
    bool m_ready = false;
};

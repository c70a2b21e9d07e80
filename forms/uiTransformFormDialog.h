// The window side the move, size, rotate and mirror forms share: the view adapter their
// presenters talk to, the five anchor radio buttons (1090 to 1094) and number fields that can be
// shown empty.
#pragma once
#include <functional>

#include "forms/SizeForm.h"
#include "forms/uiDrawingPanelDialog.h"

class uiTransformFormDialog : public uiDrawingPanelDialog {
public:
    static constexpr int FirstAnchor = 1090;
    static constexpr int UnitLabels[2] = {1069, 1070};

    uiTransformFormDialog() { SetFullHeight(true); }
    // The form's presenter after the window has gone: the controls are no longer read or shown.
    virtual uiTransformForm& GetPresenter() = 0;

protected:
    class Adapter : public SizeFormView {
    public:
        explicit Adapter(uiTransformFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override
        {
            if (m_dialog.m_ready)
                m_dialog.ReadControls();
        }
        void ShowValues() override
        {
            if (m_dialog.m_ready)
                m_dialog.ShowValues();
        }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }
        void ShowLinkedSize(bool width, double value) override
        {
            if (m_dialog.m_ready)
                m_dialog.ShowLinkedSize(width, value);
        }

    private:
        uiTransformFormDialog& m_dialog;
    };

    virtual void ReadControls() = 0;
    virtual void ShowValues() = 0;
    virtual void ShowLinkedSize(bool /*width*/, double /*value*/) {}

    // The base's initialisation, the unit labels and the Close button; the presenter then talks
    // to this window.
    bool InitTransformDialog();
    // Marks the window ready once its handlers are bound.
    void SetReady() { m_ready = true; }
    bool IsReady() const { return m_ready; }

    // The anchor chosen, or current when none is.
    int ReadAnchor(int current) const;
    void ShowAnchor(int anchor) { SetRadio(FirstAnchor, uiTransformForm::AnchorCount, anchor); }
    void EnableAnchors(bool enable);
    // A click on an anchor reports its index.
    void BindAnchors(std::function<void(int)> clicked);
    // A number field, or an empty one.
    void ShowField(int id, bool empty, double value);

    Adapter m_adapter{*this};

private:
    bool m_ready = false;
};

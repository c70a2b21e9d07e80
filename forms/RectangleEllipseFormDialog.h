// The window of the rectangle and ellipse form: layout 234 (rectangle) or 425 (ellipse) of the
// language bundle, wired to a RectangleEllipseForm that holds the values and does the work.
#pragma once
#include <memory>

#include "forms/RectangleEllipseForm.h"
#include "forms/uiDrawingPanelDialog.h"

class RectangleEllipseFormDialog : public uiDrawingPanelDialog {
public:
    RectangleEllipseFormDialog(BramlexCadDoc& job, bool rectangle);
    ~RectangleEllipseFormDialog() override;

    // Creates the window from the shape's layout; false when the bundle has none.
    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    RectangleEllipseForm& GetForm() { return *m_form; }
    int GetTemplateId() const;
    unsigned GetCaptionId() const;
    int GetIconId() const;

private:
    class Adapter : public uiFormView {
    public:
        explicit Adapter(RectangleEllipseFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }

    private:
        RectangleEllipseFormDialog& m_dialog;
    };

    void ReadControls();
    void ShowValues();
    void BindControls();
    void OnSizeTyped();

    std::unique_ptr<RectangleEllipseForm> m_form;
    Adapter m_adapter{*this};
    bool m_ready = false;
};

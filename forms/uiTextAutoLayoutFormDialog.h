// The window of the text form: layout 279 (text in a box) or 344 (text at a point) of the language
// bundle, wired to a uiTextAutoLayoutForm that holds the values and does the work.
#pragma once
#include <memory>

#include "forms/uiDrawingPanelDialog.h"
#include "forms/uiTextAutoLayoutForm.h"

class uiFontFaceSource;
class uiFontPreviewCombo;
class wxChoice;

class uiTextAutoLayoutFormDialog : public uiDrawingPanelDialog {
public:
    uiTextAutoLayoutFormDialog(BramlexCadDoc& job, bool autoLayout);
    ~uiTextAutoLayoutFormDialog() override;

    bool Create(wxWindow* parent);
    bool OnInitDialog() override;
    bool UpdateControls() override;

    uiTextAutoLayoutForm& GetForm() { return *m_form; }
    uiFontPreviewCombo* GetFontCombo() const { return m_fonts; }
    // Where the faces of the TrueType list come from (tests); before Create.
    void SetFaceSource(uiFontFaceSource* source) { m_faceSource = source; }
    int GetTemplateId() const;
    unsigned GetCaptionId() const;

private:
    class Adapter : public uiTextFormView {
    public:
        explicit Adapter(uiTextAutoLayoutFormDialog& dialog) : m_dialog(dialog) {}
        void ReadControls() override { m_dialog.ReadControls(); }
        void ShowValues() override { m_dialog.ShowValues(); }
        void UpdateControls() override { m_dialog.UpdateControls(); }
        std::wstring NumberProblem() override { return m_dialog.GetNumberProblem(); }
        void ShowText() override { m_dialog.ShowText(); }
        void ShowFontLists() override { m_dialog.ShowSingleLineList(); }

    private:
        uiTextAutoLayoutFormDialog& m_dialog;
    };

    void ReadControls();
    void ShowValues();
    void ShowText();
    void ShowSingleLineList();
    void EditLargeText();
    int GetChoice(int id) const;
    void SetChoice(int id, int item);

    std::unique_ptr<uiTextAutoLayoutForm> m_form;
    Adapter m_adapter{*this};
    uiFontPreviewCombo* m_fonts = nullptr;
    wxChoice* m_singleLine = nullptr;
    uiFontFaceSource* m_faceSource = nullptr;
    bool m_ready = false;
};

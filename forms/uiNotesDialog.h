// The notes dialog: layout 606 of the language bundle in a resizable dialog. The notes field (1891)
// grows with the dialog, the hint below it (1892) keeps to the bottom and OK (1) to the bottom right
// corner, as the layout's sizers say. Closing it in any other way than OK is a Cancel.
#pragma once
#include <wx/dialog.h>

#include "forms/uiNotesEditor.h"

class utTaskPanelDlg;
class wxTextCtrl;

class uiNotesDialog : public wxDialog {
public:
    static constexpr int TemplateId = 606;
    static constexpr int NotesId = 1891;
    static constexpr int HintId = 1892;
    static constexpr unsigned IdsCaption = 605;

    // Shows the editor's text, placed at its rectangle when that has a size.
    uiNotesDialog(wxWindow* parent, uiNotesEditor& editor);

    wxTextCtrl* GetNotesField() const { return m_notes; }
    // OK: the text and the dialog's rectangle into the editor, then the dialog ends.
    void OnOK();

private:
    uiNotesEditor& m_editor;
    utTaskPanelDlg* m_form = nullptr;
    wxTextCtrl* m_notes = nullptr;
};

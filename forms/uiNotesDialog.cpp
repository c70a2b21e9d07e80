/*
 * Edits the job's notes in a resizable dialog and stores them after an OK. uiEditJobNotes fills a
 * uiNotesEditor from the document, passes it to the current runner and applies it only if the
 * runner returns true. The dialog works directly on that editor by reference, so the editor must
 * outlive it; text and rectangle are written back in OnOK alone.
 */
#include "forms/uiNotesDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "document/BramlexCadDoc.h"
#include "forms/uiModalLayout.h"
#include "util/controls/utWxWindowHandle.h"

namespace {
// Not owned: whoever sets a runner must keep it alive until it is replaced or reset to null.
uiNotesRunner* g_runner = nullptr;

class WindowRunner : public uiNotesRunner {
public:
    bool Run(uiNotesEditor& editor) override
    {
        uiNotesDialog dialog(GetMainWindow(), editor);
        return dialog.ShowModal() == wxID_OK;
    }
};
}  // namespace

uiNotesDialog::uiNotesDialog(wxWindow* parent, uiNotesEditor& editor)
    : wxDialog(parent, wxID_ANY, "Notes", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_editor(editor)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* form = new uiModalLayout(*this, TemplateId);
    if (form->Load()) {
        m_form = form;
        m_notes = dynamic_cast<wxTextCtrl*>(m_form->FindWindow(NotesId));
        sizer->Add(m_form, 1, wxEXPAND);
    } else {
        // A form that failed to load never reached the sizer, so it is deleted here by hand.
        delete form;
    }
    if (!m_notes) {
        // Without the layout the notes can still be edited.
        m_notes = new wxTextCtrl(this, NotesId, wxEmptyString, wxDefaultPosition, wxSize(420, 300),
                                 wxTE_MULTILINE);
        sizer->Add(m_notes, 1, wxEXPAND | wxALL, 6);
        sizer->Add(new wxButton(this, 1, "OK"), 0, wxALIGN_RIGHT | wxALL, 6);
    }
    SetSizerAndFit(sizer);
    // Comes before the text handler is bound and sends no event, so filling the field does not
    // count as an edit.
    m_notes->ChangeValue(editor.text);
    if (uiNotesEditor::HasSize(editor.rect)) {
        const auto& r = editor.rect;
        SetSize(r[0], r[1], r[2] - r[0], r[3] - r[1]);
    } else {
        SetSize(FromDIP(wxSize(520, 400)));
        CentreOnParent();
    }
    m_editor.changed = false;
    m_notes->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_editor.changed = true; });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, 1);
    SetEscapeId(wxID_CANCEL);
}

void uiNotesDialog::OnOK()
{
    m_editor.text = m_notes->GetValue().ToStdWstring();
    const wxRect r = GetScreenRect();
    // GetRight and GetBottom name the last pixel inside, so 1 is added to store outer edges. A
    // window at left 100 and 520 wide has GetRight 619 and stores 620; the constructor gets 620 -
    // 100 = 520 back, and the dialog does not shrink from one run to the next.
    m_editor.rect = {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
    if (IsModal())
        EndModal(wxID_OK);
}

void uiSetNotesRunner(uiNotesRunner* runner)
{
    g_runner = runner;
}

bool uiEditJobNotes(BramlexCadDoc& doc)
{
    static WindowRunner window;
    uiNotesEditor editor;
    editor.ReadFrom(doc);
    if (!(g_runner ? g_runner : &window)->Run(editor))
        return false;
    editor.ApplyTo(doc);
    return true;
}

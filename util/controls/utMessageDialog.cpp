/*
 * Builds a modal box from a style word and turns whatever ends it into an answer id. The
 * constructor derives the buttons and the Escape answer from the style, then lays out icon, text
 * and buttons. Button clicks, the close box and Escape each store m_answer before ending the modal
 * loop, and ShowAndAnswer returns that field rather than ShowModal's own result. PressButton sends
 * a click down the same path, so it ends the box just as a user would.
 */
#include "util/controls/utMessageDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace {
// Innermost box now in its modal loop; ShowAndAnswer sets and restores it.
utMessageDialog* g_active = nullptr;

wxWindowID WxIdOf(int answer)
{
    switch (answer) {
    case IDOK: return wxID_OK;
    case IDCANCEL: return wxID_CANCEL;
    case IDABORT: return wxID_ABORT;
    case IDRETRY: return wxID_RETRY;
    case IDIGNORE: return wxID_IGNORE;
    case IDYES: return wxID_YES;
    case IDNO: return wxID_NO;
    }
    return wxID_NONE;
}

// Inverts WxIdOf by trying each answer from IDOK to IDNO, so a new answer must lie in that range
// and have a case there. Zero means the id belongs to no answer.
int AnswerOf(wxWindowID id)
{
    for (int answer = IDOK; answer <= IDNO; ++answer)
        if (WxIdOf(answer) == id)
            return answer;
    return 0;
}

// The order here is the button order on screen. A type without a case gets a lone OK.
std::vector<int> ButtonsOf(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

wxArtID IconOf(unsigned style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return wxART_ERROR;
    case MB_ICONQUESTION: return wxART_QUESTION;
    case MB_ICONWARNING: return wxART_WARNING;
    case MB_ICONINFORMATION: return wxART_INFORMATION;
    default: return wxArtID();  // 0x80 asks for the caller's icon, and none is ever given
    }
}
}  // namespace

bool utMessageDialog::HasMarkup(const wxString& text)
{
    // The character after the tag name must be a space, slash or closing bracket, so "<b>" and
    // "<br/>" count while "<bold>" does not. If the pattern fails to compile, text is shown plain.
    static wxRegEx tags("<(/?(h[1-6]|font|b|i|u|p|center|br|hr)[ >/])", wxRE_ICASE | wxRE_ADVANCED);
    return tags.IsValid() && tags.Matches(text);
}

utMessageDialog::utMessageDialog(wxWindow* owner, const wxString& text, const wxString& caption, unsigned style)
    : wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    m_answers = ButtonsOf(style);
    m_defaultAnswer = utDefaultMessageAnswer(style);
    // Escape means Cancel where there is one, or OK when it stands alone. A Yes/No box has
    // neither, so m_escapeAnswer stays 0 and the user must choose.
    for (int a : m_answers)
        if (a == IDCANCEL || (m_answers.size() == 1 && a == IDOK))
            m_escapeAnswer = a;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArtID art = IconOf(style);
    if (!art.empty())
        row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
                 wxALL | wxALIGN_TOP, 10);
    m_html = HasMarkup(text);
    if (m_html) {
        auto* html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(420, 160), wxHW_SCROLLBAR_AUTO);
        wxString page = text;
        // HTML folds newlines into spaces, so they become explicit breaks.
        page.Replace("\n", "<br>");
        html->SetPage("<html><body>" + page + "</body></html>");
        int height = html->GetInternalRepresentation() ? html->GetInternalRepresentation()->GetHeight() : 160;
        // Keeps the height between 40 and 480: content of 20 gives 28 and is raised to 40, while
        // 600 is cut to 480 and scrolls.
        html->SetMinSize(wxSize(420, std::min(std::max(height + 8, 40), 480)));
        row->Add(html, 1, wxALL | wxEXPAND, 10);
    } else {
        auto* label = new wxStaticText(this, wxID_ANY, text);
        label->Wrap(480);
        row->Add(label, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    }
    top->Add(row, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (int answer : m_answers) {
        // With no label given, wxWidgets supplies the stock text for the id.
        auto* b = new wxButton(this, WxIdOf(answer));
        buttons->Add(b, 0, wxALL, 5);
        if (answer == m_defaultAnswer) {
            b->SetDefault();
            b->SetFocus();
        }
    }
    buttons->AddStretchSpacer();
    top->Add(buttons, 0, wxEXPAND | wxBOTTOM, 5);
    SetSizerAndFit(top);
    CentreOnParent();

    SetEscapeId(wxID_NONE);  // Escape is ours to decide
    Bind(wxEVT_BUTTON, &utMessageDialog::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &utMessageDialog::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &utMessageDialog::OnCharHook, this);
}

int utMessageDialog::ShowAndAnswer()
{
    // Remembering the outer box lets a nested one hand Active() back when it closes.
    utMessageDialog* outer = g_active;
    g_active = this;
    ShowModal();
    g_active = outer;
    return m_answer;
}

utMessageDialog* utMessageDialog::Active()
{
    return g_active;
}

bool utMessageDialog::PressButton(int id)
{
    wxWindow* button = FindWindow(WxIdOf(id));
    if (!button)
        return false;
    // A command event propagates from the button to its parent dialog, which is how it reaches
    // OnButton.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void utMessageDialog::OnButton(wxCommandEvent& event)
{
    int answer = AnswerOf(event.GetId());
    // Ids that are no answer are passed on, leaving the box open.
    if (!answer) {
        event.Skip();
        return;
    }
    m_answer = answer;
    EndModal(event.GetId());
}

void utMessageDialog::OnClose(wxCloseEvent& event)
{
    // EndModal is valid only while the box runs modally. Otherwise, or without an Escape answer,
    // the close is vetoed where the event allows it.
    if (m_escapeAnswer && IsModal()) {
        m_answer = m_escapeAnswer;
        EndModal(WxIdOf(m_escapeAnswer));
    } else if (event.CanVeto()) {
        event.Veto();
    }
}

void utMessageDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        if (m_escapeAnswer) {
            m_answer = m_escapeAnswer;
            EndModal(WxIdOf(m_escapeAnswer));
        }
        // Returning without Skip swallows Escape even when it has no answer, so no default
        // handling sees it.
        return;
    }
    event.Skip();
}

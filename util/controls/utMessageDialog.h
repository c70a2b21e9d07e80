// The program's message box: caption, an icon chosen by the style word, the text (with simple
// HTML-like tags rendered when it carries any), and the buttons of the style with its default.
#pragma once
#include <wx/dialog.h>

#include <vector>

class utMessageDialog : public wxDialog {
public:
    utMessageDialog(wxWindow* owner, const wxString& text, const wxString& caption, unsigned style);

    // Shows the box modally and answers the id of the button pressed (1 OK, 2 Cancel, 3 Abort,
    // 4 Retry, 5 Ignore, 6 Yes, 7 No).
    int ShowAndAnswer();

    // The box being shown modally at the moment, or null (tests answer it through this).
    static utMessageDialog* Active();
    // Presses the button that answers id, as a click would; false when the box has none.
    bool PressButton(int id);
    const std::vector<int>& GetButtonIds() const { return m_answers; }
    int GetDefaultAnswer() const { return m_defaultAnswer; }
    bool IsHtml() const { return m_html; }

    // True when the text carries tags the box renders (headings, font, breaks, rules...).
    static bool HasMarkup(const wxString& text);

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::vector<int> m_answers;  // box answers, in button order
    int m_defaultAnswer = 1;
    int m_escapeAnswer = 0;      // 0: Escape and the close box do nothing
    bool m_html = false;
    int m_answer = 0;
};

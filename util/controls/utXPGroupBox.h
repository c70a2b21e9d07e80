// A group box with rounded corners, chosen colours, font and caption alignment, in a frame style
// or a filled window style. Inside a task-panel form the form draws it on its own surface (so the
// labels inside stay visible on GTK, where labels have no window of their own) together with the
// pictures that lie in it; anywhere else it draws itself.
#pragma once
#include <wx/font.h>
#include <wx/window.h>

class utTaskPanelDlg;

class utXPGroupBox : public wxWindow {
public:
    enum Style { StyleFrame = 0, StyleWindow = 1, StyleWindowSquareHeader = 2 };
    enum Align { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

    utXPGroupBox() = default;
    utXPGroupBox(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size);

    virtual utXPGroupBox& SetBorderColour(const wxColour& colour);
    virtual utXPGroupBox& SetTextColour(const wxColour& colour);
    // Also tells the form, which paints the controls inside in the client colour.
    virtual utXPGroupBox& SetBackgroundColours(const wxColour& caption, const wxColour& client);
    // One colour for both backgrounds (the form is not told).
    bool SetBackgroundColour(const wxColour& both) override;
    virtual utXPGroupBox& SetStyle(int style);
    virtual utXPGroupBox& SetText(const wxString& text);
    virtual utXPGroupBox& SetBold(bool bold);
    virtual utXPGroupBox& SetFontName(const wxString& face);
    virtual utXPGroupBox& SetUnderline(bool underline);
    virtual utXPGroupBox& SetItalic(bool italic);
    virtual utXPGroupBox& SetFontSize(int points);
    virtual utXPGroupBox& SetGroupFont(const wxFont& font);
    // 1 centre, 2 right, anything else left.
    virtual utXPGroupBox& SetAlignment(int align);

    const wxString& GetCaption() const { return m_caption; }
    wxColour GetClientBackgroundColour() const { return m_clientBack; }
    int GetStyle() const { return m_style; }
    int GetAlignment() const { return m_align; }
    const wxFont& GetGroupFont() const { return m_font; }

    void SetForm(utTaskPanelDlg* form) { m_form = form; }
    utTaskPanelDlg* GetForm() const { return m_form; }

    // Draws the box into dc with its client area's top-left corner at origin. Answers the frame's
    // top edge (where the rounded rectangle starts), for the tests.
    int Draw(wxDC& dc, const wxPoint& origin);

private:
    void OnPaint(wxPaintEvent&);
    void Changed();

    wxString m_caption;
    wxColour m_border;
    wxColour m_captionBack;
    wxColour m_clientBack;
    wxColour m_text;
    int m_style = StyleFrame;
    int m_align = AlignLeft;
    wxFont m_font;
    utTaskPanelDlg* m_form = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(utXPGroupBox);
};

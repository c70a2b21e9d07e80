// The about box (Help > About): the program's icon, title, version and build, from the language
// bundle's layout 596, shown modally.
#pragma once
#include <wx/dialog.h>

#include <string>
#include "util/controls/utCommandIds.h"

class CAboutDlg : public wxDialog {
public:
    static constexpr int TemplateId = 596;
    static constexpr unsigned IconId = 926;
    static constexpr int Command = cmd::About;
    // The control ids of the layout.
    enum : int { IdYearFormat = 1000, IdVersion = 1070, IdDate = 1071, IdTitle = 1072, IdHeading = 1129,
                 IdTagLine = 1130, IdRegistered = 1254, IdLicence = 1718, IdIcon = 2079 };

    // Loads the layout and fills it in; IsLoaded() is false when the bundle has no layout.
    explicit CAboutDlg(wxWindow* parent);
    bool IsLoaded() const { return m_loaded; }

    // "1.507   (Build 1.5.7)" for version 1.5.7, with the 3D view's OpenGL kind after it when there is one.
    static std::wstring VersionText(const std::wstring& openGl = L"");
    // " (Software OpenGL)" or " (OS OpenGL)" by the 3D view's renderer; empty without a 3D view.
    static std::wstring OpenGlKindText();
    // The year of a date in the form "Mar 28 2012"; 0 when it has none.
    static int BuildYear(const std::string& date);
    // Every occurrence of the placeholder product name in text replaced by the title.
    static std::wstring Retitle(std::wstring text, const std::wstring& title);

    // Shows the box modally over the parent.
    static void Run(wxWindow* parent);

private:
    void FillIn();
    bool m_loaded = false;
};

/*
 * Builds and shows the modal about box from a dialog layout in the current language bundle. The
 * constructor loads the layout and, if that worked, FillIn replaces its texts with the program's
 * title, version, build date and year. Controls are looked up by number, and one that the layout
 * lacks is skipped. Run shows nothing when the layout could not be loaded.
 */
#include "app/CAboutDlg.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <set>

#include "app/Bramlex3dView.h"
#include "app/BramlexApp.h"
#include "app/BramlexBuildInfo.h"
#include "view3d/windows/b3dGLView.h"
#include "util/controls/utLanguageBundle.h"

namespace {
const std::wstring kPlaceholder = L"Tessak Pro";
// The edition's word in the version line: this program has one edition, shown as a blank.
const wchar_t* const kEdition = L" ";

bool LoadLayout(wxDialog& dialog, wxWindow* parent)
{
    auto bundle = utLanguageBundle::Current();
    if (!bundle)
        return false;
    const std::wstring entry = L"dialogs/" + std::to_wstring(CAboutDlg::TemplateId) + L".xrc";
    std::string bytes;
    // Tests that the entry exists before it is handed to the resource system; the bytes are not
    // used further.
    if (!bundle->ReadEntry(entry, bytes))
        return false;
    // A static initialiser runs once, so the handlers are registered a single time however often
    // the dialog opens.
    static const bool handlers = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return true;
    }();
    (void)handlers;
    static std::set<std::wstring> loaded;
    const std::wstring location = bundle->EntryLocation(entry);
    // Each location is loaded once and then reused. A failed load is not recorded, so the next
    // opening tries again.
    if (!loaded.count(location)) {
        if (!wxXmlResource::Get()->Load(location))
            return false;
        loaded.insert(location);
    }
    return wxXmlResource::Get()->LoadDialog(&dialog, parent, wxString::Format("%d", CAboutDlg::TemplateId));
}

wxWindow* Control(wxWindow* dialog, int id)
{
    // The layout names its controls by their decimal ids, so the id is turned into text for the
    // search.
    return wxWindow::FindWindowByName(wxString::Format("%d", id), dialog);
}
}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    // The window is created by this call, not by the base constructor, so IsLoaded must be checked
    // before the dialog is used.
    m_loaded = LoadLayout(*this, parent);
    if (m_loaded)
        FillIn();
}

std::wstring CAboutDlg::VersionText(const std::wstring& openGl)
{
    wchar_t text[128];
    // The version as the program's data folders count it (1.507 for 1.5.7), then the build's own
    // three numbers.
    std::swprintf(text, 128, L"%d.%03d %ls (Build %d.%d.%d)", BramlexVersionMajor(),
                  BramlexVersionMinor() * 100 + BramlexVersionPatch(), kEdition, BramlexVersionMajor(),
                  BramlexVersionMinor(), BramlexVersionPatch());
    return text + openGl;
}

int CAboutDlg::BuildYear(const std::string& date)
{
    int year = 0;
    // Skips a word and a number and reads the next number as the year; text of another shape gives
    // 0.
    return std::sscanf(date.c_str(), "%*s %*d %d", &year) == 1 ? year : 0;
}

std::wstring CAboutDlg::Retitle(std::wstring text, const std::wstring& title)
{
    // The search goes on after the inserted title, so a title that itself contains the placeholder
    // is not replaced again without end.
    for (size_t at = text.find(kPlaceholder); at != std::wstring::npos; at = text.find(kPlaceholder, at + title.size()))
        text.replace(at, kPlaceholder.size(), title);
    return text;
}

std::wstring CAboutDlg::OpenGlKindText()
{
    const b3dGLView* view = BramlexGet3dView();
    if (!view)
        return {};
    return view->IsMesaBuild() ? L" (Software OpenGL)" : L" (OS OpenGL)";
}

void CAboutDlg::FillIn()
{
    const std::wstring title = GetApplicationTitle();
    SetTitle(wxString(Retitle(GetTitle().ToStdWstring(), title)));
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(Control(this, IdIcon))) {
        wxImage image;
        if (utLoadPicture(IconId, image))
            icon->SetBitmap(wxBitmap(image));
    }
    // Once the 3D view exists, the kind of OpenGL it runs on follows the version.
    if (wxWindow* version = Control(this, IdVersion))
        version->SetLabel(wxString(VersionText(OpenGlKindText())));
    if (wxWindow* date = Control(this, IdDate))
        date->SetLabel(BramlexBuildDate());
    if (wxWindow* year = Control(this, IdYearFormat)) {
        // The layout's text is data: only its first "%d" is filled in, nothing else is formatted.
        wxString text = year->GetLabel();
        if (text.Replace("%d", wxString::Format("%d", BuildYear(BramlexBuildDate())), false) > 0)
            year->SetLabel(text);
    }
    for (int id : {IdTitle, IdHeading})
        if (wxWindow* control = Control(this, id))
            control->SetLabel(wxString(title));
    // These two stay in the layout but are hidden, and this comes before the final layout.
    for (int id : {IdRegistered, IdLicence})
        if (wxWindow* control = Control(this, id))
            control->Hide();
    for (int id : {IdHeading, IdTagLine})
        if (wxWindow* control = Control(this, id))
            control->SetFont(control->GetFont().Bold());
    // Comes after the labels and fonts are set, since they change the sizes. Centring is last
    // because it needs the fitted size.
    Layout();
    Fit();
    CentreOnParent();
}

void CAboutDlg::Run(wxWindow* parent)
{
    CAboutDlg dialog(parent);
    if (dialog.IsLoaded())
        dialog.ShowModal();
}

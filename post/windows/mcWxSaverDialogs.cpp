#include "post/windows/mcWxSaverDialogs.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>

bool mcWxSaverDialogs::ChooseSaveFile(const std::wstring& extension, const std::wstring& filter,
                                      const std::wstring& proposed, std::wstring& path)
{
    // "name|*.ext||" names one file type; GTK wants "name (*.ext)|*.ext", and shows the pattern
    // only once when the post's name already ends with it.
    const std::wstring name = filter.substr(0, filter.find(L'|'));
    const std::wstring pattern = L"(*." + extension + L")";
    const wxString shown = name.find(pattern) == std::wstring::npos ? wxString(name + L" " + pattern) : wxString(name);
    const wxString wildcard = shown + "|*." + extension;
    wxFileDialog dialog(m_parent, wxString("Save toolpaths"), wxEmptyString, proposed + L"." + extension, wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().ToStdWstring();
    return !path.empty();
}

bool mcWxSaverDialogs::ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>& printers,
                                     std::wstring& name, std::wstring& driver)
{
    wxArrayString choices;
    for (const auto& [printer, model] : printers)
        choices.Add(model.empty() ? wxString(printer) : wxString(printer) + " (" + model + ")");
    wxSingleChoiceDialog dialog(m_parent, "Printer for the machine output", "Choose a printer", choices);
    if (printers.empty() || dialog.ShowModal() != wxID_OK)
        return false;
    const auto& chosen = printers[static_cast<size_t>(dialog.GetSelection())];
    name = chosen.first;
    driver = chosen.second;
    return true;
}

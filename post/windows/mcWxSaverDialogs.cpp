/*
 * Asks for a save path or a printer in modal dialogs and hands the answer back through reference
 * parameters. A cancelled dialog gives false and leaves those parameters as they were.
 */
#include "post/windows/mcWxSaverDialogs.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>

#include "util/utFilePaths.h"

std::wstring mcWxSaverDialogs::FileType(const std::wstring& filter, const std::wstring& extension)
{
    // For the filter "Mill|*.tap||" and extension "tap", name is "Mill", pattern is "(*.tap)" and
    // the result is "Mill (*.tap)|*.tap". A filter without a bar is taken whole as the name.
    const std::wstring name = filter.substr(0, filter.find(L'|'));
    const std::wstring pattern = L"(*." + extension + L")";
    const std::wstring shown = name.find(pattern) == std::wstring::npos ? name + L" " + pattern : name;
    return shown + L"|*." + extension;
}

bool mcWxSaverDialogs::ChooseSaveFile(const std::wstring& extension, const std::wstring& filter,
                                      const std::wstring& proposed, std::wstring& path)
{
    wxFileDialog dialog(m_parent, wxString(Title), wxEmptyString, proposed + L"." + extension,
                        wxString(FileType(filter, extension)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // A name typed with the extension over the proposed name part comes back with it twice.
    path = utDropDoubledExtension(dialog.GetPath().ToStdWstring(), extension);
    return !path.empty();
}

bool mcWxSaverDialogs::ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>& printers,
                                     std::wstring& name, std::wstring& driver)
{
    wxArrayString choices;
    // Adds one choice per printer in the same order, so the dialog's selection can index printers
    // directly.
    for (const auto& [printer, model] : printers)
        choices.Add(model.empty() ? wxString(printer) : wxString(printer) + " (" + model + ")");
    wxSingleChoiceDialog dialog(m_parent, "Printer for the machine output", "Choose a printer", choices);
    // The empty test comes first, so without printers no dialog is shown and the list is never
    // indexed.
    if (printers.empty() || dialog.ShowModal() != wxID_OK)
        return false;
    const auto& chosen = printers[static_cast<size_t>(dialog.GetSelection())];
    name = chosen.first;
    driver = chosen.second;
    return true;
}

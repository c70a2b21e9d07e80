// The saver's dialogs on the desktop: the file dialog for saving and a chooser of the printers
// the spooler lists.
#pragma once
#include "post/mcToolpathSaver.h"

class wxWindow;

class mcWxSaverDialogs : public mcSaverDialogs {
public:
    explicit mcWxSaverDialogs(wxWindow* parent) : m_parent(parent) {}
    bool ChooseSaveFile(const std::wstring& extension, const std::wstring& filter, const std::wstring& proposed,
                        std::wstring& path) override;
    bool ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>& printers, std::wstring& name,
                       std::wstring& driver) override;

    // The file dialog's title and its one file type for the saver's filter "name|*.ext||": GTK
    // wants "name (*.ext)|*.ext" and the pattern is shown only once when the post's name already
    // ends with it.
    static constexpr const wchar_t* Title = L"Save toolpaths";
    static std::wstring FileType(const std::wstring& filter, const std::wstring& extension);

private:
    wxWindow* m_parent;
};

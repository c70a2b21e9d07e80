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

private:
    wxWindow* m_parent;
};

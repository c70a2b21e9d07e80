#include "util/controls/utHyperLink.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/ChildProcess.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {
std::mutex g_launcherMutex;
utHyperLink::Launcher g_launcher;

bool IsAddress(const std::wstring& link)
{
    size_t colon = link.find(L':');
    if (colon == std::wstring::npos || colon < 2)  // no scheme (a one-letter one is a drive)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        wchar_t c = link[i];
        bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        if (!letter && (i == 0 || !((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.')))
            return false;
    }
    return true;
}

// Whether the desktop has a program for the file's kind; true when it cannot be asked.
bool DesktopOpensFile(const std::wstring& file)
{
    const std::string path = wxString(file).utf8_string();
    const std::optional<std::string> kind = FirstOutputLineOf({"xdg-mime", "query", "filetype", path});
    if (!kind || kind->empty())
        return true;
    const std::optional<std::string> handler = FirstOutputLineOf({"xdg-mime", "query", "default", *kind});
    return !handler || !handler->empty();
}

bool DesktopLaunch(const std::wstring& link, bool browser)
{
    // xdg-open starts in the background and reports nothing back: a file of a kind no program
    // opens is found out first, so that the caller's message says so.
    if (!IsAddress(link) && !DesktopOpensFile(link))
        return false;
    // The toolkit logs its own error box when nothing opens the file; the caller says it in the
    // program's words instead.
    wxLogNull quiet;
    return browser ? wxLaunchDefaultBrowser(wxString(link)) : wxLaunchDefaultApplication(wxString(link));
}

}  // namespace

utHyperLink::Launcher utHyperLink::SetLauncher(Launcher launcher)
{
    std::lock_guard lock(g_launcherMutex);
    std::swap(g_launcher, launcher);
    return launcher;
}

int utHyperLink::OpenLink(const std::wstring& link, int showCommand)
{
    (void)showCommand;  // the desktop decides how the handler's window shows
    Launcher launch;
    {
        std::lock_guard lock(g_launcherMutex);
        launch = g_launcher ? g_launcher : Launcher(DesktopLaunch);
    }
    if (link.empty())
        return FileNotFound;
    bool address = IsAddress(link);
    // A file name starting with '-' must not read as an option of the handler.
    std::wstring target = !address && link[0] == L'-' ? L"./" + link : link;
    if (launch(target, address))
        return Opened;
    int failure = !address && !wxFileName::Exists(wxString(target)) ? FileNotFound : NoAssociation;
    if (!address && launch(target, true))
        return Opened;
    return failure;
}

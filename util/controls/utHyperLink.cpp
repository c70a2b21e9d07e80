#include "util/controls/utHyperLink.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/ChildProcess.h"
#include "platform/ThisProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The folders of a list such as XDG_DATA_DIRS, or of the fallback when it is not set.
std::vector<std::filesystem::path> FoldersOf(const char* variable, const char* fallback)
{
    const char* set = std::getenv(variable);
    const std::string list = set && *set ? set : fallback;
    std::vector<std::filesystem::path> folders;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            folders.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// The program the desktop entry of that id starts: the first word of its Exec line, found on the
// PATH when it is a bare name, links resolved; empty when there is no such entry or program.
std::filesystem::path DesktopEntryProgram(const std::string& id)
{
    std::vector<std::filesystem::path> folders;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        folders.emplace_back(dataHome);
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local" / "share");
    for (const auto& folder : FoldersOf("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(folder);
    for (const auto& folder : folders) {
        std::ifstream entry(folder / "applications" / id);
        if (!entry)
            continue;
        std::string line, command;
        bool inEntry = false;
        while (std::getline(entry, line)) {
            if (!line.empty() && line[0] == '[')
                inEntry = line.rfind("[Desktop Entry]", 0) == 0;
            else if (inEntry && line.rfind("Exec=", 0) == 0)
                command = line.substr(5);
        }
        // The first entry found of an id is the one the desktop uses.
        std::string program;
        if (!command.empty() && command[0] == '"')
            program = command.substr(1, command.find('"', 1) - 1);
        else
            program = command.substr(0, command.find_first_of(" \t"));
        if (program.empty())
            return {};
        std::error_code ec;
        if (program.find('/') != std::string::npos)
            return std::filesystem::canonical(program, ec);
        for (const auto& bin : FoldersOf("PATH", "/usr/local/bin:/usr/bin:/bin")) {
            const std::filesystem::path found = std::filesystem::canonical(bin / program, ec);
            if (!ec)
                return found;
        }
        return {};
    }
    return {};
}

// Whether the desktop entry of that id starts this program, or another copy of it (the installed
// one while a build of it runs): handing it a file to show would open the file in this program.
bool EntryStartsThisProgram(const std::string& id)
{
    const std::filesystem::path program = DesktopEntryProgram(id);
    const std::filesystem::path self = ExecutablePath();
    return !program.empty() && !self.empty() && (program == self || program.filename() == self.filename());
}

// Whether the desktop has a program other than this one for the file's kind; true when it cannot
// be asked.
bool DesktopOpensFile(const std::wstring& file)
{
    const std::string path = wxString(file).utf8_string();
    const std::optional<std::string> kind = FirstOutputLineOf({"xdg-mime", "query", "filetype", path});
    if (!kind || kind->empty())
        return true;
    const std::optional<std::string> handler = FirstOutputLineOf({"xdg-mime", "query", "default", *kind});
    if (!handler)
        return true;
    const std::string id = handler->substr(0, handler->find(';'));
    return !id.empty() && !EntryStartsThisProgram(id);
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

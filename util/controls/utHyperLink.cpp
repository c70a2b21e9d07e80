#include "util/controls/utHyperLink.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// The first line a program writes, run with the arguments given (no shell); nullopt when it
// cannot run or fails.
std::optional<std::string> FirstLineOf(const std::vector<std::string>& arguments)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text.substr(0, text.find('\n'));
}

// Whether the desktop has a program for the file's kind; true when it cannot be asked.
bool DesktopOpensFile(const std::wstring& file)
{
    const std::string path = wxString(file).utf8_string();
    const std::optional<std::string> kind = FirstLineOf({"xdg-mime", "query", "filetype", path});
    if (!kind || kind->empty())
        return true;
    const std::optional<std::string> handler = FirstLineOf({"xdg-mime", "query", "default", *kind});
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

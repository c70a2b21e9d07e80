#include "util/controls/utHyperLink.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/ChildProcess.h"
#include "platform/ThisProcess.h"
#include "util/utFilePaths.h"

#include <algorithm>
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

// The folders whose applications/ the desktop reads its entries from, the user's first.
std::vector<std::filesystem::path> DataFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        folders.emplace_back(dataHome);
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local" / "share");
    for (const auto& folder : FoldersOf("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(folder);
    return folders;
}

// What a desktop entry says of its program: the Exec line, the kinds it opens and whether it
// counts as removed (Hidden=true).
struct DesktopEntry {
    std::string exec;
    std::string kinds;
    bool hidden = false;
};

std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file)
{
    std::ifstream entry(file);
    if (!entry)
        return std::nullopt;
    DesktopEntry read;
    std::string line;
    bool inEntry = false;
    while (std::getline(entry, line)) {
        if (!line.empty() && line[0] == '[')
            inEntry = line.rfind("[Desktop Entry]", 0) == 0;
        else if (inEntry && line.rfind("Exec=", 0) == 0)
            read.exec = line.substr(5);
        else if (inEntry && line.rfind("MimeType=", 0) == 0)
            read.kinds = line.substr(9);
        else if (inEntry && line.rfind("Hidden=true", 0) == 0)
            read.hidden = true;
    }
    return read;
}

// The words of an Exec line, quotes taken off, with the file in place of the first of %f, %F,
// %u and %U (or after the words when none is there) and the other field codes left out.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& file)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false, fileGiven = false;
    const auto end = [&] {
        if (!inWord)
            return;
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
            if (!fileGiven)
                words.push_back(file);
            fileGiven = true;
        } else if (!(word.size() == 2 && word[0] == '%')) {
            words.push_back(word);
        }
        word.clear();
        inWord = false;
    };
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            end();
        } else {
            word += c;
            inWord = true;
        }
    }
    end();
    if (!words.empty() && !fileGiven)
        words.push_back(file);
    return words;
}

// A program by its name on the PATH, or by its path; links resolved. Empty when there is none.
std::filesystem::path FindProgram(const std::string& program)
{
    if (program.empty())
        return {};
    std::error_code ec;
    if (program.find('/') != std::string::npos) {
        const std::filesystem::path found = std::filesystem::canonical(program, ec);
        return !ec && IsExecutableProgram(found.string()) ? found : std::filesystem::path();
    }
    for (const auto& bin : FoldersOf("PATH", "/usr/local/bin:/usr/bin:/bin")) {
        const std::filesystem::path found = std::filesystem::canonical(bin / program, ec);
        if (!ec && IsExecutableProgram(found.string()))
            return found;
    }
    return {};
}

// Whether a program is this one, or another copy of it (the installed one while a build of it
// runs): handing it a file to show would open the file in this program.
bool IsThisProgram(const std::filesystem::path& program)
{
    const std::filesystem::path self = ExecutablePath();
    return !program.empty() && !self.empty() && (program == self || program.filename() == self.filename());
}

// Whether the desktop entry of that id starts this program. The first entry found of an id is the
// one the desktop uses.
bool EntryStartsThisProgram(const std::string& id)
{
    for (const auto& folder : DataFolders())
        if (const std::optional<DesktopEntry> entry = ReadDesktopEntry(folder / "applications" / id)) {
            const std::vector<std::string> words = ExecArguments(entry->exec, "");
            return !words.empty() && IsThisProgram(FindProgram(words[0]));
        }
    return false;
}

// Viewers of PDF files a desktop commonly has, tried when no desktop entry offers one.
constexpr const char* kKnownPdfViewers[] = {"evince", "okular", "atril", "xreader", "qpdfview", "mupdf",
                                            "zathura", "xpdf", "epdfview", "firefox-esr", "firefox", "chromium"};

// The command of a program other than this one that shows the file's kind: an entry of the
// desktop's that names the kind, else a known PDF viewer on the PATH. Empty when there is none.
std::vector<std::string> OtherViewerCommand(const std::string& kind, const std::string& file)
{
    std::vector<std::string> seen;
    for (const auto& folder : DataFolders()) {
        std::error_code ec;
        std::vector<std::filesystem::path> entries;
        for (const auto& item : std::filesystem::directory_iterator(folder / "applications", ec))
            if (item.path().extension() == ".desktop")
                entries.push_back(item.path());
        std::sort(entries.begin(), entries.end());
        for (const auto& path : entries) {
            const std::string id = path.filename().string();
            if (std::find(seen.begin(), seen.end(), id) != seen.end())
                continue;  // the user's entry of an id stands for the system's
            seen.push_back(id);
            const std::optional<DesktopEntry> entry = ReadDesktopEntry(path);
            if (!entry || entry->hidden || (";" + entry->kinds + ";").find(";" + kind + ";") == std::string::npos)
                continue;
            std::vector<std::string> command = ExecArguments(entry->exec, file);
            const std::filesystem::path program = command.empty() ? std::filesystem::path() : FindProgram(command[0]);
            if (program.empty() || IsThisProgram(program))
                continue;
            command[0] = program.string();
            return command;
        }
    }
    if (kind == "application/pdf")
        for (const char* name : kKnownPdfViewers)
            if (const std::filesystem::path program = FindProgram(name); !program.empty() && !IsThisProgram(program))
                return {program.string(), file};
    return {};
}

// Why the last file was not handed to a program, for OpenLink's answer; set by the desktop's
// launcher only.
thread_local int t_refusal = 0;

enum class FileHandler { Desktop, Other, ThisProgramOnly, None };

// Who opens the file: the desktop's own handler (also when the desktop cannot be asked), another
// program found here (its command in other), or nobody but this program or nobody at all.
FileHandler FindFileHandler(const std::wstring& file, std::vector<std::string>& other)
{
    const std::string path = utNativePath(file);
    const std::optional<std::string> kind = FirstOutputLineOf({"xdg-mime", "query", "filetype", path});
    if (!kind || kind->empty())
        return FileHandler::Desktop;
    const std::optional<std::string> handler = FirstOutputLineOf({"xdg-mime", "query", "default", *kind});
    if (!handler)
        return FileHandler::Desktop;
    const std::string id = handler->substr(0, handler->find(';'));
    const bool ours = !id.empty() && EntryStartsThisProgram(id);
    if (!id.empty() && !ours)
        return FileHandler::Desktop;
    other = OtherViewerCommand(*kind, path);
    if (!other.empty())
        return FileHandler::Other;
    return ours ? FileHandler::ThisProgramOnly : FileHandler::None;
}

// Starts a viewer found here with the file and leaves it running.
bool StartViewer(const std::vector<std::string>& command)
{
    ChildProcessOptions options;
    options.argv = command;
    options.ownGroup = true;
    pid_t pid = 0;
    if (StartChildProcess(options, pid) != 0)
        return false;
    ReleaseChildProcess(pid);
    return true;
}

bool DesktopLaunch(const std::wstring& link, bool browser)
{
    // xdg-open starts in the background and reports nothing back: a file of a kind no program
    // opens is found out first, so that the caller's message says so. When the desktop would hand
    // the file to this program, another viewer is looked for.
    if (!IsAddress(link)) {
        std::vector<std::string> other;
        switch (FindFileHandler(link, other)) {
        case FileHandler::Desktop: break;
        case FileHandler::Other: return StartViewer(other);
        case FileHandler::ThisProgramOnly: t_refusal = utHyperLink::OnlyThisProgram; return false;
        case FileHandler::None: t_refusal = utHyperLink::NoAssociation; return false;
        }
    }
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
    t_refusal = 0;
    bool address = IsAddress(link);
    // A file name starting with '-' must not read as an option of the handler.
    std::wstring target = !address && link[0] == L'-' ? L"./" + link : link;
    if (launch(target, address))
        return Opened;
    int failure = !address && !wxFileName::Exists(wxString(target)) ? FileNotFound : NoAssociation;
    if (!address && launch(target, true))
        return Opened;
    return failure == NoAssociation && t_refusal == OnlyThisProgram ? OnlyThisProgram : failure;
}

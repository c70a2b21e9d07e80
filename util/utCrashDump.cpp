/*
 * Sets up crash reporting for this run and deals with reports left by earlier ones.
 * utInstallCrashDumpFilter works out the folders and hands them, with the ending kPending, to the
 * signal handler code. utCheckPendingCrashDumps asks that code for its folder and looks there for
 * files with the same ending, so the filter should be installed first.
 */
#include "util/utCrashDump.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/FatalSignalReport.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

const wchar_t* const utSupportAddress = L"support@bramlex.example";

namespace {
constexpr const char* kPending = ".dmp.new";

std::string StateHome()
{
    // A relative path is ignored, since it would depend on the current folder.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return state;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/state";
}

// Turns the title into a single path component: a slash or control character becomes "_", so "A/B"
// gives "A_B". The length is cut in bytes of UTF-8, not in characters.
std::string SafeTitle(const std::wstring& title)
{
    std::string t = utWideToUtf8(title.empty() ? L"Application" : title);
    for (char& c : t)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (t == "." || t == "..")
        t = "Application";
    return t.substr(0, FatalSignalReportTitleRoom);
}
}  // namespace

bool utInstallCrashDumpFilter(const std::wstring& title)
{
    const std::string safe = SafeTitle(title);
    const std::string state = StateHome();
    // ~/.local/state may not exist yet; the handler makes the levels, the last one private.
    std::vector<std::string> folders;
    // For "/home/u/.local/state" this adds "/home/u/.local", ahead of its child; "/state" has an
    // empty parent, which is left out.
    if (const std::string parent = state.substr(0, state.rfind('/')); !parent.empty())
        folders.push_back(parent);
    for (const std::string& level : {state, state + "/Bramlex", state + "/Bramlex/" + safe})
        folders.push_back(level);
    return InstallFatalSignalReport(folders, safe, kPending);
}

std::wstring utGetCrashDumpFolder()
{
    return utWidePath(FatalSignalReportFolder());
}

int utCheckPendingCrashDumps()
{
    namespace fs = std::filesystem;
    const std::string folder = FatalSignalReportFolder();
    std::error_code ec;
    // The last character, a closing slash, is dropped because a path ending in a slash would
    // follow a link; a link in place of the folder is thus refused.
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder.substr(0, folder.size() - 1), ec)))
        return 0;
    std::vector<fs::path> pending;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.size() > std::strlen(kPending) && name.ends_with(kPending))
            pending.push_back(entry.path());
    }
    std::sort(pending.begin(), pending.end());
    const std::wstring title = GetApplicationTitle();
    for (const fs::path& report : pending) {
        HideSplashScreen();
        const std::wstring question =
            std::wstring(L"We're sorry but a fatal error has occured in the program\n\n") +
            L"To help Bramlex identify this problem, please save a diagnostic 'dump' file\n" +
            L"and send it to us at " + utSupportAddress + L"\n\n" +
            L"would you like to save a diagnostic file?";
        // Plain boxes without an owner, as the crash happened outside any window.
        if (utGetMessagePresenter().Show(nullptr, question, title, MB_YESNO) != IDYES) {
            fs::remove(report, ec);
            continue;
        }
        std::string kept = report.string();
        // "x.dmp.new" becomes "x.dmp", which no longer matches kPending, so the next start does
        // not ask again; after a failed rename it does.
        kept.resize(kept.size() - std::strlen(".new"));
        std::wstring text;
        if (std::rename(report.c_str(), kept.c_str()) == 0) {
            text = L"Saved dump file to '" + utWidePath(kept) + L"'";
        } else {
            text = L"Failed to save dump file to '" + utWidePath(kept) + L"' (error " + std::to_wstring(errno) + L")";
        }
        utGetMessagePresenter().Show(nullptr, text, title, MB_OK);
    }
    return static_cast<int>(pending.size());
}

#include "util/utCrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

const wchar_t* const utSupportAddress = L"support@bramlex.example";

namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr const char* kPending = ".dmp.new";

// Everything the handler reads is prepared here beforehand: it may not allocate.
struct CrashState {
    char title[128] = "Application";
    char levels[4][1024] = {};  // folders to make, outermost first
    int levelCount = 0;
    char folder[1024] = {};     // with a trailing '/'
    volatile sig_atomic_t entered = 0;
};
CrashState g_state;
std::vector<char> g_altStack;

// --- async-signal-safe helpers ---
void Put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void PutNumber(int fd, long long value)
{
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative)
        digits[--i] = '-';
    Put(fd, digits + i);
}

void Append(char* out, size_t cap, const char* text)
{
    size_t at = std::strlen(out);
    while (*text && at + 1 < cap)
        out[at++] = *text++;
    out[at] = '\0';
}

void AppendNumber(char* out, size_t cap, long long value)
{
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    unsigned long long v = value < 0 ? 0 : static_cast<unsigned long long>(value);
    do {
        digits[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    Append(out, cap, digits + i);
}

// The folder must be a real folder of ours that nobody else can enter.
bool FolderIsPrivate(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    }
    return "signal";
}

void SaveCrashDump(int sig)
{
    if (g_state.entered) {  // a fault inside the handler: leave it to the default handling
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_state.entered = 1;
    for (int i = 0; i < g_state.levelCount; ++i)
        mkdir(g_state.levels[i], 0700);

    char path[1400] = {};
    Append(path, sizeof path, g_state.folder);
    Append(path, sizeof path, g_state.title);
    Append(path, sizeof path, "-");
    AppendNumber(path, sizeof path, static_cast<long long>(time(nullptr)));
    Append(path, sizeof path, "-");
    AppendNumber(path, sizeof path, static_cast<long long>(getpid()));
    Append(path, sizeof path, kPending);

    int fd = -1;
    int error = EACCES;
    if (g_state.folder[0] && FolderIsPrivate(g_state.levels[g_state.levelCount - 1])) {
        // A new file only: never follow a link, never write into something already there.
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = errno;
    }
    if (fd < 0) {
        Put(2, "Failed to create dump file '");
        Put(2, path);
        Put(2, "' (error ");
        PutNumber(2, error);
        Put(2, ")\n");
    } else {
        Put(fd, "Crash report of ");
        Put(fd, g_state.title);
        Put(fd, "\nSignal: ");
        PutNumber(fd, sig);
        Put(fd, " (");
        Put(fd, SignalName(sig));
        Put(fd, ")\nProcess: ");
        PutNumber(fd, getpid());
        Put(fd, "\nTime: ");
        PutNumber(fd, static_cast<long long>(time(nullptr)));
        Put(fd, "\n\nBacktrace:\n");
        void* frames[128];
        int n = backtrace(frames, 128);
        backtrace_symbols_fd(frames, n, fd);
        Put(fd, "\nMemory map:\n");
        int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(maps, buffer, sizeof buffer)) > 0)
                if (write(fd, buffer, static_cast<size_t>(got)) != got)
                    break;
            close(maps);
        }
        close(fd);
        Put(2, "Saved dump file to '");
        Put(2, path);
        Put(2, "'\n");
    }
    // Not handled: the default action of the signal follows.
    signal(sig, SIG_DFL);
    raise(sig);
}

void Handler(int sig, siginfo_t*, void*)
{
    const int saved = errno;
    SaveCrashDump(sig);
    errno = saved;
}

std::string StateHome()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return state;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/state";
}

std::string SafeTitle(const std::wstring& title)
{
    std::string t = utWideToUtf8(title.empty() ? L"Application" : title);
    for (char& c : t)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (t == "." || t == "..")
        t = "Application";
    return t.substr(0, sizeof g_state.title - 1);
}
}  // namespace

bool utInstallCrashDumpFilter(const std::wstring& title)
{
    const std::string safe = SafeTitle(title);
    const std::string state = StateHome();
    const std::string levels[4] = {state, state + "/Bramlex", state + "/Bramlex/" + safe, ""};
    std::memset(g_state.title, 0, sizeof g_state.title);
    std::memcpy(g_state.title, safe.data(), safe.size());
    g_state.levelCount = 0;
    g_state.folder[0] = '\0';
    if (levels[2].size() + 1 < sizeof g_state.folder) {
        // ~/.local/state may not exist yet; the handler makes the levels, the last one private.
        std::string parent = state.substr(0, state.rfind('/'));
        for (const std::string& level : {parent, levels[0], levels[1], levels[2]}) {
            if (level.empty())
                continue;
            std::memset(g_state.levels[g_state.levelCount], 0, sizeof g_state.levels[0]);
            std::memcpy(g_state.levels[g_state.levelCount], level.data(), level.size());
            ++g_state.levelCount;
        }
        std::string folder = levels[2] + "/";
        std::memcpy(g_state.folder, folder.c_str(), folder.size() + 1);
    }
    // backtrace loads its unwinder on first use, which a signal handler must not do.
    void* warm[4];
    backtrace(warm, 4);

    if (g_altStack.empty()) {
        // A stack of its own, so that a stack overflow can still be reported.
        g_altStack.resize(std::max<size_t>(SIGSTKSZ, 64 * 1024));
        stack_t ss{};
        ss.ss_sp = g_altStack.data();
        ss.ss_size = g_altStack.size();
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa{};
    sa.sa_sigaction = Handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    for (int sig : kSignals)
        ok = sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

std::wstring utGetCrashDumpFolder()
{
    return utUtf8ToWide(g_state.folder);
}

int utCheckPendingCrashDumps()
{
    namespace fs = std::filesystem;
    const std::string folder = g_state.folder;
    std::error_code ec;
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
        kept.resize(kept.size() - std::strlen(".new"));
        std::wstring text;
        if (std::rename(report.c_str(), kept.c_str()) == 0) {
            text = L"Saved dump file to '" + utUtf8ToWide(kept) + L"'";
        } else {
            text = L"Failed to save dump file to '" + utUtf8ToWide(kept) + L"' (error " + std::to_wstring(errno) + L")";
        }
        utGetMessagePresenter().Show(nullptr, text, title, MB_OK);
    }
    return static_cast<int>(pending.size());
}

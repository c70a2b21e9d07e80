/*
 * Writes a crash report from inside a signal handler and then lets the signal end the process as
 * it would have anyway. The install function copies title, suffix and folders into one global
 * state, warms up backtrace, registers a separate stack and only then sets the handler, so a
 * signal finds everything in place. On a signal the handler makes the folders, builds the file
 * name from that state and writes the report with plain write calls. When no file can be opened,
 * the reason goes to standard error instead.
 */
#include "platform/FatalSignalReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler reads is prepared here beforehand: it may not allocate.
struct CrashState {
    char title[FatalSignalReportTitleRoom + 1] = "Application";
    char suffix[32] = {};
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
    // A write may take only part of the text, so the rest is tried again; an error ends the
    // attempt, as there is nobody to report it to.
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
    // Negated as unsigned, since the lowest long long has no positive counterpart. The digits are
    // filled in from the end: -42 gives '2', '4', then '-'.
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
    // Text that does not fit is cut at cap - 1 characters, so out stays terminated.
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
    // A negative value is written as 0.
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
    // lstat does not follow a link, so a link to a folder fails the test. Mode 0700 passes; 0750
    // does not, because 0750 & 077 is 050.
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
    // Results are ignored: a folder may already exist, and FolderIsPrivate decides below whether
    // the last one will do.
    for (int i = 0; i < g_state.levelCount; ++i)
        mkdir(g_state.levels[i], 0700);

    // Room for the longest parts: 1023 for the folder, 127 for the title, 31 for the suffix, and
    // two numbers of at most 20 digits with their dashes.
    char path[1400] = {};
    Append(path, sizeof path, g_state.folder);
    Append(path, sizeof path, g_state.title);
    Append(path, sizeof path, "-");
    AppendNumber(path, sizeof path, static_cast<long long>(time(nullptr)));
    Append(path, sizeof path, "-");
    AppendNumber(path, sizeof path, static_cast<long long>(getpid()));
    Append(path, sizeof path, g_state.suffix);

    int fd = -1;
    // Stays as the reported error when open is not tried, because there is no folder or it is not
    // private.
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
        // Writes straight to the descriptor; backtrace_symbols would allocate its result.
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
    // The signal is blocked while its handler runs, so this one stays pending and takes effect
    // when the handler returns.
    raise(sig);
}

void Handler(int sig, siginfo_t*, void*)
{
    const int saved = errno;
    SaveCrashDump(sig);
    errno = saved;
}

}  // namespace

bool InstallFatalSignalReport(const std::vector<std::string>& folders, const std::string& title, const char* suffix)
{
    std::memset(g_state.title, 0, sizeof g_state.title);
    std::memcpy(g_state.title, title.data(), std::min(title.size(), sizeof g_state.title - 1));
    std::memset(g_state.suffix, 0, sizeof g_state.suffix);
    std::strncpy(g_state.suffix, suffix, sizeof g_state.suffix - 1);
    // Cleared first, so that a refused list leaves the folder empty, which the handler takes as no
    // report.
    g_state.levelCount = 0;
    g_state.folder[0] = '\0';
    // At most four levels. A last folder of 1022 bytes just fits with its '/' and terminator.
    if (!folders.empty() && folders.size() <= std::size(g_state.levels) &&
        folders.back().size() + 1 < sizeof g_state.folder) {
        for (const std::string& level : folders) {
            std::memset(g_state.levels[g_state.levelCount], 0, sizeof g_state.levels[0]);
            std::memcpy(g_state.levels[g_state.levelCount], level.data(), std::min(level.size(), sizeof g_state.levels[0] - 1));
            ++g_state.levelCount;
        }
        const std::string folder = folders.back() + "/";
        std::memcpy(g_state.folder, folder.c_str(), folder.size() + 1);
    }
    // backtrace loads its unwinder on first use, which a signal handler must not do.
    void* warm[4];
    backtrace(warm, 4);

    // Done once: the system keeps the buffer's address, so the vector must not be resized
    // afterwards.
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
    // No other signal is blocked, so a different fault inside the handler enters it again and
    // meets the entered flag.
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    // sigaction stands before ok, so one failure does not keep the remaining signals from being
    // set.
    for (int sig : kSignals)
        ok = sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

std::string FatalSignalReportFolder()
{
    return g_state.folder;
}

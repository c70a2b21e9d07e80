/*
 * Answers questions about processes from /proc: ids come from its folder names, state and start
 * time from stat, arguments from cmdline. A ProcessMark joins an id with the start time and the
 * namespace's inode number, and travels as text through ToText and FromText. CheckMarkedProcess
 * later reads the same facts again and compares them, which tells the marked process from a newer
 * one that was given its id.
 */
#include "platform/ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <sstream>

namespace {
// The whole of a file of /proc/<pid>; nothing when it cannot be opened or read to its end (ENOENT:
// no such process; ESRCH: it ended meanwhile), with the system's error code in *error.
std::optional<std::string> ReadProcFile(int pid, const char* name, int* error = nullptr)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        // Read until no bytes come, since files in /proc do not tell their length beforehand.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Kept before close, which may change errno.
        const int readError = n < 0 ? errno : 0;
        ::close(fd);
        if (n < 0) {
            if (error)
                *error = readError;
            return std::nullopt;
        }
        return text;
    }
}

// The whole text must be one decimal number: from_chars takes no sign or leading space here, and
// "12x" is refused because it stops before the end. Overflow is refused too.
std::optional<unsigned long long> Number(std::string_view text)
{
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The inode number behind the link names the namespace; 0 stands for not known, and callers must
// test for it.
unsigned long long ThisPidNamespace()
{
    struct stat info {};
    return ::stat("/proc/self/ns/pid", &info) == 0 ? static_cast<unsigned long long>(info.st_ino) : 0;
}
}  // namespace

std::vector<int> RunningProcessIds()
{
    std::vector<int> ids;
    DIR* folder = opendir("/proc");
    if (!folder)
        return ids;
    while (const dirent* entry = readdir(folder)) {
        // Names such as "self" are no numbers and drop out; the upper bound keeps the cast to int
        // within range.
        if (const auto id = Number(entry->d_name); id && *id > 0 && *id <= 0x7fffffff)
            ids.push_back(static_cast<int>(*id));
    }
    closedir(folder);
    return ids;
}

namespace {
// Writes *error only when the file could not be read. For a pid below 1 or a text that does not
// parse it stays as the caller set it, so the caller must start it at 0.
std::optional<ProcessStatus> ReadStatus(int pid, int* error)
{
    if (pid <= 0)
        return std::nullopt;
    const std::optional<std::string> text = ReadProcFile(pid, "stat", error);
    // "pid (name) state ppid ..."; the name may hold spaces and parentheses, so the fields are
    // counted from the last ')'. The start time is the 22nd field, the 20th after the name.
    const size_t close = text ? text->rfind(')') : std::string::npos;
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text->substr(close + 1));
    std::string field;
    ProcessStatus status;
    // In "7 (a b) S 1 ..." the first field after the name is "S" at i == 0, which is field 3 of
    // the line, so i == 19 is field 22.
    for (int i = 0; i < 20 && fields >> field; ++i) {
        if (i == 0)
            status.state = field.size() == 1 ? field[0] : 0;
        if (i == 19) {
            const auto start = Number(field);
            if (!start || status.state == 0)
                return std::nullopt;
            status.startTime = *start;
            return status;
        }
    }
    return std::nullopt;
}
}  // namespace

std::optional<ProcessStatus> ReadProcessStatus(int pid)
{
    return ReadStatus(pid, nullptr);
}

std::optional<std::string> ReadProcessCommandLine(int pid)
{
    if (pid <= 0)
        return std::nullopt;
    return ReadProcFile(pid, "cmdline");
}

std::string ProcessMark::ToText() const
{
    return std::to_string(pid) + "-" + std::to_string(startTime) + "-" + std::to_string(pidNamespace);
}

std::optional<ProcessMark> ProcessMark::FromText(const std::string& text)
{
    const size_t first = text.find('-');
    // A missing first dash is passed on as npos, so the one test below covers both dashes.
    const size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const std::string_view all(text);
    const auto pid = Number(all.substr(0, first));
    // In "12-3456-789" the dashes are at 2 and 7, so this part starts at 3 and is 7 - 2 - 1 = 4
    // long. A further dash would fall into the last part, which Number refuses.
    const auto start = Number(all.substr(first + 1, second - first - 1));
    const auto space = Number(all.substr(second + 1));
    if (!pid || !start || !space || *pid == 0 || *pid > 0x7fffffff)
        return std::nullopt;
    return ProcessMark{static_cast<int>(*pid), *start, *space};
}

std::optional<ProcessMark> ThisProcessMark()
{
    const int pid = static_cast<int>(::getpid());
    const std::optional<ProcessStatus> status = ReadProcessStatus(pid);
    const unsigned long long space = ThisPidNamespace();
    if (!status || space == 0)
        return std::nullopt;
    return ProcessMark{pid, status->startTime, space};
}

MarkedProcess CheckMarkedProcess(const ProcessMark& mark)
{
    const unsigned long long space = ThisPidNamespace();
    // Comes before the lookup because an id means something only inside its own namespace: here
    // the same number could belong to an unrelated process.
    if (space == 0 || mark.pidNamespace != space)
        return MarkedProcess::Unknown;
    // Stays 0 when the file was read but made no sense, which then counts as Unknown and not as
    // Ended.
    int error = 0;
    const std::optional<ProcessStatus> status = ReadStatus(mark.pid, &error);
    if (!status)  // gone, or there but not to be read
        return error == ENOENT || error == ESRCH ? MarkedProcess::Ended : MarkedProcess::Unknown;
    // A different start time means the id has been given out again. The state is needed as well,
    // since a process not yet reaped keeps its entry and its start time.
    if (status->startTime != mark.startTime || status->HasEnded())
        return MarkedProcess::Ended;
    return MarkedProcess::Running;
}

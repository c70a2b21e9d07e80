/*
 * Asks the system about the running program, mostly through /proc/self. The two memory functions
 * work as a pair: ResetPeakResident lowers the mark that PeakResidentKilobytes reads afterwards.
 */
#include "platform/ThisProcess.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string ExecutablePath()
{
    std::string path(PATH_MAX, '\0');
    ssize_t n;
    // readlink adds no NUL and gives no sign of cutting, so only a result shorter than the buffer
    // is known to be whole.
    while ((n = readlink("/proc/self/exe", path.data(), path.size())) == static_cast<ssize_t>(path.size()))
        path.resize(path.size() * 2);  // possibly cut short: try again with more room
    if (n <= 0)
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

int ProcessId()
{
    return static_cast<int>(::getpid());
}

bool ErrorOutputIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

long PeakResidentKilobytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // strtol skips the blanks after the colon and stops at the unit behind the number.
            kilobytes = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kilobytes;
}

bool ResetPeakResident()
{
    // Writing 5 to clear_refs resets the high-water mark (Linux 4.0 and later).
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    // The text is buffered, so a refusal by the system may show only at fclose. fclose stands
    // first so that the file is closed even when fputs failed.
    return std::fclose(refs) == 0 && written;
}

#include "platform/ThisProcess.h"

#include <unistd.h>

#include <climits>

std::string ExecutablePath()
{
    std::string path(PATH_MAX, '\0');
    ssize_t n;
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

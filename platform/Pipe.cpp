/*
 * Carries bytes between processes through pipe descriptors that the caller owns and gives back
 * with ClosePipe or ClosePipeEnd. Writing loops until the whole block is in the pipe, while
 * reading returns after one successful read and leaves any repetition to the caller.
 */
#include "platform/Pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

bool OpenPipe(PipeEnds& ends)
{
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    ends.read = fds[0];
    ends.write = fds[1];
    return true;
}

void ClosePipeEnd(int& end)
{
    if (end >= 0)
        close(end);
    // Left at -1 so that a second call cannot close a descriptor number that has since been given
    // to something else.
    end = -1;
}

void ClosePipe(PipeEnds& ends)
{
    ClosePipeEnd(ends.read);
    ClosePipeEnd(ends.write);
}

bool WriteToPipe(int end, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(end, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

long ReadFromPipe(int end, int wake, char* buffer, std::size_t size)
{
    const bool waiting = wake >= 0;
    for (;;) {
        pollfd entries[2] = {{end, POLLIN, 0}, {wake, POLLIN, 0}};
        // With a wake end poll waits without limit (-1); without one it sees only the first entry
        // and returns at once (0).
        const int ready = poll(entries, waiting ? 2 : 1, waiting ? -1 : 0);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        // Looked at before the data, so a pipe that never runs dry cannot hold back the wake. The
        // byte stays in the wake pipe, as nothing here reads it.
        if (waiting && (entries[1].revents & POLLIN))
            return PipeWoken;
        if (ready == 0)
            return 0;
        const ssize_t got = read(end, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 ? 0 : static_cast<long>(got);
    }
}

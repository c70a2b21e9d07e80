/*
 * Fills a buffer from getrandom, which may give fewer bytes than asked or be interrupted by a
 * signal, so the loop asks for the rest until none is left.
 */
#include "platform/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>

bool FillRandomBytes(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

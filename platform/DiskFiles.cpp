#include "platform/DiskFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {
std::vector<char> Writable(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

mode_t NewFileMode()
{
    // The process umask, read without changing it (umask() would, for a moment, for every thread).
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            break;
        }
    }
    return 0666 & ~mask;
}
}  // namespace

std::string MakeUniqueFolder(const std::string& pattern)
{
    std::vector<char> buffer = Writable(pattern);
    // mkdtemp makes the folder with mode 0700, under a name no one could have taken before.
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

std::string MakeUniqueFile(const std::string& pattern)
{
    std::vector<char> buffer = Writable(pattern);
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return {};
    close(fd);
    return buffer.data();
}

int FileLock::Lock(const std::string& path, bool shared)
{
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoOr(EIO);
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int error = ErrnoOr(EWOULDBLOCK);
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void FileLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing lets the lock go
    m_fd = -1;
}

FILE* CreateLockedUniqueFile(std::string& pattern, FileLock& lock, int& error)
{
    lock.Release();
    std::vector<char> name = Writable(pattern);
    errno = 0;
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoOr(EIO);
        return nullptr;
    }
    // The descriptor holds the lock until the file is renamed or removed; the stream writes
    // through a second one, so closing the stream never lets the lock go early.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const int streamFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* stream = streamFd >= 0 ? ::fdopen(streamFd, "wb") : nullptr;
    if (!stream) {
        error = ErrnoOr(EIO);
        if (streamFd >= 0)
            ::close(streamFd);
        ::unlink(name.data());
        ::close(fd);
        return nullptr;
    }
    pattern = name.data();
    lock.m_fd = fd;
    return stream;
}

int SyncFileToDisk(FILE* stream, const std::string& model)
{
    struct stat st {};
    const mode_t mode = ::stat(model.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    errno = 0;
    if (::fchmod(fileno(stream), mode) != 0)
        return ErrnoOr(EIO);
    if (::fsync(fileno(stream)) != 0)
        return ErrnoOr(EIO);
    return 0;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RemoveUnlockedFile(const std::string& path)
{
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != ::geteuid())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held {};
    // A write still going on holds its lock; a killed one held it only while it lived.
    const bool removed = ::fstat(fd, &held) == 0 && held.st_ino == before.st_ino && held.st_dev == before.st_dev &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

size_t LongestFileName(const std::string& folder)
{
    std::string at = folder.empty() ? std::string(".") : folder;
    for (;;) {
        while (at.size() > 1 && at.back() == '/')
            at.pop_back();
        errno = 0;
        const long longest = ::pathconf(at.c_str(), _PC_NAME_MAX);
        if (longest > 0)
            return static_cast<size_t>(longest);
        if ((errno != ENOENT && errno != ENOTDIR) || at == "/" || at == ".")
            return 255;
        // Not there yet: the folder it would be made in.
        const size_t slash = at.find_last_of('/');
        at = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : at.substr(0, slash);
    }
}

bool IsFolderOfThisUser(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool RegularFileSize(FILE* stream, std::uint64_t& size)
{
    struct stat info;
    if (!stream || fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

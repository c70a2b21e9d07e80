#include "util/utReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "util/utFilePaths.h"
#include "util/utSystemError.h"

namespace {
namespace fs = std::filesystem;

constexpr size_t kRandomChars = 6;  // the XXXXXX of mkstemp

// The file a write of target replaces: a symbolic link is followed, so the link stays a link.
std::string ResolvedTarget(const std::string& target)
{
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            return resolved.string();
    }
    return target;
}

fs::path FolderOf(const std::string& target)
{
    const fs::path folder = fs::path(target).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string TempPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    prefix.append(fs::path(target).filename().string()).append(1, '.');
    return prefix;
}

bool IsTempName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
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

int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}
}  // namespace

utReplaceFile::~utReplaceFile()
{
    Abandon();
}

bool utReplaceFile::Fail(int error)
{
    if (m_error == 0)
        m_error = error;
    return false;
}

std::wstring utReplaceFile::GetErrorText() const
{
    return m_error == 0 ? std::wstring() : utGetSystemErrorText(m_error);
}

bool utReplaceFile::Open(const std::wstring& target)
{
    Abandon();
    m_error = 0;
    if (target.empty())
        return Fail(ENOENT);
    m_target = ResolvedTarget(utNativePath(target));
    RemoveLeftovers(utWidePath(m_target));
    std::string pattern = (FolderOf(m_target) / TempPrefix(m_target)).string() + std::string(kRandomChars, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(ErrnoOr(EIO));
    m_temp = name.data();
    // The descriptor holds the lock until the file is renamed or removed; the stream writes
    // through a second one, so closing the stream never lets the lock go early.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const int streamFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_stream = streamFd >= 0 ? ::fdopen(streamFd, "wb") : nullptr;
    if (!m_stream) {
        Fail(ErrnoOr(EIO));
        if (streamFd >= 0)
            ::close(streamFd);
        ::unlink(m_temp.c_str());
        ::close(fd);
        m_temp.clear();
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool utReplaceFile::Write(const void* data, size_t size)
{
    if (!m_stream)
        return Fail(EBADF);
    if (m_error != 0)
        return false;
    if (size == 0)
        return true;
    errno = 0;
    if (std::fwrite(data, 1, size, m_stream) != size)
        return Fail(ErrnoOr(EIO));
    return true;
}

bool utReplaceFile::Commit()
{
    if (!m_stream)
        return Fail(EBADF);
    bool ok = m_error == 0;
    errno = 0;
    if (ok && std::fflush(m_stream) != 0)
        ok = Fail(ErrnoOr(EIO));
    struct stat st {};
    const mode_t mode = ::stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    if (ok && ::fchmod(fileno(m_stream), mode) != 0)
        ok = Fail(ErrnoOr(EIO));
    if (ok && ::fsync(fileno(m_stream)) != 0)
        ok = Fail(ErrnoOr(EIO));
    errno = 0;
    if (std::fclose(m_stream) != 0 && ok)
        ok = Fail(ErrnoOr(EIO));
    m_stream = nullptr;
    if (ok && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        ok = Fail(ErrnoOr(EIO));
    if (!ok) {
        Abandon();
        return false;
    }
    m_temp.clear();
    ::close(m_lockFd);
    m_lockFd = -1;
    // The rename is only durable once the folder's entry is on disk as well.
    const int folder = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void utReplaceFile::Abandon()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool utReplaceFile::WriteWhole(const std::wstring& target, const void* data, size_t size, int* error)
{
    utReplaceFile file;
    const bool ok = file.Open(target) && file.Write(data, size) && file.Commit();
    if (error)
        *error = file.GetError();
    return ok;
}

int utReplaceFile::RemoveLeftovers(const std::wstring& target)
{
    if (target.empty())
        return 0;
    const std::string resolved = ResolvedTarget(utNativePath(target));
    const fs::path folder = FolderOf(resolved);
    const std::string prefix = TempPrefix(resolved);
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempName(name, prefix))
            continue;
        const std::string path = it->path().string();
        struct stat before {};
        if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        // A write still going on holds its lock; a killed one held it only while it lived.
        if (::fstat(fd, &held) == 0 && held.st_ino == before.st_ino && held.st_dev == before.st_dev
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

/*
 * Replaces a file through a temporary one in the same folder. Open names, creates and locks it,
 * Write appends, and Commit flushes, syncs, closes and renames in that order. The first failure
 * stays in m_error and makes later writes and the commit fail until the next Open. Abandon, which
 * the destructor also runs, drops whatever was not committed. Apart from its random end a
 * temporary name follows from the target alone, which is how RemoveLeftovers recognises what
 * earlier writes left.
 */
#include "util/utReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/DiskFiles.h"
#include "util/utFilePaths.h"
#include "util/utLongWork.h"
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
    // A bare name such as "a.tsk" has no parent path; "." gives the folder scan and the temporary
    // path something to work with.
    const fs::path folder = fs::path(target).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// ".<name>." before the random characters; for a name too long to take 8 more bytes in its
// folder, ".<the name's start>~<its hash>." within the longest name the folder takes, so that
// every name the folder takes can be written, and each target's leftovers are still its own.
std::string TempPrefix(const std::string& target)
{
    const std::string name = fs::path(target).filename().string();
    const size_t longest = LongestFileName(FolderOf(target).string());
    std::string prefix(1, '.');
    if (name.size() + 2 + kRandomChars <= longest)
        return prefix.append(name).append(1, '.');
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "~%08x.", static_cast<unsigned>(hash));
    // If the longest name is 255 bytes, names up to 247 took the plain form above. A longer one
    // keeps 255 - 2 - 9 - 6 = 238 bytes, and the leading dot, the 10-byte tail and the random
    // characters fill it up to 255 again. A very small limit keeps 0 bytes instead of wrapping.
    const size_t room = longest > 2 + 9 + kRandomChars ? longest - 2 - 9 - kRandomChars : 0;
    size_t kept = std::min(room, name.size());
    // Cut between characters, not inside one.
    while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return prefix.append(name, 0, kept).append(tail);
}

bool IsTempName(const std::string& name, const std::string& prefix)
{
    // The exact length keeps targets apart: for "a" a match has 3 + 6 = 9 bytes, so ".a.b.XXXXXX"
    // with 11, which belongs to "a.b", is passed over.
    if (name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Callers set errno to 0 first. A failure that leaves it 0 must still give a nonzero code, because
// 0 in m_error means no failure.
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
    m_temp = (FolderOf(m_target) / TempPrefix(m_target)).string() + std::string(kRandomChars, 'X');
    int error = 0;
    m_stream = CreateLockedUniqueFile(m_temp, m_lock, error);
    if (!m_stream) {
        // With the name kept, Abandon would remove a file this object never created.
        m_temp.clear();
        return Fail(error);
    }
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

bool utReplaceFile::Commit(const std::function<bool()>& stillWanted, const std::function<void()>& step)
{
    if (!m_stream)
        return Fail(EBADF);
    bool ok = m_error == 0;
    errno = 0;
    if (ok && std::fflush(m_stream) != 0)
        ok = Fail(ErrnoOr(EIO));
    if (ok) {
        // The stream's buffer is empty: the sync uses only its file.
        int error = 0;
        utWorkAside([&] { error = SyncFileToDisk(m_stream, m_target); }, step);
        if (error != 0)
            ok = Fail(error);
    }
    errno = 0;
    // The stream is closed after a failure too, but the close's own error counts only if all went
    // well before.
    if (std::fclose(m_stream) != 0 && ok)
        ok = Fail(ErrnoOr(EIO));
    m_stream = nullptr;
    if (ok && stillWanted && !stillWanted())
        ok = Fail(ECANCELED);
    if (ok && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        ok = Fail(ErrnoOr(EIO));
    if (!ok) {
        Abandon();
        return false;
    }
    // The rename used up the temporary name; once forgotten, a later Abandon has nothing to
    // remove.
    m_temp.clear();
    m_lock.Release();
    // The rename is only durable once the folder's entry is on disk as well.
    const std::string folder = FolderOf(m_target).string();
    utWorkAside([&] { SyncFolder(folder); }, step);
    return true;
}

void utReplaceFile::Abandon()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    if (!m_temp.empty())
        std::remove(m_temp.c_str());
    m_temp.clear();
    m_lock.Release();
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
    // A folder that cannot be read, or an error midway, ends the scan without throwing, and the
    // count so far is the answer.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempName(name, prefix))
            continue;
        if (RemoveUnlockedFile(it->path().string()))
            ++removed;
    }
    return removed;
}

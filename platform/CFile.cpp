/*
 * Wraps a stdio stream on a disk file and turns its failures into CFileException with a cause, the
 * errno value and the path. Open gets a descriptor with the exact flags, then makes the stream
 * m_fp from it, on which the other methods work. A null m_fp means closed: reading, writing,
 * seeking and asking for position or length then throw, while Flush and Close do nothing. Bytes
 * pass through stdio's buffer, so a failed write may only show in a later call.
 */
#include "platform/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CException.h"
#include "platform/WideText.h"

namespace {
// Several errno values share a cause, so callers pass the number along as well: EROFS, for
// example, becomes accessDenied. A value not listed becomes genericException.
CFileException::Cause CauseOf(int err)
{
    switch (err) {
    case ENOENT: return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return CFileException::accessDenied;
    case ENOSPC:
    case EDQUOT: return CFileException::diskFull;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EISDIR:
    case EINVAL: return CFileException::badPath;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return CFileException::sharingViolation;
    default: return CFileException::genericException;
    }
}
}  // namespace

CFile::~CFile()
{
    if (m_fp)
        std::fclose(m_fp);  // errors cannot be reported from here; call Close to see them
}

CFile::CFile(const std::wstring& path, unsigned flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

bool CFile::Open(const std::wstring& path, unsigned flags, CFileException* error)
{
    if (m_fp) {
        if (error)
            *error = CFileException(CFileException::genericException, EBUSY, path);
        return false;
    }
    int oflags = O_CLOEXEC;
    const char* mode = "rb";
    // modeRead is 0 and cannot be tested for, so it is what remains; modeReadWrite wins when both
    // write bits are set.
    if (flags & modeReadWrite) {
        oflags |= O_RDWR;
        mode = "r+b";
    } else if (flags & modeWrite) {
        oflags |= O_WRONLY;
        mode = "wb";
    } else {
        oflags |= O_RDONLY;
    }
    // modeWrite | modeCreate (0x1001) gives O_WRONLY | O_CREAT | O_TRUNC. Without modeCreate the
    // file must exist, and it keeps its bytes until they are overwritten.
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    const std::string bytes = WidePathToBytes(path);  // file names are UTF-8 bytes
    const int fd = bytes.empty() ? (errno = ENOENT, -1) : ::open(bytes.c_str(), oflags, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CauseOf(errno), errno, path);
        return false;
    }
    // A directory can be opened for reading, so that case has to be turned away here.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::badPath, EISDIR, path);
        return false;
    }
    // fdopen with "wb" does not truncate: O_TRUNC above decided that.
    m_fp = ::fdopen(fd, mode);
    if (!m_fp) {
        // Saved first, since close may change errno; the descriptor is still ours until fdopen
        // succeeds.
        const int err = errno;
        ::close(fd);
        if (error)
            *error = CFileException(CauseOf(err), err, path);
        return false;
    }
    m_path = path;
    return true;
}

size_t CFile::Read(void* buffer, size_t count)
{
    if (!m_fp)
        throw CFileException(CFileException::genericException, EBADF, m_path);
    if (count == 0)
        return 0;
    const size_t n = std::fread(buffer, 1, count, m_fp);
    // A short count means the end of the file or an error. The clearerr below keeps this error
    // from making a later short read look like a failure.
    if (n < count && std::ferror(m_fp)) {
        const int err = errno;
        std::clearerr(m_fp);
        throw CFileException(CauseOf(err), err, m_path);
    }
    return n;
}

void CFile::Write(const void* buffer, size_t count)
{
    if (!m_fp)
        throw CFileException(CFileException::genericException, EBADF, m_path);
    if (count == 0)
        return;
    if (std::fwrite(buffer, 1, count, m_fp) != count) {
        const int err = errno;
        std::clearerr(m_fp);
        throw CFileException(CauseOf(err), err, m_path);
    }
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from)
{
    if (!m_fp)
        throw CFileException(CFileException::genericException, EBADF, m_path);
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (::fseeko(m_fp, static_cast<off_t>(offset), whence) != 0)
        throw CFileException(CFileException::genericException, errno, m_path);
    return GetPosition();
}

uint64_t CFile::GetPosition() const
{
    if (!m_fp)
        throw CFileException(CFileException::genericException, EBADF, m_path);
    const off_t pos = ::ftello(m_fp);
    if (pos < 0)
        throw CFileException(CFileException::genericException, errno, m_path);
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetLength() const
{
    if (!m_fp)
        throw CFileException(CFileException::genericException, EBADF, m_path);
    // Through the stream rather than fstat, so bytes still in the write buffer count.
    const off_t here = ::ftello(m_fp);
    if (here < 0 || ::fseeko(m_fp, 0, SEEK_END) != 0)
        throw CFileException(CFileException::genericException, errno, m_path);
    const off_t length = ::ftello(m_fp);
    // Seeking back comes first in the condition, so the position is restored even when the length
    // could not be read.
    if (::fseeko(m_fp, here, SEEK_SET) != 0 || length < 0)
        throw CFileException(CFileException::genericException, errno, m_path);
    return static_cast<uint64_t>(length);
}

void CFile::Flush()
{
    if (m_fp && std::fflush(m_fp) != 0) {
        const int err = errno;
        throw CFileException(CauseOf(err), err, m_path);
    }
}

void CFile::Close()
{
    if (!m_fp)
        return;
    // Cleared before fclose, which ends the stream even when it fails: neither a second Close nor
    // the destructor may close it again.
    FILE* fp = m_fp;
    m_fp = nullptr;
    // The last buffered bytes reach the disk here: a full disk shows up as a failed close.
    if (std::fclose(fp) != 0) {
        const int err = errno;
        throw CFileException(CauseOf(err), err, m_path);
    }
}

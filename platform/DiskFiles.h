// Files on disk as the program's savers and temporary files need them: names no one can have
// taken, locks that tell a file being written from one a killed write left behind, and data that
// is on the disk before a rename makes it the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// A new folder (mode 0700) or empty file (mode 0600) named after pattern, whose last six
// characters, "XXXXXX", are replaced so that nothing of that name existed: its path, or empty
// when none could be made.
std::string MakeUniqueFolder(const std::string& pattern);
std::string MakeUniqueFile(const std::string& pattern);

// An advisory lock on a whole file, held until Release or the object's end. Asking never waits: a
// lock that another holder has is refused.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when locked; otherwise the system's error code (ENOENT: no file; EWOULDBLOCK: another
    // holds it).
    int Lock(const std::string& path, bool shared);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    friend FILE* CreateLockedUniqueFile(std::string& pattern, FileLock& lock, int& error);
    int m_fd = -1;
};

// A new file named after pattern as MakeUniqueFile makes it, locked by lock until the lock is
// released (closing the stream keeps it); pattern becomes the file's path. The stream that writes
// it, or null with the system's error code in error (and no file).
FILE* CreateLockedUniqueFile(std::string& pattern, FileLock& lock, int& error);
// Gives the stream's file the permissions of the file at model (those of a new file when there is
// none) and writes it through to the disk: 0, or the system's error code of the first failure.
int SyncFileToDisk(FILE* stream, const std::string& model);
// Writes a folder's entries through to the disk: a rename in it is durable after this.
void SyncFolder(const std::string& folder);
// Removes a regular file of this user that nobody holds a lock on (what a killed write left);
// false when it is no such file, or is held.
bool RemoveUnlockedFile(const std::string& path);

// The longest name, in bytes, a file in folder can have (the file system's NAME_MAX); a folder
// not made yet answers for the nearest folder above it that is there. 255 when the system does
// not say.
size_t LongestFileName(const std::string& folder);

// A folder (not a link to one) that belongs to this user.
bool IsFolderOfThisUser(const std::string& path);

// The size of the file a stream reads when it is a regular file; false for anything else (a pipe,
// a device) or when the system does not say.
bool RegularFileSize(FILE* stream, std::uint64_t& size);

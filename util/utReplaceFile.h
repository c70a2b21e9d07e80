// A file written whole or not at all. The bytes go to a hidden temporary file beside the target
// (".<name>.XXXXXX", or for a name within 8 bytes of the longest its folder takes,
// ".<the name's start>~<a hash of the name>.XXXXXX" within that length); Commit flushes it to disk and renames it over the target, so until then the
// old file is untouched, and a failed or abandoned write removes the temporary file again.
//
// The temporary file stays locked (flock) while it is written, so that a later write of the same
// target can tell what a killed write left from a write still going on: Open removes the first
// kind and leaves the second alone.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/DiskFiles.h"

class utReplaceFile {
public:
    utReplaceFile() = default;
    // An uncommitted file is abandoned.
    ~utReplaceFile();
    utReplaceFile(const utReplaceFile&) = delete;
    utReplaceFile& operator=(const utReplaceFile&) = delete;

    // Removes the leftovers of earlier killed writes of target, then creates the temporary file.
    // A symbolic link is written through: the file it names is replaced.
    bool Open(const std::wstring& target);
    bool IsOpen() const { return m_stream != nullptr; }
    // Appends bytes; after the first failure every write fails.
    bool Write(const void* data, size_t size);
    // The temporary file's stream (nullptr while none is open), for a writer that seeks as it
    // writes. A failure met through it is handed back with SetError, and the file abandoned.
    FILE* GetStream() const { return m_stream; }
    // Records the system's error code of a failure met through GetStream (the first one counts).
    void SetError(int error) { Fail(error); }
    // Flushes and syncs the file, gives it the target's permissions (or those of a new file),
    // renames it over the target and syncs the folder. On failure the temporary file is removed.
    // stillWanted, when given, is asked once the new file is whole on the disk, right before the
    // rename: false abandons it (ECANCELED) and the target stays as it was. The syncs, which
    // take about a second for each gigabyte not yet on the disk, run on a thread of their own
    // while step, when given, is called about every few tens of milliseconds.
    bool Commit(const std::function<bool()>& stillWanted = {}, const std::function<void()>& step = {});
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    // The system's error code of the first failure (0 when none): ENOSPC, EROFS, EACCES, ...
    int GetError() const { return m_error; }
    // The system's text of that error, empty when there was none.
    std::wstring GetErrorText() const;
    const std::string& GetTempPath() const { return m_temp; }

    // Writes the bytes to target whole or not at all; error receives the system's code.
    static bool WriteWhole(const std::wstring& target, const void* data, size_t size, int* error = nullptr);
    // Removes the temporary files of earlier writes of target that no write holds any longer:
    // the exact name pattern only, regular files of this user only. Answers how many went.
    static int RemoveLeftovers(const std::wstring& target);

private:
    bool Fail(int error);

    std::string m_target;  // the file to replace (a link resolved)
    std::string m_temp;
    FILE* m_stream = nullptr;
    FileLock m_lock;  // held while the temporary file exists
    int m_error = 0;
};

// Structured-storage (compound) files: one file holding a tree of named storages and streams.
// The project file, the sibling products' files and the single-line font files are such files.
//
// The file is read whole when opened and written whole when closed: saving writes a temporary file
// in the target's folder and renames it over the target, so a failed save never leaves half a
// file. A file opened only to read under a lock that keeps writers out is read as it is used: each
// stream a piece at a time while its reader reads. While open, the file is locked (flock) so a second copy of the program cannot change it;
// readers that deny only writing (STGM_SHARE_DENY_WRITE) share it with each other.
#pragma once
#include <functional>
#include <memory>
#include <string>

class COleStreamFile;

// Storage mode flags, with the values the program's callers have always passed.
constexpr unsigned STGM_READ = 0x0;
constexpr unsigned STGM_WRITE = 0x1;
constexpr unsigned STGM_READWRITE = 0x2;
constexpr unsigned STGM_SHARE_EXCLUSIVE = 0x10;
constexpr unsigned STGM_SHARE_DENY_WRITE = 0x20;
constexpr unsigned STGM_SHARE_DENY_READ = 0x30;
constexpr unsigned STGM_SHARE_DENY_NONE = 0x40;
constexpr unsigned STGM_CREATE = 0x1000;
constexpr unsigned STGM_TRANSACTED = 0x10000;

class utSSFile {
public:
    // Names of storages and streams are at most this many characters (the format's limit).
    static constexpr size_t kMaxNameChars = 31;
    // Longest path accepted.
    static constexpr size_t kMaxPathChars = 4095;

    utSSFile();
    ~utSSFile();
    utSSFile(const utSSFile&) = delete;
    utSSFile& operator=(const utSSFile&) = delete;

    // True when the file starts with the compound-file signature.
    static bool IsStorageFile(const std::wstring& path);

    // Closes an open file first. Creating fails when the file exists and STGM_CREATE is not given.
    // The new file is written when it is closed.
    bool Create(const std::wstring& path, unsigned mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE);
    // Creates a file written as it is made, for a save that makes each element once in the order
    // the file keeps them: a storage's elements before the storage's next sibling, each stream
    // closed before the next element is made. Nothing can be opened, read, entered again or
    // replaced (refused with false). Each stream's bytes go to the temporary file beside path as
    // they are written, so the file is never held in memory whole; Close renames it over path and
    // Abandon removes it. The file is byte for byte the one Create would write.
    bool CreateWriteThrough(const std::wstring& path,
                            unsigned mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE);
    bool Open(const std::wstring& path, unsigned mode = STGM_READ | STGM_SHARE_EXCLUSIVE);
    // Releases every storage; a created or changed file is written now. False when that write
    // failed (the file on disk is then as it was before); a file written through also fails when
    // a stream of it is still open.
    bool Close();
    // As Close; a file written through asks stillWanted once it is whole on the disk, right
    // before it replaces the old one: false abandons it (GetLastError() then answers ECANCELED).
    // What then waits on the disk (the sync of the new file, the blocks of the old one given back
    // when its last hold goes) runs aside while step, when given, is called every few tens of
    // milliseconds.
    bool Close(const std::function<bool()>& stillWanted, const std::function<void()>& step = {});
    // Closes without writing: a created file never appears and an existing one stays exactly as
    // it was. For a save that failed half way.
    void Abandon();

    bool CreateStorage(const std::wstring& name, bool enter, unsigned mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE);
    bool OpenStorage(const std::wstring& name, unsigned mode = STGM_READ | STGM_SHARE_EXCLUSIVE);
    // Back to the parent storage; false (nothing changes) at the root.
    bool CloseStorage();

    // openFlags are the CFile flags: modeRead, modeWrite, modeReadWrite, modeCreate. Creating
    // replaces an existing element only with modeCreate.
    bool CreateStream(const std::wstring& name, COleStreamFile& stream, unsigned openFlags);
    bool OpenStream(const std::wstring& name, COleStreamFile& stream, unsigned openFlags);

    bool IsOpen() const;
    const std::wstring& GetPath() const;
    // The system's error code (ENOSPC, EROFS, EACCES, ...) of the last failed Create or Close;
    // 0 when it succeeded or the cause is not the system's.
    int GetLastError() const;
    // Depth of the current storage: 0 at the root, -1 while no file is open.
    int GetDepth() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

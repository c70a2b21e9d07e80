// A stream of a structured-storage file, opened by utSSFile into this object, which the caller
// owns and reads or writes through an archive. The stream's bytes are held in memory: opening
// reads the whole stream, and Flush or Close hands the written bytes back to the storage, which
// writes each stream whole when the file is saved.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/CFile.h"

class COleStreamFile : public CMemFile {
public:
    // Receives the stream's bytes: a copy from Flush, the stream's own buffer from Close, which
    // writes nothing more and so hands the bytes over rather than copying them.
    using Commit = std::function<bool(std::vector<uint8_t>&&)>;

    COleStreamFile() = default;
    ~COleStreamFile() override;

    // Refuses writing (CFileException accessDenied) to a stream opened for reading only.
    void Write(const void* buffer, size_t count) override;
    // Hands the bytes written so far to the storage; throws CFileException when the storage has
    // been closed or replaced in the meantime.
    void Flush() override;
    // Flushes a written stream and detaches; a closed stream may be opened again.
    void Close() override;

    bool IsOpen() const { return m_open; }

    // Used by utSSFile: fills the stream with its stored bytes and remembers where written bytes go
    // (no commit: read only).
    void Attach(std::vector<uint8_t> bytes, Commit commit);

private:
    bool m_open = false;
    bool m_dirty = false;
    Commit m_commit;
};

// A stream of a structured-storage file, opened by utSSFile into this object, which the caller
// owns and reads or writes through an archive. The stream's bytes are held in memory: opening
// reads the whole stream, and Flush or Close hands the written bytes back to the storage, which
// writes each stream whole when the file is saved. A stream of a file written as it is made
// (utSSFile::CreateWriteThrough) holds only a small buffer and hands its bytes on in pieces; so
// does a stream read from its source a piece at a time (AttachSource), which holds only the piece
// being read.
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

    // Receives a written-through stream's bytes in order, a piece at a time; false fails the
    // write. Then Finish ends the stream; false fails the close.
    using Sink = std::function<bool(const uint8_t* bytes, size_t count)>;
    using Finish = std::function<bool()>;
    // The bytes a written-through stream gathers before it hands them on.
    static constexpr size_t kThroughPiece = size_t(64) << 10;

    // Reads count bytes of a stream from offset into bytes; false when they cannot be read.
    using Source = std::function<bool(uint64_t offset, void* bytes, size_t count)>;
    // The bytes a stream read from its source holds at a time.
    static constexpr size_t kSourcePiece = size_t(256) << 10;

    // Refuses writing (CFileException accessDenied) to a stream opened for reading only.
    void Write(const void* buffer, size_t count) override;
    // A written-through stream can only be appended to: it reads nothing and seeks nowhere but
    // where it is (CFileException otherwise).
    size_t Read(void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    // A stream being read holds its bytes (or the piece being read) as a memory file does; a
    // written-through one reads nothing.
    bool ReadsInLine() const override { return !m_sink; }
    // Hands the bytes written so far to the storage; throws CFileException when the storage has
    // been closed or replaced in the meantime.
    void Flush() override;
    // Flushes a written stream and detaches; a closed stream may be opened again.
    void Close() override;

    bool IsOpen() const { return m_open; }

    // Used by utSSFile for a file opened only to read: the stream's length bytes are read from
    // source as they are asked for, kSourcePiece at a time; a source that fails throws
    // CFileException from the read. Seeking anywhere is allowed. Read only.
    void AttachSource(Source source, uint64_t length);

    // Used by utSSFile: fills the stream with its stored bytes and remembers where written bytes go
    // (no commit: read only).
    void Attach(std::vector<uint8_t> bytes, Commit commit);
    // Used by utSSFile for a file written as it is made: the stream starts empty, and its bytes go
    // to sink as they come (kThroughPiece at a time, the rest on Flush and Close).
    void AttachThrough(Sink sink, Finish finish);

private:
    // Hands the gathered bytes of a written-through stream on.
    void PassOn();
    // The piece of a stream read from its source that starts at offset becomes the one held.
    void TakePiece(uint64_t offset);
    void DropSource();

    bool m_open = false;
    bool m_dirty = false;
    Commit m_commit;
    Sink m_sink;
    Finish m_finish;
    std::vector<uint8_t> m_pending;  // written through, not yet handed on
    uint64_t m_passed = 0;           // handed on so far
    Source m_source;                 // read from here a piece at a time
    uint64_t m_sourceLength = 0;
    uint64_t m_pieceStart = 0;       // where in the stream the piece held starts
};

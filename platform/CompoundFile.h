// Compound files (structured storage): one file holding a tree of named storages and streams, read
// and written here through libgsf, which nothing else in the program calls. Names are UTF-8.
// utSSFile keeps the program's view of such a file (the tree, the modes, the locking and the
// replacing of the file on disk) and reads and writes it through these two classes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A compound file open for reading. A storage's elements are reached by their place in it, in the
// order the file keeps them; the current storage is the root after Open, and EnterStorage and
// LeaveStorage move down and up. Every failure leaves its reason in GetError.
class CompoundFileReader {
public:
    CompoundFileReader();
    ~CompoundFileReader();
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    // False when the file cannot be read or is no compound file. Opening again closes first.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    // The current storage's elements; 0 while nothing is open.
    int GetCount() const;
    // The element's name; false when there is no element at index or the file is damaged there.
    bool GetName(int index, std::string& name);
    // Whether the element is a storage (else a stream); false with the reason when there is no
    // element at index.
    bool IsStorage(int index, bool& storage);
    // The storage at index becomes the current one; false when it is no storage.
    bool EnterStorage(int index);
    // Back to the parent storage; false at the root.
    bool LeaveStorage();
    // 0 at the root, -1 while nothing is open.
    int GetDepth() const;
    // Reads the stream at index whole, 64 KB at a time; false when it is no stream or its bytes
    // cannot be read.
    bool ReadStream(int index, std::vector<uint8_t>& bytes);
    // The stream at index, to be read a piece at a time wherever the reader likes, for as long as
    // the object lives (also after the reader moved on or closed); null when it is no stream.
    std::unique_ptr<class CompoundStreamInput> OpenStream(int index);
    // Called after every 64 KB read, so that a window can be kept alive while a big file is read
    // (it must not throw); null for none.
    using ReadStepHook = void (*)();
    static void SetReadStepHook(ReadStepHook hook);

    // What the last failure was, empty when there was none.
    const std::string& GetError() const { return m_error; }

    struct Impl;

private:
    bool Fail(std::string reason);

    std::unique_ptr<Impl> m_impl;
    std::string m_error;
};

// One stream of a compound file, read in pieces: nothing of it is held but what a read asks for.
class CompoundStreamInput {
public:
    ~CompoundStreamInput();
    CompoundStreamInput(const CompoundStreamInput&) = delete;
    CompoundStreamInput& operator=(const CompoundStreamInput&) = delete;

    uint64_t GetSize() const { return m_size; }
    // Reads count bytes from offset, 64 KB at a time (calling the reader's step hook after each);
    // false when they are not all there or cannot be read.
    bool ReadAt(uint64_t offset, void* bytes, size_t count);

    struct Impl;
    explicit CompoundStreamInput(std::unique_ptr<Impl> impl, uint64_t size);

private:
    std::unique_ptr<Impl> m_impl;
    uint64_t m_size = 0;
};

// A compound file written element by element into a file the caller opened and keeps (a temporary
// file that it renames over the target once Finish succeeded): a storage's elements before the
// storage's next sibling, each stream's bytes before the next element. Each stream's bytes go into
// the file as they are written; the header and the tables are written at the end, seeking back,
// so the file must be seekable. The same elements in the same order give the same bytes.
class CompoundFileWriter {
public:
    CompoundFileWriter();
    // Lets go of an unfinished file (what it wrote stays in the caller's file, which the caller
    // throws away).
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // Starts the file at the start of file, which stays open: finishing flushes it. path names it
    // in the library's messages. False (GetError ENOMEM) when the library cannot start it.
    bool Start(FILE* file, const std::string& path);

    // Adds a storage to the current one; with enter it becomes the current storage until
    // EndStorage. False while a stream is being written or when the library refuses the name.
    bool BeginStorage(const std::string& name, bool enter);
    // Ends the current storage; false at the root or while a stream is being written.
    bool EndStorage();
    // Adds a stream to the current storage and makes it the one written; false while another is.
    bool BeginStream(const std::string& name);
    // Appends to the stream being written. After the first failed write, later bytes are dropped
    // and every write and Finish fail.
    bool Write(const void* bytes, size_t count);
    // Ends the stream being written; false when there is none.
    bool EndStream();
    bool InStream() const;

    // Ends every storage and the file and flushes it; false when a write the library reports
    // failed. The library passes over some failures of the file beneath it (a full disk): the
    // caller's own flush and sync of the file find those.
    bool Finish();
    // The system's error code of the first failure (EIO when the library gave none); 0 while none.
    int GetError() const { return m_error; }

    struct Impl;

private:
    void Fail();

    std::unique_ptr<Impl> m_impl;
    int m_error = 0;
};

// The bytes of the file entry name at the top of the ZIP archive at path; false when the archive
// does not read or has no such file entry.
bool ReadZipEntry(const std::string& path, const std::string& name, std::string& bytes);

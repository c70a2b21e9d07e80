// The compound-file format (the structured-storage files of the project, the sibling products and
// the single-line fonts) read and written through libgsf. Names are the system's (UTF-8); the tree
// itself, its rules and its files on disk are utSSFile's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Receives a compound file's elements depth first, each storage's children in the file's order.
// A false answer stops the reading.
class CompoundFileSink {
public:
    virtual ~CompoundFileSink() = default;
    virtual bool EnterStorage(const std::string& name) = 0;
    virtual void LeaveStorage() = 0;
    virtual bool Stream(const std::string& name, std::vector<uint8_t>&& bytes) = 0;
};

// Reads the whole file into the sink; false when it is no compound file, is damaged or the sink
// stopped it.
bool ReadCompoundFile(const std::string& path, CompoundFileSink& sink);

// Builds a compound file in memory: storages are begun and ended around their children.
class CompoundFileWriter {
public:
    CompoundFileWriter();
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // False when the file could not be begun (no memory).
    bool IsReady() const;
    bool BeginStorage(const std::string& name);
    // Ends the storage begun last; also after a failure inside it, so it is left in a sane state.
    bool EndStorage();
    bool AddStream(const std::string& name, const uint8_t* bytes, size_t size);
    // Ends the file; false when it could not be completed.
    bool Finish();
    // The finished file's bytes, valid while the writer lives; false when there are none.
    bool GetBytes(const uint8_t*& bytes, size_t& size) const;

private:
    struct Impl;
    Impl* m_impl;
};

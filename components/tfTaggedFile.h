// The records of a tagged-record file, in file order, the file identifier first.
#pragma once
#include <list>
#include <memory>

#include "components/tfTaggedRecord.h"

class tfTaggedFile {
public:
    tfTaggedFile() = default;
    virtual ~tfTaggedFile() = default;
    tfTaggedFile(const tfTaggedFile&) = delete;
    tfTaggedFile& operator=(const tfTaggedFile&) = delete;

    // A file identifier goes to the head (8 when there is one already), anything else to the tail.
    // 2 for none.
    int AddRecord(std::unique_ptr<tfTaggedRecord> record);
    // The file identifier, which must come first. 3 no stream, 6 records already held, 7 another
    // record, 10 none could be read.
    int ReadFirstRecord(tfStreamIO* stream);
    // The records after the identifier up to the end of the stream. 0 at the end, 5 when nothing
    // was read at all, 10 for a record that cannot be read, 8 for a second identifier; the records
    // read so far stay.
    int ReadAllRecords(tfStreamIO* stream);
    // Every record in order. 3 no stream, 5 no records, else the first record's failing code.
    int WriteAllRecords(tfStreamIO* stream) const;
    void Clear() { m_records.clear(); }

    const std::list<std::unique_ptr<tfTaggedRecord>>& GetRecords() const { return m_records; }

private:
    std::list<std::unique_ptr<tfTaggedRecord>> m_records;
};

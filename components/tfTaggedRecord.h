// The records of the tagged-record (component) files: a 10-byte header (tag, two 16-bit values,
// the record's whole length) and a payload the tag decides. Each record kind registers a factory
// for its tag; records of tags without one are kept whole as tfUnknownRecord.
#pragma once
#include <cstdint>
#include <memory>

#include "util/tfStreamIO.h"

class tfTaggedRecord {
public:
    static constexpr uint32_t kHeaderSize = 10;
    static constexpr uint16_t kFileIdentifierTag = 2;

    // A new record: value A 0, value B 1, the length of a bare header. Kinds with a payload set
    // the length from CalculateRecordSize once they are filled (UpdateLength).
    explicit tfTaggedRecord(uint16_t tag = 0) : m_tag(tag) {}
    virtual ~tfTaggedRecord() = default;

    // The header; each kind writes its payload after it. Codes 0, 3, 9.
    virtual int Write(tfStreamIO* stream) const;
    // Bytes the record takes, header included.
    virtual uint32_t CalculateRecordSize() const { return kHeaderSize; }

    // Codes 0, 3, 10. atEnd (when given) tells whether the stream ended before the header's
    // first byte, that is cleanly between records.
    int ReadHeader(tfStreamIO* stream, bool* atEnd = nullptr);
    // Takes the four header fields of another record, so a record read from a file keeps its
    // header exactly.
    void CopyHeader(const tfTaggedRecord& other);
    void UpdateLength() { m_length = CalculateRecordSize(); }

    uint16_t GetTag() const { return m_tag; }
    uint16_t GetValueA() const { return m_valueA; }
    uint16_t GetValueB() const { return m_valueB; }
    uint32_t GetLength() const { return m_length; }
    bool IsFileIdentifier() const { return m_tag == kFileIdentifierTag; }

    // A factory takes the header already read and the stream at the payload, and answers a new
    // record of its kind with the payload read, or none.
    using Factory = std::unique_ptr<tfTaggedRecord> (*)(const tfTaggedRecord& header, tfStreamIO* stream);
    // Puts the factory at the head of the registry; the first entry for a tag is the one used.
    static void RegisterFactory(uint16_t tag, Factory factory);
    // Takes the first entry of that tag and factory out again; false when there is none.
    static bool UnregisterFactory(uint16_t tag, Factory factory);
    static Factory FindFactory(uint16_t tag);

protected:
    // The header with the given tag and length.
    int WriteHeader(tfStreamIO* stream, uint16_t tag, uint32_t length) const;
    // This record's header, then the payload writer's answer (false gives 9).
    template <class F>
    int WriteWithPayload(tfStreamIO* stream, F payload) const
    {
        if (const int code = tfTaggedRecord::Write(stream); code != tfResultOk)
            return code;
        return payload() ? tfResultOk : tfResultWriteFailed;
    }

    uint16_t m_tag;
    uint16_t m_valueA = 0;
    uint16_t m_valueB = 1;
    uint32_t m_length = kHeaderSize;
};

// One record from the stream: the header, then the payload through the tag's factory (which may
// read exactly the payload the header announces), or kept whole as a tfUnknownRecord. None when
// it cannot be read; code (when given) then says why: 3 no stream, 5 the stream ended cleanly
// before the record, 10 reading failed or the payload disagrees with the header's length.
std::unique_ptr<tfTaggedRecord> tfReadTaggedRecord(tfStreamIO* stream, int* code = nullptr);

// The factory of a record kind R (with its kTag, a default constructor and ReadPayload): the
// header must carry R's tag and there must be a stream; the record keeps the header exactly and
// is none when its payload gives any code but 0.
template <class R>
std::unique_ptr<tfTaggedRecord> tfCreateRecord(const tfTaggedRecord& header, tfStreamIO* stream)
{
    if (header.GetTag() != R::kTag || !stream)
        return nullptr;
    auto record = std::make_unique<R>();
    record->CopyHeader(header);
    if (record->ReadPayload(stream) != tfResultOk)
        return nullptr;
    return record;
}

// An embedded record inside another's payload: its header (the tag is not checked), then its
// payload through ReadPayload, which must take exactly the length the header gives. Codes 0,
// 3, 10, or the payload's own.
template <class R>
int tfReadEmbeddedRecord(R& record, tfStreamIO* stream)
{
    if (const int code = record.ReadHeader(stream); code != tfResultOk)
        return code;
    if (record.GetLength() < tfTaggedRecord::kHeaderSize)
        return tfResultReadFailed;
    tfStreamWindow payload(stream, record.GetLength() - tfTaggedRecord::kHeaderSize);
    if (const int code = record.ReadPayload(&payload); code != tfResultOk)
        return code;
    return payload.Left() == 0 ? tfResultOk : tfResultReadFailed;
}

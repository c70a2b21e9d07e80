/*
 * Reads and writes record headers and picks, by tag, the code that reads a payload.
 * tfReadTaggedRecord reads a header into a temporary record, looks its tag up in the registry and
 * hands the factory a window over the payload, or keeps the bytes in a tfUnknownRecord. A factory
 * must therefore be registered before the stream is read, or its records end up as unknown ones.
 */
#include "components/tfTaggedRecord.h"

#include <forward_list>

#include "components/tfUnknownRecord.h"

namespace {
struct FactoryEntry {
    uint16_t tag;
    tfTaggedRecord::Factory factory;
};

// Filled before start-up and by tests; searched from the head.
std::forward_list<FactoryEntry>& Registry()
{
    // Built at the first call, so a static initialiser in another source file can register before
    // this file's own statics are set up.
    static std::forward_list<FactoryEntry> registry;
    return registry;
}
}  // namespace

void tfTaggedRecord::RegisterFactory(uint16_t tag, Factory factory)
{
    if (factory)
        Registry().push_front({tag, factory});
}

bool tfTaggedRecord::UnregisterFactory(uint16_t tag, Factory factory)
{
    auto& registry = Registry();
    // A singly linked list can only erase the node after a given one, so before trails it by one
    // step. Removing the newest entry for a tag uncovers the older one.
    for (auto before = registry.before_begin(), it = registry.begin(); it != registry.end(); before = it++)
        if (it->tag == tag && it->factory == factory) {
            registry.erase_after(before);
            return true;
        }
    return false;
}

tfTaggedRecord::Factory tfTaggedRecord::FindFactory(uint16_t tag)
{
    for (const FactoryEntry& entry : Registry())
        if (entry.tag == tag)
            return entry.factory;
    return nullptr;
}

int tfTaggedRecord::WriteHeader(tfStreamIO* stream, uint16_t tag, uint32_t length) const
{
    if (!stream)
        return tfResultNoStream;
    const bool ok = tfWriteUInt16(stream, tag) && tfWriteUInt16(stream, m_valueA) &&
                    tfWriteUInt16(stream, m_valueB) && tfWriteUInt32(stream, length);
    return ok ? tfResultOk : tfResultWriteFailed;
}

int tfTaggedRecord::Write(tfStreamIO* stream) const
{
    // The length is computed afresh, not taken from m_length, and the call is virtual, so derived
    // kinds get their full size into the header.
    return WriteHeader(stream, m_tag, CalculateRecordSize());
}

int tfTaggedRecord::ReadHeader(tfStreamIO* stream, bool* atEnd)
{
    if (atEnd)
        *atEnd = false;
    if (!stream)
        return tfResultNoStream;
    // The first byte alone, so that the end of the stream between two records is told apart from
    // a header cut short.
    uint8_t low = 0, high = 0;
    if (!tfReadUInt8(stream, low)) {
        if (atEnd)
            *atEnd = stream->IsEof();
        return tfResultReadFailed;
    }
    uint16_t a = 0, b = 0;
    uint32_t length = 0;
    if (!tfReadUInt8(stream, high) || !tfReadUInt16(stream, a) || !tfReadUInt16(stream, b) ||
        !tfReadUInt32(stream, length))
        return tfResultReadFailed;
    // Low byte first: 0x02 then 0x01 gives 2 + 256 = 258. The fields change only once the whole
    // header is read, so a short one leaves them as they were.
    m_tag = static_cast<uint16_t>(low | high << 8);
    m_valueA = a;
    m_valueB = b;
    m_length = length;
    return tfResultOk;
}

void tfTaggedRecord::CopyHeader(const tfTaggedRecord& other)
{
    m_tag = other.m_tag;
    m_valueA = other.m_valueA;
    m_valueB = other.m_valueB;
    m_length = other.m_length;
}

std::unique_ptr<tfTaggedRecord> tfReadTaggedRecord(tfStreamIO* stream, int* code)
{
    int dummy = 0;
    int& result = code ? *code : dummy;
    if (!stream) {
        result = tfResultNoStream;
        return nullptr;
    }
    tfTaggedRecord header;
    bool atEnd = false;
    if (header.ReadHeader(stream, &atEnd) != tfResultOk) {
        result = atEnd ? tfResultNothing : tfResultReadFailed;
        return nullptr;
    }
    // Set in advance, so that the early returns below report failure without setting it
    // themselves.
    result = tfResultReadFailed;
    // A length below the header's own cannot hold a payload.
    if (header.GetLength() < tfTaggedRecord::kHeaderSize)
        return nullptr;
    // The length check above keeps the subtraction below from wrapping; a length of 26 gives a
    // window of 16 bytes.
    if (const tfTaggedRecord::Factory factory = tfTaggedRecord::FindFactory(header.GetTag())) {
        // The factory sees only this record's payload, and must read all of it.
        tfStreamWindow payload(stream, header.GetLength() - tfTaggedRecord::kHeaderSize);
        std::unique_ptr<tfTaggedRecord> record = factory(header, &payload);
        if (!record || payload.Left() != 0)
            return nullptr;
        result = tfResultOk;
        return record;
    }
    auto record = std::make_unique<tfUnknownRecord>(header);
    if (record->ReadPayload(stream) != tfResultOk)
        return nullptr;
    result = tfResultOk;
    return record;
}

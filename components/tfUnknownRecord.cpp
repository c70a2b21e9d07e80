/*
 * Carries a record's payload as raw bytes from reading to writing, holding its real tag apart from
 * the one it shows in memory.
 */
#include "components/tfUnknownRecord.h"

tfUnknownRecord::tfUnknownRecord(const tfTaggedRecord& header)
    : tfTaggedRecord(kUnknownTag), m_originalTag(header.GetTag())
{
    CopyHeader(header);
    // CopyHeader has just overwritten the tag. With 1 back in place, a record read with tag 2 does
    // not pass for a file identifier.
    m_tag = kUnknownTag;
}

int tfUnknownRecord::ReadPayload(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    // The length is tested first because 4 - 10 would wrap to a huge unsigned count.
    if (m_length < kHeaderSize || !tfReadBytes(stream, m_length - kHeaderSize, m_payload))
        return tfResultReadFailed;
    return tfResultOk;
}

int tfUnknownRecord::Write(tfStreamIO* stream) const
{
    const int result = WriteHeader(stream, m_originalTag, CalculateRecordSize());
    if (result != tfResultOk)
        return result;
    return stream->Write(m_payload.data(), m_payload.size()) ? tfResultOk : tfResultWriteFailed;
}

uint32_t tfUnknownRecord::CalculateRecordSize() const
{
    return kHeaderSize + static_cast<uint32_t>(m_payload.size());
}

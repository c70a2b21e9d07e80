// A record of a tag that has no factory: kept with its header and payload so that it can be
// written back unchanged.
#pragma once
#include <vector>

#include "components/tfTaggedRecord.h"

class tfUnknownRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kUnknownTag = 1;

    // From a header already read; the payload follows with ReadPayload.
    explicit tfUnknownRecord(const tfTaggedRecord& header);

    // The length - 10 bytes after the header. Codes 0, 3, 10 (also for a length below 10).
    int ReadPayload(tfStreamIO* stream);
    // The header with the tag it was read with, then the payload unchanged.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    uint16_t GetOriginalTag() const { return m_originalTag; }
    const std::vector<uint8_t>& GetPayload() const { return m_payload; }

private:
    uint16_t m_originalTag;
    std::vector<uint8_t> m_payload;
};

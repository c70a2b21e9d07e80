// Depth and colour grids of a depth camera (tags 14 and 15). The program reads, holds and writes
// them back without using them.
#pragma once
#include <cstdint>
#include <vector>

#include "components/tfTaggedRecord.h"

// Version 1, a depth value (held, not interpreted), width w and height h, then w x h 16-bit
// samples.
class KinectDepthData {
public:
    static constexpr uint16_t kVersion = 1;

    // 6 when samples are held already, 4 for a later version, 10 when the samples exceed the
    // bytes left (checked before they are allocated) or cannot be read.
    int Read(tfStreamIO* stream);
    // 5 without samples.
    int Write(tfStreamIO* stream) const;
    uint32_t GetSize() const { return 8 + 2 * static_cast<uint32_t>(m_samples.size()); }
    // w x h samples of 0; false when w x h is 0.
    bool SetSize(uint16_t width, uint16_t height);

    uint16_t m_version = kVersion;
    uint16_t m_depth = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    std::vector<uint16_t> m_samples;
};

// Version 1, width w and height h, then w x h colours of three bytes.
class KinectImageData {
public:
    static constexpr uint16_t kVersion = 1;

    // The codes of KinectDepthData::Read.
    int Read(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const;
    uint32_t GetSize() const { return 6 + static_cast<uint32_t>(m_colours.size()); }
    bool SetSize(uint16_t width, uint16_t height);

    uint16_t m_version = kVersion;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    std::vector<uint8_t> m_colours;
};

class tfKinectDepthDataRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 14;

    tfKinectDepthDataRecord() : tfTaggedRecord(kTag) { UpdateLength(); }
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfKinectDepthDataRecord>(header, stream);
    }

    int ReadPayload(tfStreamIO* stream) { return m_data.Read(stream); }
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + m_data.GetSize(); }

    KinectDepthData m_data;
};

class tfKinectImageDataRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 15;

    tfKinectImageDataRecord() : tfTaggedRecord(kTag) { UpdateLength(); }
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfKinectImageDataRecord>(header, stream);
    }

    int ReadPayload(tfStreamIO* stream) { return m_data.Read(stream); }
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + m_data.GetSize(); }

    KinectImageData m_data;
};

// The records of a component file that describe the file rather than the component: the file
// identifier, the time it was written, version numbers, the writing application's name, a preview
// image, the category and the units. All but the identifier and the units are read, held and
// written back unchanged; nothing in the program interprets them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "components/tfTaggedRecord.h"

class tfFileIdentifierRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 2;
    // The GUID {A4AE827D-6991-43F7-A375-09DDF91359E7} in its stored byte order.
    static const uint8_t kIdentifier[16];

    tfFileIdentifierRecord() : tfTaggedRecord(kTag) { UpdateLength(); }
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfFileIdentifierRecord>(header, stream);
    }

    // 10 when the 16 bytes cannot be read, 7 when they are not the identifier.
    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 16; }
};

class tfTimeRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 3;

    // The current time.
    tfTimeRecord();
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfTimeRecord>(header, stream);
    }

    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 8; }

    // Seconds since 1 January 1970.
    int64_t m_time = 0;
};

class tfVersionInfoRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 4;

    tfVersionInfoRecord(uint16_t first = 0, uint16_t second = 0);
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfVersionInfoRecord>(header, stream);
    }

    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 4; }

    uint16_t m_first = 0;
    uint16_t m_second = 0;
};

// A text: the marker byte 1, a 16-bit count of UTF-16 units, the units.
class tfTextRecord : public tfTaggedRecord {
public:
    tfTextRecord(uint16_t tag, const std::wstring& text);

    // 4 for a marker other than 1; 10 when the count's units are not in the record.
    int ReadPayload(tfStreamIO* stream);
    // 9 also for a text longer than a 16-bit count holds.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    const std::wstring& GetText() const { return m_text; }
    void SetText(const std::wstring& text);

protected:
    std::wstring m_text;
};

class tfAppNameRecord : public tfTextRecord {
public:
    static constexpr uint16_t kTag = 5;
    explicit tfAppNameRecord(const std::wstring& text = {}) : tfTextRecord(kTag, text) {}
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfAppNameRecord>(header, stream);
    }
};

class tfCategoryRecord : public tfTextRecord {
public:
    static constexpr uint16_t kTag = 7;
    explicit tfCategoryRecord(const std::wstring& text = {}) : tfTextRecord(kTag, text) {}
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfCategoryRecord>(header, stream);
    }
};

// A preview image, held as the bytes it was stored with.
class tfThumbnailRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 6;

    explicit tfThumbnailRecord(std::vector<uint8_t> bytes = {});
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfThumbnailRecord>(header, stream);
    }

    // 10 when the size exceeds what the record holds; nothing is allocated for it then.
    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class tfUnitsRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 16;
    static constexpr uint32_t kMillimetres = 1;

    explicit tfUnitsRecord(uint32_t units = kMillimetres);
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfUnitsRecord>(header, stream);
    }

    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override { return kHeaderSize + 4; }

    // Anything but 1 is inches.
    bool IsMillimetres() const { return m_units == kMillimetres; }

    uint32_t m_units = kMillimetres;
};

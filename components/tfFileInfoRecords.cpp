/*
 * Reads and writes the records that describe the file itself. Each ReadPayload takes its fields in
 * the order in which Write puts them out, and Write passes its fields as a lambda to
 * WriteWithPayload. A change to a payload therefore has to be made in three places: ReadPayload,
 * Write and CalculateRecordSize.
 */
#include "components/tfFileInfoRecords.h"

#include <cstring>
#include <ctime>

#include "platform/WideText.h"

const uint8_t tfFileIdentifierRecord::kIdentifier[16] = {0x7D, 0x82, 0xAE, 0xA4, 0x91, 0x69, 0xF7, 0x43,
                                                         0xA3, 0x75, 0x09, 0xDD, 0xF9, 0x13, 0x59, 0xE7};

// ---- identifier ----

int tfFileIdentifierRecord::ReadPayload(tfStreamIO* stream)
{
    uint8_t bytes[16];
    if (!tfRead16Bytes(stream, bytes))
        return tfResultReadFailed;
    return std::memcmp(bytes, kIdentifier, sizeof bytes) == 0 ? tfResultOk : tfResultNotIdentifier;
}

int tfFileIdentifierRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] { return tfWrite16Bytes(stream, kIdentifier); });
}

// ---- time ----

tfTimeRecord::tfTimeRecord() : tfTaggedRecord(kTag), m_time(static_cast<int64_t>(std::time(nullptr)))
{
    // CalculateRecordSize is virtual, and a base constructor cannot reach the override of a class
    // still to be built. Each record class therefore refreshes its length in its own constructor.
    UpdateLength();
}

int tfTimeRecord::ReadPayload(tfStreamIO* stream)
{
    return tfRead8Bytes(stream, &m_time) ? tfResultOk : tfResultReadFailed;
}

int tfTimeRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] { return tfWrite8Bytes(stream, &m_time); });
}

// ---- version ----

tfVersionInfoRecord::tfVersionInfoRecord(uint16_t first, uint16_t second)
    : tfTaggedRecord(kTag), m_first(first), m_second(second)
{
    UpdateLength();
}

int tfVersionInfoRecord::ReadPayload(tfStreamIO* stream)
{
    // The numbers are read in order; if the second is missing, m_first has already been replaced.
    return tfReadUInt16(stream, m_first) && tfReadUInt16(stream, m_second) ? tfResultOk : tfResultReadFailed;
}

int tfVersionInfoRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] { return tfWriteUInt16(stream, m_first) && tfWriteUInt16(stream, m_second); });
}

// ---- texts ----

tfTextRecord::tfTextRecord(uint16_t tag, const std::wstring& text) : tfTaggedRecord(tag), m_text(text)
{
    // This serves the application name and category records as well, since neither overrides the
    // size calculation.
    UpdateLength();
}

void tfTextRecord::SetText(const std::wstring& text)
{
    m_text = text;
    UpdateLength();
}

int tfTextRecord::ReadPayload(tfStreamIO* stream)
{
    uint8_t marker = 0;
    uint16_t count = 0;
    if (!tfReadUInt8(stream, marker))
        return tfResultReadFailed;
    // Checked before the count, because nothing is known of the layout behind another marker.
    if (marker != 1)
        return tfResultNewerVersion;
    if (!tfReadUInt16(stream, count))
        return tfResultReadFailed;
    std::vector<uint8_t> units;
    // Two bytes a unit: the largest count, 65535, asks for 131070 bytes.
    if (!tfReadBytes(stream, 2 * uint64_t{count}, units))
        return tfResultReadFailed;
    // The old text is replaced only once all units are in, so a failed read leaves it alone.
    m_text = Utf16LEToWide(units.data(), count);
    return tfResultOk;
}

int tfTextRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] { return tfWriteString(stream, m_text); });
}

// The string size has to cover the marker and the count as well as the units: three units take 1 +
// 2 + 6 = 9 bytes after the header.
uint32_t tfTextRecord::CalculateRecordSize() const { return kHeaderSize + tfGetStringSize(m_text); }

// ---- thumbnail ----

tfThumbnailRecord::tfThumbnailRecord(std::vector<uint8_t> bytes) : tfTaggedRecord(kTag), m_bytes(std::move(bytes))
{
    UpdateLength();
}

int tfThumbnailRecord::ReadPayload(tfStreamIO* stream)
{
    uint32_t size = 0;
    if (!tfReadUInt32(stream, size))
        return tfResultReadFailed;
    // tfReadBytes refuses a size beyond the bytes the record has left before taking any memory.
    return tfReadBytes(stream, size, m_bytes) ? tfResultOk : tfResultReadFailed;
}

int tfThumbnailRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] {
        return tfWriteUInt32(stream, static_cast<uint32_t>(m_bytes.size())) &&
               stream->Write(m_bytes.data(), m_bytes.size());
    });
}

uint32_t tfThumbnailRecord::CalculateRecordSize() const
{
    // The 4 is the size field in front of the image, so 1000 image bytes give a payload of 1004.
    return kHeaderSize + 4 + static_cast<uint32_t>(m_bytes.size());
}

// ---- units ----

tfUnitsRecord::tfUnitsRecord(uint32_t units) : tfTaggedRecord(kTag), m_units(units) { UpdateLength(); }

int tfUnitsRecord::ReadPayload(tfStreamIO* stream)
{
    // Any value is accepted and kept as it is, so an unfamiliar one is written back unchanged.
    return tfReadUInt32(stream, m_units) ? tfResultOk : tfResultReadFailed;
}

int tfUnitsRecord::Write(tfStreamIO* stream) const
{
    return WriteWithPayload(stream, [&] { return tfWriteUInt32(stream, m_units); });
}

// The tagged binary stream of the component files: an abstract byte stream, the little-endian
// helpers every tagged record is written with, and the records' result codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result codes of the tagged records. Records that need more add their own.
enum tfResult : int {
    tfResultOk = 0,
    tfResultNoMemory = 2,      // or an item that could not be created or appended
    tfResultNoStream = 3,
    tfResultNewerVersion = 4,
    tfResultWriteFailed = 9,
    tfResultReadFailed = 10,
};

class tfStreamIO {
public:
    virtual ~tfStreamIO() = default;
    // Each answers true only when all count bytes were transferred.
    virtual bool Read(void* buffer, size_t count) = 0;
    virtual bool Write(const void* buffer, size_t count) = 0;
};

// A stream over bytes in memory. Reading starts at the beginning; a read that would run past the
// end transfers nothing and fails. A write limit lets callers (and tests) see a full medium.
class tfMemoryStream : public tfStreamIO {
public:
    tfMemoryStream() = default;
    explicit tfMemoryStream(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}

    bool Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;

    const std::vector<uint8_t>& Data() const { return m_data; }
    size_t Position() const { return m_readPos; }
    size_t BytesLeft() const { return m_data.size() - m_readPos; }
    void Rewind() { m_readPos = 0; }
    // Writes that would take the stream past maxBytes fail and write nothing.
    void SetWriteLimit(size_t maxBytes) { m_writeLimit = maxBytes; }

private:
    std::vector<uint8_t> m_data;
    size_t m_readPos = 0;
    size_t m_writeLimit = SIZE_MAX;
};

// Fixed-size values, little-endian. All fail (false) on a null stream.
bool tfWriteUInt8(tfStreamIO* stream, uint8_t value);
bool tfWriteUInt16(tfStreamIO* stream, uint16_t value);
bool tfWriteUInt32(tfStreamIO* stream, uint32_t value);
bool tfReadUInt8(tfStreamIO* stream, uint8_t& value);
bool tfReadUInt16(tfStreamIO* stream, uint16_t& value);
bool tfReadUInt32(tfStreamIO* stream, uint32_t& value);

// Blocks of 8, 16 and 24 bytes (a double, two or three doubles, a UUID) as they lie in memory,
// which on our little-endian targets is the stored byte order.
bool tfWrite8Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite16Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite24Bytes(tfStreamIO* stream, const void* bytes);
bool tfRead8Bytes(tfStreamIO* stream, void* bytes);
bool tfRead16Bytes(tfStreamIO* stream, void* bytes);
bool tfRead24Bytes(tfStreamIO* stream, void* bytes);

// A string: the byte 1, a 16-bit count of UTF-16 units, the units without terminator. Writing
// fails for a text of more than 65,535 units; reading fails unless the first byte is 1.
bool tfWriteString(tfStreamIO* stream, const std::wstring& text);
bool tfReadString(tfStreamIO* stream, std::wstring& text);
// Bytes tfWriteString writes: 3 + 2 x UTF-16 units.
uint32_t tfGetStringSize(const std::wstring& text);

// A 32-bit value behind a 16-bit byte count that is always 4; any other stored count fails.
bool tfWriteSizedUInt32(tfStreamIO* stream, uint32_t value);
bool tfReadSizedUInt32(tfStreamIO* stream, uint32_t& value);

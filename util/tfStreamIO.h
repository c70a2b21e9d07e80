// The tagged binary stream of the component files: an abstract byte stream, the little-endian
// helpers every tagged record is written with, and the records' result codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result codes of the tagged records, files and payloads.
enum tfResult : int {
    tfResultOk = 0,
    tfResultNoMemory = 2,      // or an item that could not be created or appended
    tfResultNoStream = 3,
    tfResultNewerVersion = 4,  // or an unsupported marker in a payload
    tfResultNothing = 5,       // nothing to write, or a read that ended without any record
    tfResultNotEmpty = 6,      // the target already holds data
    tfResultNotIdentifier = 7, // the first record is not a valid file identifier
    tfResultSecondIdentifier = 8,
    tfResultWriteFailed = 9,
    tfResultReadFailed = 10,
};

class tfStreamIO {
public:
    virtual ~tfStreamIO() = default;
    // The stream cannot be used.
    virtual bool IsBad() const = 0;
    // Each answers true only when all count bytes were transferred; 0 bytes always succeed on a
    // usable stream.
    virtual bool Read(void* buffer, size_t count) = 0;
    virtual bool Write(const void* buffer, size_t count) = 0;
    // To offset from the start, or by offset from the current position.
    virtual bool Seek(int64_t offset, bool fromCurrent) = 0;
    // A read has run into the end of the stream.
    virtual bool IsEof() const = 0;
    // Bytes a reader can still expect, for bounding stored counts before allocating; UINT64_MAX
    // when the stream cannot tell.
    virtual uint64_t GetBytesLeft() const { return UINT64_MAX; }
};

// A stream over bytes in memory. Reading starts at the beginning; a read that would run past the
// end transfers nothing, fails and sets the end flag. Writes append. A write limit lets callers
// (and tests) see a full medium.
class tfMemoryStream : public tfStreamIO {
public:
    tfMemoryStream() = default;
    explicit tfMemoryStream(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}

    bool IsBad() const override { return false; }
    bool Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    // Moves the read position; false (position kept) outside the data.
    bool Seek(int64_t offset, bool fromCurrent) override;
    bool IsEof() const override { return m_eof; }
    uint64_t GetBytesLeft() const override { return BytesLeft(); }

    const std::vector<uint8_t>& Data() const { return m_data; }
    size_t Position() const { return m_readPos; }
    size_t BytesLeft() const { return m_data.size() - m_readPos; }
    void Rewind()
    {
        m_readPos = 0;
        m_eof = false;
    }
    // Writes that would take the stream past maxBytes fail and write nothing.
    void SetWriteLimit(size_t maxBytes) { m_writeLimit = maxBytes; }

private:
    std::vector<uint8_t> m_data;
    size_t m_readPos = 0;
    size_t m_writeLimit = SIZE_MAX;
    bool m_eof = false;
};

// A window of a stream holding one record's payload: reads past its length fail (and count as
// the end), so a reader can neither run into the next record nor be told to allocate more than
// the record holds.
class tfStreamWindow : public tfStreamIO {
public:
    tfStreamWindow(tfStreamIO* stream, uint64_t length) : m_stream(stream), m_left(length) {}

    bool IsBad() const override { return !m_stream || m_stream->IsBad(); }
    bool Read(void* buffer, size_t count) override;
    bool Write(const void*, size_t) override { return false; }
    bool Seek(int64_t, bool) override { return false; }
    bool IsEof() const override { return m_eof || (m_stream && m_stream->IsEof()); }
    uint64_t GetBytesLeft() const override;

    // Bytes of the window not read.
    uint64_t Left() const { return m_left; }

private:
    tfStreamIO* m_stream;
    uint64_t m_left;
    bool m_eof = false;
};

// Reads count bytes into bytes, growing the buffer only as data arrives, so a damaged count costs
// no more memory than the stream holds. False when the stream ends first or memory runs out.
bool tfReadBytes(tfStreamIO* stream, uint64_t count, std::vector<uint8_t>& bytes);

// Fixed-size values, little-endian. All fail (false) on a null stream.
bool tfWriteUInt8(tfStreamIO* stream, uint8_t value);
bool tfWriteUInt16(tfStreamIO* stream, uint16_t value);
bool tfWriteUInt32(tfStreamIO* stream, uint32_t value);
bool tfReadUInt8(tfStreamIO* stream, uint8_t& value);
bool tfReadUInt16(tfStreamIO* stream, uint16_t& value);
bool tfReadUInt32(tfStreamIO* stream, uint32_t& value);

// Blocks of 8, 16, 24, 32 and 72 bytes (a double or 64-bit time, a UUID or 2D point, a 3D point, a
// 2D box, a 3 x 3 matrix of doubles) as they lie in memory, which on our little-endian targets is
// the stored byte order.
bool tfWrite8Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite16Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite24Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite32Bytes(tfStreamIO* stream, const void* bytes);
bool tfWrite72Bytes(tfStreamIO* stream, const void* bytes);
bool tfRead8Bytes(tfStreamIO* stream, void* bytes);
bool tfRead16Bytes(tfStreamIO* stream, void* bytes);
bool tfRead24Bytes(tfStreamIO* stream, void* bytes);
bool tfRead32Bytes(tfStreamIO* stream, void* bytes);
bool tfRead72Bytes(tfStreamIO* stream, void* bytes);

// A string: the byte 1, a 16-bit count of UTF-16 units, the units without terminator. Writing
// fails for a text of more than 65,535 units; reading fails unless the first byte is 1.
bool tfWriteString(tfStreamIO* stream, const std::wstring& text);
bool tfReadString(tfStreamIO* stream, std::wstring& text);
// Bytes tfWriteString writes: 3 + 2 x UTF-16 units.
uint32_t tfGetStringSize(const std::wstring& text);

// A 32-bit value behind a 16-bit byte count that is always 4; any other stored count fails.
bool tfWriteSizedUInt32(tfStreamIO* stream, uint32_t value);
bool tfReadSizedUInt32(tfStreamIO* stream, uint32_t& value);

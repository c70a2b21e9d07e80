/*
 * Moves bytes between callers and a stream and builds the stored formats on top of that. The
 * streams do the transfer and the bounds checks; the free functions turn integers, raw blocks and
 * strings into byte runs and pass each run to the stream in a single call. Integers are taken
 * apart by shifting, so only the raw block functions depend on the byte order asserted below.
 * Failure is reported by a false result, and a failed read does not rewind bytes that earlier
 * steps consumed.
 */
#include "util/tfStreamIO.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/WideText.h"

static_assert(std::endian::native == std::endian::little,
              "the tagged blocks are copied as they lie in memory: a big-endian port must swap them");

// Relies on m_readPos never exceeding the data size, which Seek and this method keep and which
// appending cannot break; otherwise the subtraction would wrap to a huge number.
bool tfMemoryStream::Read(void* buffer, size_t count)
{
    if (count > m_data.size() - m_readPos) {
        m_eof = true;
        return false;
    }
    if (count)
        std::memcpy(buffer, m_data.data() + m_readPos, count);
    m_readPos += count;
    return true;
}

bool tfMemoryStream::Write(const void* buffer, size_t count)
{
    // Testing count first keeps m_writeLimit - count from wrapping. With a limit of 10 and 8 bytes
    // held, 3 more fail because 8 > 7.
    if (count > m_writeLimit || m_data.size() > m_writeLimit - count)
        return false;
    const auto* p = static_cast<const uint8_t*>(buffer);
    m_data.insert(m_data.end(), p, p + count);
    return true;
}

bool tfMemoryStream::Seek(int64_t offset, bool fromCurrent)
{
    const int64_t base = fromCurrent ? static_cast<int64_t>(m_readPos) : 0;
    // Compares before adding, so base + offset cannot overflow. With 10 bytes and position 4,
    // relative offsets from -4 to 6 pass; 6 lands just behind the last byte, which is a valid
    // position.
    if (offset < -base || offset > static_cast<int64_t>(m_data.size()) - base)
        return false;
    m_readPos = static_cast<size_t>(base + offset);
    m_eof = false;
    return true;
}

// The window shares the position of the underlying stream, so reading that stream directly in
// between would leave m_left out of step.
bool tfStreamWindow::Read(void* buffer, size_t count)
{
    if (!m_stream)
        return false;
    if (count > m_left) {
        m_eof = true;
        return false;
    }
    if (!m_stream->Read(buffer, count))
        return false;
    // Lowered only after the stream has delivered, so a failed read leaves the window's count as
    // it was.
    m_left -= count;
    return true;
}

uint64_t tfStreamWindow::GetBytesLeft() const
{
    // A stream that cannot tell answers UINT64_MAX, and then the window's own count decides.
    return m_stream ? std::min(m_left, m_stream->GetBytesLeft()) : 0;
}

bool tfReadBytes(tfStreamIO* stream, uint64_t count, std::vector<uint8_t>& bytes)
{
    constexpr uint64_t kChunk = 1 << 20;
    if (!stream || count > stream->GetBytesLeft())
        return false;
    // Collected in a local vector and swapped in at the end, so a failure leaves the caller's
    // bytes untouched.
    std::vector<uint8_t> read;
    try {
        while (read.size() < count) {
            // Steps of at most 1 MiB: a count of 2.5 MiB is read as 1, 1 and 0.5 MiB, and the
            // buffer grows only after the previous step has arrived.
            const size_t step = static_cast<size_t>(std::min(kChunk, count - read.size()));
            const size_t at = read.size();
            read.resize(at + step);
            if (!stream->Read(read.data() + at, step))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes.swap(read);
    return true;
}

namespace {
template <typename T>
bool WriteLE(tfStreamIO* stream, T value)
{
    if (!stream)
        return false;
    uint8_t b[sizeof(T)];
    // Lowest byte first: the 16-bit value 0x1234 becomes 34 12.
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<uint8_t>(value >> (8 * i));
    return stream->Write(b, sizeof b);
}

template <typename T>
bool ReadLE(tfStreamIO* stream, T& value)
{
    uint8_t b[sizeof(T)];
    if (!stream || !stream->Read(b, sizeof b))
        return false;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>(v | static_cast<T>(b[i]) << (8 * i));
    // Assigned only once every byte has arrived, so value keeps its old content on failure.
    value = v;
    return true;
}

bool WriteBlock(tfStreamIO* stream, const void* bytes, size_t count)
{
    return stream && bytes && stream->Write(bytes, count);
}

bool ReadBlock(tfStreamIO* stream, void* bytes, size_t count)
{
    return stream && bytes && stream->Read(bytes, count);
}

}  // namespace

// The parameter's type selects T and with it the stored width, so changing a type here changes the
// file format.
bool tfWriteUInt8(tfStreamIO* stream, uint8_t value) { return WriteLE(stream, value); }
bool tfWriteUInt16(tfStreamIO* stream, uint16_t value) { return WriteLE(stream, value); }
bool tfWriteUInt32(tfStreamIO* stream, uint32_t value) { return WriteLE(stream, value); }
bool tfReadUInt8(tfStreamIO* stream, uint8_t& value) { return ReadLE(stream, value); }
bool tfReadUInt16(tfStreamIO* stream, uint16_t& value) { return ReadLE(stream, value); }
bool tfReadUInt32(tfStreamIO* stream, uint32_t& value) { return ReadLE(stream, value); }

// The pointer carries no size: the caller must supply at least as many bytes as the name says.
// Null gives false.
bool tfWrite8Bytes(tfStreamIO* stream, const void* bytes) { return WriteBlock(stream, bytes, 8); }
bool tfWrite16Bytes(tfStreamIO* stream, const void* bytes) { return WriteBlock(stream, bytes, 16); }
bool tfWrite24Bytes(tfStreamIO* stream, const void* bytes) { return WriteBlock(stream, bytes, 24); }
bool tfRead8Bytes(tfStreamIO* stream, void* bytes) { return ReadBlock(stream, bytes, 8); }
bool tfRead16Bytes(tfStreamIO* stream, void* bytes) { return ReadBlock(stream, bytes, 16); }
bool tfRead24Bytes(tfStreamIO* stream, void* bytes) { return ReadBlock(stream, bytes, 24); }
bool tfWrite32Bytes(tfStreamIO* stream, const void* bytes) { return WriteBlock(stream, bytes, 32); }
bool tfWrite72Bytes(tfStreamIO* stream, const void* bytes) { return WriteBlock(stream, bytes, 72); }
bool tfRead32Bytes(tfStreamIO* stream, void* bytes) { return ReadBlock(stream, bytes, 32); }
bool tfRead72Bytes(tfStreamIO* stream, void* bytes) { return ReadBlock(stream, bytes, 72); }

// Counts units after conversion, because a character above U+FFFF takes two of them. An empty text
// still needs 3 bytes. The 65,535 limit of tfWriteString is not checked here.
uint32_t tfGetStringSize(const std::wstring& text)
{
    return static_cast<uint32_t>(3 + 2 * WideToUtf16(text).size());
}

bool tfWriteString(tfStreamIO* stream, const std::wstring& text)
{
    const std::u16string units = WideToUtf16(text);
    // The count is 16 bits: a longer text would be stored cut, so refuse it.
    if (!stream || units.size() > 0xFFFF)
        return false;
    // Built completely before the one Write, so a stream that has reached its limit refuses the
    // whole string instead of keeping part of it. "AB" is stored as 01 02 00 41 00 42 00.
    std::vector<uint8_t> bytes(3 + 2 * units.size());
    bytes[0] = 1;
    bytes[1] = static_cast<uint8_t>(units.size());
    bytes[2] = static_cast<uint8_t>(units.size() >> 8);
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[3 + 2 * i] = static_cast<uint8_t>(units[i]);
        bytes[4 + 2 * i] = static_cast<uint8_t>(units[i] >> 8);
    }
    return stream->Write(bytes.data(), bytes.size());
}

bool tfReadString(tfStreamIO* stream, std::wstring& text)
{
    uint8_t marker = 0;
    uint16_t count = 0;
    if (!tfReadUInt8(stream, marker) || marker != 1 || !tfReadUInt16(stream, count))
        return false;
    // The 16-bit count bounds this allocation to 131,070 bytes, so it needs no check against the
    // bytes left.
    std::vector<uint8_t> bytes(2 * size_t{count});
    if (count && !stream->Read(bytes.data(), bytes.size()))
        return false;
    text = Utf16LEToWide(bytes.data(), count);
    return true;
}

bool tfWriteSizedUInt32(tfStreamIO* stream, uint32_t value)
{
    return tfWriteUInt16(stream, 4) && tfWriteUInt32(stream, value);
}

bool tfReadSizedUInt32(tfStreamIO* stream, uint32_t& value)
{
    uint16_t count = 0;
    // Any other count is refused before the value is read; the two count bytes are consumed by
    // then.
    if (!tfReadUInt16(stream, count) || count != 4)
        return false;
    return tfReadUInt32(stream, value);
}

/*
 * Reads and writes two kinds of sample grid, 16-bit depths and three-byte colours, as tagged
 * records. SetSize makes a zeroed grid, Read fills an empty one, and Write refuses a grid whose
 * buffer does not match its width and height. The record classes at the end put the header in
 * front of the grid's own output.
 */
#include "components/tfKinectRecords.h"

#include <new>

namespace {
// The grid's bytes, checked against what the stream has left before anything is allocated, so a
// damaged size takes no memory. Codes 0, 2, 10.
int ReadGridBytes(tfStreamIO* stream, uint64_t count, std::vector<uint8_t>& bytes)
{
    if (count > stream->GetBytesLeft())
        return tfResultReadFailed;
    try {
        bytes.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return tfResultNoMemory;
    }
    // For a count of 0 the buffer pointer may be null, which tfFileIO accepts when no bytes are
    // asked for.
    return stream->Read(bytes.data(), bytes.size()) ? tfResultOk : tfResultReadFailed;
}
}  // namespace

// ---- depth ----

bool KinectDepthData::SetSize(uint16_t width, uint16_t height)
{
    // The cast matters: two uint16_t values multiply as int, and 65535 * 65535 does not fit in
    // one. Samples of an earlier size are cleared as well.
    m_samples.assign(size_t{width} * height, 0);
    m_width = width;
    m_height = height;
    // False for a width or height of 0, which leaves the grid empty.
    return !m_samples.empty();
}

int KinectDepthData::Read(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    // A grid made by SetSize counts as filled too, even though its samples are still zero.
    if (!m_samples.empty())
        return tfResultNotEmpty;
    uint16_t version = 0, depth = 0, width = 0, height = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    // Older versions pass, and the number read is kept, so Write puts out the same one.
    if (version > kVersion)
        return tfResultNewerVersion;
    if (!tfReadUInt16(stream, depth) || !tfReadUInt16(stream, width) || !tfReadUInt16(stream, height))
        return tfResultReadFailed;
    std::vector<uint8_t> bytes;
    // A grid of 640 by 480 asks for 614400 bytes. With a side of 0 the read succeeds but the grid
    // stays empty, and Write then has nothing to put out.
    if (const int code = ReadGridBytes(stream, 2 * uint64_t{width} * height, bytes); code != tfResultOk)
        return code;
    try {
        m_samples.resize(bytes.size() / 2);
    } catch (const std::bad_alloc&) {
        return tfResultNoMemory;
    }
    // Samples are stored low byte first and joined by hand, so the result does not depend on the
    // machine's byte order: 0x34, 0x12 gives 0x1234.
    for (size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    m_version = version;
    m_depth = depth;
    m_width = width;
    m_height = height;
    return tfResultOk;
}

int KinectDepthData::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    // A reader works out the length from width and height, so a buffer of another size would put
    // it out of step with the stream.
    if (m_samples.empty() || m_samples.size() != size_t{m_width} * m_height)
        return tfResultNothing;
    bool ok = tfWriteUInt16(stream, m_version) && tfWriteUInt16(stream, m_depth) && tfWriteUInt16(stream, m_width) &&
              tfWriteUInt16(stream, m_height);
    for (size_t i = 0; ok && i < m_samples.size(); ++i)
        ok = tfWriteUInt16(stream, m_samples[i]);
    return ok ? tfResultOk : tfResultWriteFailed;
}

// ---- colour ----

bool KinectImageData::SetSize(uint16_t width, uint16_t height)
{
    // Three bytes a pixel: a 2 by 2 grid takes 12.
    m_colours.assign(size_t{width} * height * 3, 0);
    m_width = width;
    m_height = height;
    return !m_colours.empty();
}

int KinectImageData::Read(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    if (!m_colours.empty())
        return tfResultNotEmpty;
    uint16_t version = 0, width = 0, height = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    if (version > kVersion)
        return tfResultNewerVersion;
    if (!tfReadUInt16(stream, width) || !tfReadUInt16(stream, height))
        return tfResultReadFailed;
    // Colours are single bytes with no order to convert, so they go straight into the member.
    if (const int code = ReadGridBytes(stream, uint64_t{width} * height * 3, m_colours); code != tfResultOk)
        return code;
    m_version = version;
    m_width = width;
    m_height = height;
    return tfResultOk;
}

int KinectImageData::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    if (m_colours.empty() || m_colours.size() != size_t{m_width} * m_height * 3)
        return tfResultNothing;
    const bool ok = tfWriteUInt16(stream, m_version) && tfWriteUInt16(stream, m_width) &&
                    tfWriteUInt16(stream, m_height) && stream->Write(m_colours.data(), m_colours.size());
    return ok ? tfResultOk : tfResultWriteFailed;
}

// ---- records ----

namespace {
// The header and the grid; 5, with nothing written, for a grid without samples.
template <class Record, class Grid>
int WriteGridRecord(const Record& record, const Grid& grid, bool empty, tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    // Grid.Write makes this test too, but only after the header would already be in the stream.
    if (empty)
        return tfResultNothing;
    // Qualified to reach the base's header writing; the virtual Write would lead back into this
    // function.
    if (const int code = record.tfTaggedRecord::Write(stream); code != tfResultOk)
        return code;
    return grid.Write(stream);
}
}  // namespace

int tfKinectDepthDataRecord::Write(tfStreamIO* stream) const
{
    return WriteGridRecord(*this, m_data, m_data.m_samples.empty(), stream);
}

int tfKinectImageDataRecord::Write(tfStreamIO* stream) const
{
    return WriteGridRecord(*this, m_data, m_data.m_colours.empty(), stream);
}

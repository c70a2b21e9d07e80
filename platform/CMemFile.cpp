#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/LargeBuffer.h"

CMemFile::CMemFile(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}

size_t CMemFile::Read(void* buffer, size_t count)
{
    if (m_pos >= m_data.size())
        return 0;
    const size_t n = std::min(count, m_data.size() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    if (m_pos == m_data.size()) {
        // Appending, as an archive being written does a few bytes at a time: copied once onto the
        // end, not zeroed first.
        if (m_data.capacity() - m_pos < count)
            GrowLarge(m_data, m_pos + count);
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_data.insert(m_data.end(), bytes, bytes + count);
        m_pos += count;
        return;
    }
    if (m_pos + count > m_data.size()) {
        GrowLarge(m_data, m_pos + count);
        m_data.resize(m_pos + count);  // a gap left by seeking past the end reads as zeros
    }
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

uint64_t CMemFile::Seek(int64_t offset, SeekPosition from)
{
    const int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_pos) : static_cast<int64_t>(m_data.size());
    const int64_t target = base + offset;
    if (target < 0)
        throw CFileException(CFileException::genericException, EINVAL);
    m_pos = static_cast<size_t>(target);
    return m_pos;
}

std::vector<uint8_t> CMemFile::Detach()
{
    std::vector<uint8_t> out = std::move(m_data);
    m_data.clear();
    m_pos = 0;
    return out;
}

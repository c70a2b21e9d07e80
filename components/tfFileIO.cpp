/*
 * Carries tagged records over a C file opened in one direction, fixed at construction. Without an
 * open file, reads, writes and seeks all report failure.
 */
#include "components/tfFileIO.h"

#include "platform/DiskFiles.h"
#include "util/utFilePaths.h"

tfFileIO::tfFileIO(const std::wstring& path, bool write) : m_write(write)
{
    if (!path.empty())
        m_file = std::fopen(utNativePath(path).c_str(), write ? "wb" : "rb");
}

tfFileIO::~tfFileIO()
{
    if (m_file)
        std::fclose(m_file);
}

bool tfFileIO::Read(void* buffer, size_t count)
{
    if (!m_file || m_write || (!buffer && count))
        return false;
    if (count == 0)
        return true;
    // Asks for one item of count bytes, so a partial read counts as failure.
    return std::fread(buffer, count, 1, m_file) == 1;
}

bool tfFileIO::Write(const void* buffer, size_t count)
{
    if (!m_file || !m_write || (!buffer && count))
        return false;
    return count == 0 || std::fwrite(buffer, count, 1, m_file) == 1;
}

bool tfFileIO::Seek(int64_t offset, bool fromCurrent)
{
    return m_file && fseeko(m_file, static_cast<off_t>(offset), fromCurrent ? SEEK_CUR : SEEK_SET) == 0;
}

uint64_t tfFileIO::GetBytesLeft() const
{
    uint64_t size = 0;
    // An unknown size is reported as the largest value, so that callers comparing a count with it
    // do not refuse the data.
    if (!m_file || m_write || !RegularFileSize(m_file, size))
        return UINT64_MAX;
    const off_t at = ftello(m_file);
    return at >= 0 && static_cast<uint64_t>(at) <= size ? size - static_cast<uint64_t>(at) : 0;
}

#include "platform/COleStreamFile.h"

#include "platform/CException.h"

COleStreamFile::~COleStreamFile()
{
    try {
        Close();
    } catch (const CFileException&) {
        // A destructor cannot report; callers that care close the stream themselves.
    }
}

void COleStreamFile::Attach(std::vector<uint8_t> bytes, Commit commit)
{
    Detach();
    if (!bytes.empty()) {
        CMemFile::Write(bytes.data(), bytes.size());
        Seek(0, begin);
    }
    m_commit = std::move(commit);
    m_open = true;
    m_dirty = false;
}

void COleStreamFile::Write(const void* buffer, size_t count)
{
    if (!m_open || !m_commit) throw CFileException(CFileException::accessDenied);
    CMemFile::Write(buffer, count);
    m_dirty = true;
}

void COleStreamFile::Flush()
{
    if (!m_open || !m_commit || !m_dirty) return;
    if (!m_commit(std::vector<uint8_t>(Data()))) throw CFileException(CFileException::genericException);
    m_dirty = false;
}

void COleStreamFile::Close()
{
    if (!m_open) return;
    const bool written = m_commit && m_dirty;
    const Commit commit = std::move(m_commit);
    m_commit = nullptr;
    m_open = false;
    m_dirty = false;
    std::vector<uint8_t> bytes = Detach();
    if (written && !commit(std::move(bytes))) throw CFileException(CFileException::genericException);
}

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
    m_sink = nullptr;
    m_finish = nullptr;
    // The bytes are the stream's own copy already: kept, not copied again.
    Adopt(std::move(bytes));
    m_commit = std::move(commit);
    m_open = true;
    m_dirty = false;
}

void COleStreamFile::AttachThrough(Sink sink, Finish finish)
{
    Detach();
    m_commit = nullptr;
    m_sink = std::move(sink);
    m_finish = std::move(finish);
    m_pending.clear();
    m_pending.reserve(kThroughPiece);
    m_passed = 0;
    m_open = true;
    m_dirty = false;
}

void COleStreamFile::PassOn()
{
    if (m_pending.empty()) return;
    if (!m_sink(m_pending.data(), m_pending.size())) throw CFileException(CFileException::genericException);
    m_passed += m_pending.size();
    m_pending.clear();
}

void COleStreamFile::Write(const void* buffer, size_t count)
{
    if (m_sink && m_open) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        if (m_pending.size() >= kThroughPiece) PassOn();
        return;
    }
    if (!m_open || !m_commit) throw CFileException(CFileException::accessDenied);
    CMemFile::Write(buffer, count);
    m_dirty = true;
}

size_t COleStreamFile::Read(void* buffer, size_t count)
{
    if (m_sink) throw CFileException(CFileException::accessDenied);
    return CMemFile::Read(buffer, count);
}

uint64_t COleStreamFile::Seek(int64_t offset, SeekPosition from)
{
    if (!m_sink) return CMemFile::Seek(offset, from);
    const uint64_t at = GetPosition();
    if ((from == begin && offset == static_cast<int64_t>(at)) || (from != begin && offset == 0)) return at;
    throw CFileException(CFileException::genericException);
}

uint64_t COleStreamFile::GetPosition() const
{
    return m_sink ? m_passed + m_pending.size() : CMemFile::GetPosition();
}

uint64_t COleStreamFile::GetLength() const
{
    return m_sink ? m_passed + m_pending.size() : CMemFile::GetLength();
}

void COleStreamFile::Flush()
{
    if (m_sink) {
        if (m_open) PassOn();
        return;
    }
    if (!m_open || !m_commit || !m_dirty) return;
    if (!m_commit(std::vector<uint8_t>(Data()))) throw CFileException(CFileException::genericException);
    m_dirty = false;
}

void COleStreamFile::Close()
{
    if (!m_open) return;
    if (m_sink) {
        // Whatever fails, the stream is closed afterwards.
        m_open = false;
        bool ok = m_pending.empty() || m_sink(m_pending.data(), m_pending.size());
        ok = m_finish() && ok;
        m_sink = nullptr;
        m_finish = nullptr;
        m_pending = {};
        m_passed = 0;
        if (!ok) throw CFileException(CFileException::genericException);
        return;
    }
    const bool written = m_commit && m_dirty;
    const Commit commit = std::move(m_commit);
    m_commit = nullptr;
    m_open = false;
    m_dirty = false;
    std::vector<uint8_t> bytes = Detach();
    if (written && !commit(std::move(bytes))) throw CFileException(CFileException::genericException);
}

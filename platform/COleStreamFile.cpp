/*
 * Gives a stored stream the interface of a memory file in one of three ways, told apart by the
 * callbacks set. With m_source, the inherited buffer holds one piece and m_pieceStart says where
 * it lies in the stream; with m_sink, bytes gather in m_pending and leave in order; otherwise the
 * buffer holds the whole stream, which goes to m_commit if there is one. One of the attaching
 * methods comes first and clears what the other ways used; after Close the object can be attached
 * again.
 */
#include "platform/COleStreamFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/CException.h"

COleStreamFile::~COleStreamFile()
{
    try {
        Close();
    } catch (const CFileException&) {
        // A destructor cannot report; callers that care close the stream themselves.
    }
}

void COleStreamFile::DropSource()
{
    m_source = nullptr;
    m_sourceLength = 0;
    m_pieceStart = 0;
}

void COleStreamFile::Attach(std::vector<uint8_t> bytes, Commit commit)
{
    Detach();
    DropSource();
    m_sink = nullptr;
    m_finish = nullptr;
    // The bytes are the stream's own copy already: kept, not copied again.
    Adopt(std::move(bytes));
    m_commit = std::move(commit);
    m_open = true;
    m_dirty = false;
}

void COleStreamFile::AttachSource(Source source, uint64_t length)
{
    Detach();
    DropSource();
    m_commit = nullptr;
    m_sink = nullptr;
    m_finish = nullptr;
    m_source = std::move(source);
    m_sourceLength = length;
    m_open = true;
    m_dirty = false;
}

// Read in sequence, a 600000-byte source gives full pieces at 0 and 262144 and one of 75712 bytes
// at 524288. Should the source fail, the buffer is already empty and m_pieceStart is offset, so
// GetPosition stays right and the read can be tried again.
void COleStreamFile::TakePiece(uint64_t offset)
{
    std::vector<uint8_t> piece = Detach();
    const size_t size = offset < m_sourceLength ? static_cast<size_t>(std::min<uint64_t>(kSourcePiece, m_sourceLength - offset)) : 0;
    piece.resize(size);
    m_pieceStart = offset;
    if (size > 0 && !m_source(offset, piece.data(), size))
        throw CFileException(CFileException::genericException);
    Adopt(std::move(piece));
}

void COleStreamFile::AttachThrough(Sink sink, Finish finish)
{
    Detach();
    DropSource();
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
    // On failure the bytes stay in m_pending, uncounted, and Close offers them again.
    if (!m_sink(m_pending.data(), m_pending.size())) throw CFileException(CFileException::genericException);
    m_passed += m_pending.size();
    m_pending.clear();
}

void COleStreamFile::Write(const void* buffer, size_t count)
{
    if (m_sink && m_open) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        // A piece can exceed kThroughPiece: 1000 bytes added to 65000 leave as 66000 in one call.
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
    if (!m_source) return CMemFile::Read(buffer, count);
    auto* out = static_cast<uint8_t*>(buffer);
    // The rest of the held piece comes first. After it one fetch is enough: a new piece covers any
    // wanted below kSourcePiece, and more is read directly.
    size_t done = CMemFile::Read(out, count);
    while (done < count) {
        const uint64_t at = GetPosition();
        if (at >= m_sourceLength) break;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count - done, m_sourceLength - at));
        if (wanted >= kSourcePiece) {
            // A big read goes straight into the caller's buffer.
            if (!m_source(at, out + done, wanted)) throw CFileException(CFileException::genericException);
            done += wanted;
            // An empty piece placed at the end of this read makes GetPosition answer that end.
            Detach();
            m_pieceStart = at + wanted;
            break;
        }
        TakePiece(at);
        done += CMemFile::Read(out + done, count - done);
    }
    return done;
}

uint64_t COleStreamFile::Seek(int64_t offset, SeekPosition from)
{
    if (m_source) {
        const int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(GetPosition()) : static_cast<int64_t>(m_sourceLength);
        const int64_t target = base + offset;
        if (target < 0) throw CFileException(CFileException::genericException, EINVAL);
        const auto to = static_cast<uint64_t>(target);
        // Within the held piece only the memory position moves: with the piece at 262144, seeking
        // to 300000 sets it to 37856.
        if (to >= m_pieceStart && to <= m_pieceStart + CMemFile::GetLength()) {
            CMemFile::Seek(static_cast<int64_t>(to - m_pieceStart), begin);
        } else {
            // Read from there when asked.
            Detach();
            m_pieceStart = to;
        }
        return to;
    }
    if (!m_sink) return CMemFile::Seek(offset, from);
    const uint64_t at = GetPosition();
    // Position and length are equal here, so a zero offset from the current place or the end just
    // asks for the position.
    if ((from == begin && offset == static_cast<int64_t>(at)) || (from != begin && offset == 0)) return at;
    throw CFileException(CFileException::genericException);
}

uint64_t COleStreamFile::GetPosition() const
{
    if (m_source) return m_pieceStart + CMemFile::GetPosition();
    return m_sink ? m_passed + m_pending.size() : CMemFile::GetPosition();
}

uint64_t COleStreamFile::GetLength() const
{
    if (m_source) return m_sourceLength;
    return m_sink ? m_passed + m_pending.size() : CMemFile::GetLength();
}

void COleStreamFile::Flush()
{
    if (m_sink) {
        if (m_open) PassOn();
        return;
    }
    if (!m_open || !m_commit || !m_dirty) return;
    // The stream stays open and needs its bytes, so the commit gets a copy. m_dirty is cleared
    // only after success, so a failed flush can be tried again.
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
        // m_finish stands before ok so that it runs even when the last piece failed.
        ok = m_finish() && ok;
        m_sink = nullptr;
        m_finish = nullptr;
        m_pending = {};
        m_passed = 0;
        if (!ok) throw CFileException(CFileException::genericException);
        return;
    }
    DropSource();
    const bool written = m_commit && m_dirty;
    // The state is cleared before the commit runs: should it fail, the stream is closed and the
    // destructor does not commit a second time.
    const Commit commit = std::move(m_commit);
    m_commit = nullptr;
    m_open = false;
    m_dirty = false;
    std::vector<uint8_t> bytes = Detach();
    if (written && !commit(std::move(bytes))) throw CFileException(CFileException::genericException);
}

// Byte streams under an archive: a file on disk and a growable memory buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class CFile {
public:
    // modeCreate truncates an existing file unless modeNoTruncate is given too.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens a file on disk; throws CFileException when it cannot.
    CFile(const std::wstring& path, unsigned flags);
    // Opens a file on disk; answers false (and fills error when given) instead of throwing.
    virtual bool Open(const std::wstring& path, unsigned flags, class CFileException* error = nullptr);

    // Reads up to count bytes; answers the number read (less only at the end of the file).
    virtual size_t Read(void* buffer, size_t count);
    // Writes all bytes or throws CFileException.
    virtual void Write(const void* buffer, size_t count);
    virtual uint64_t Seek(int64_t offset, SeekPosition from);
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void Flush();
    virtual void Close();
    bool IsOpen() const { return m_fp != nullptr; }
    const std::wstring& GetFilePath() const { return m_path; }

private:
    FILE* m_fp = nullptr;
    std::wstring m_path;
};

// A file in memory. Reading starts at the beginning of the given bytes; writing grows the buffer.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> bytes);

    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, SeekPosition from) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_data.size(); }
    void Flush() override {}
    void Close() override {}
    bool Open(const std::wstring&, unsigned, class CFileException*) override { return false; }

    // Appends the bytes when the file is written at its end and has room for them, without a call:
    // the quick way for an archive's many writes of a few bytes. False changes nothing.
    bool AppendWithinRoom(const void* buffer, size_t count)
    {
        if (m_pos != m_data.size() || m_data.capacity() - m_pos < count)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_data.insert(m_data.end(), bytes, bytes + count);
        m_pos += count;
        return true;
    }

    // Whether ReadWithinLength may stand in for Read while the bytes it holds last: true unless a
    // kind of file reads in some other way.
    virtual bool ReadsInLine() const { return true; }
    // Reads exactly count bytes when that many are left, without a call: the quick way for an
    // archive's many reads of a few bytes. False changes nothing.
    bool ReadWithinLength(void* buffer, size_t count)
    {
        if (m_pos > m_data.size() || m_data.size() - m_pos < count)
            return false;
        // An empty record list reads into a vector's null data: nothing is copied then.
        if (count != 0)
            __builtin_memcpy(buffer, m_data.data() + m_pos, count);
        m_pos += count;
        return true;
    }

    const std::vector<uint8_t>& Data() const { return m_data; }
    // Hands the bytes over and leaves the file empty.
    std::vector<uint8_t> Detach();
    // Takes the bytes as the file's whole content, without copying them, at position 0.
    void Adopt(std::vector<uint8_t> bytes)
    {
        m_data = std::move(bytes);
        m_pos = 0;
    }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

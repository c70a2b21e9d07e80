// The tagged-record stream over a file opened for binary reading or writing.
#pragma once
#include <cstdio>
#include <string>

#include "util/tfStreamIO.h"

class tfFileIO : public tfStreamIO {
public:
    // Opens path for reading, or for writing (created or emptied); no file for an empty path or
    // one that cannot be opened (IsBad).
    tfFileIO(const std::wstring& path, bool write);
    ~tfFileIO() override;
    tfFileIO(const tfFileIO&) = delete;
    tfFileIO& operator=(const tfFileIO&) = delete;

    bool IsBad() const override { return m_file == nullptr; }
    // Reading needs read mode and writing write mode. A transfer of 0 bytes succeeds without
    // touching the file, so an empty string reads and writes like any other.
    bool Read(void* buffer, size_t count) override;
    bool Write(const void* buffer, size_t count) override;
    bool Seek(int64_t offset, bool fromCurrent) override;
    bool IsEof() const override { return m_file && std::feof(m_file); }
    // In read mode, the bytes from the position to the end of the file.
    uint64_t GetBytesLeft() const override;

private:
    std::FILE* m_file = nullptr;
    bool m_write = false;
};

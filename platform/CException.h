// The exceptions of the archive layer, and the one exception type persistence code throws
// with its own text ("vdContour::Serialize - wrong version").
#pragma once
#include <stdexcept>
#include <string>

// Raised by CArchive when the stored bytes do not make a valid archive.
class CArchiveException : public std::runtime_error {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause, const std::string& detail = {});
    Cause m_cause;
};

// Raised by CFile when the operating system refuses an operation.
class CFileException : public std::runtime_error {
public:
    enum Cause { none, genericException, fileNotFound, badPath, accessDenied, sharingViolation, diskFull, endOfFile };
    CFileException(Cause cause = genericException, int osError = 0, const std::wstring& path = {});
    Cause m_cause;
    int m_lOsError;
    std::wstring m_strFileName;
};

// Thrown by Serialize and the other persistence code with a text of the program.
class PersistError : public std::runtime_error {
public:
    explicit PersistError(const std::wstring& text);
    const std::wstring& Text() const { return m_text; }

private:
    std::wstring m_text;
};

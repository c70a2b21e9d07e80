/*
 * Builds the narrow what() text of the persistence exceptions once, at construction, converting
 * wide paths and messages to UTF-8 while the fields keep the wide originals.
 */
#include "platform/CException.h"

#include <string>

#include "platform/WideText.h"

namespace {
const char* ArchiveCauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return "no error";
    case CArchiveException::genericException: return "archive error";
    case CArchiveException::readOnly: return "archive opened for loading was written to";
    case CArchiveException::endOfFile: return "unexpected end of archive";
    case CArchiveException::writeOnly: return "archive opened for storing was read from";
    case CArchiveException::badIndex: return "bad object or class index in archive";
    case CArchiveException::badClass: return "unexpected class in archive";
    case CArchiveException::badSchema: return "archive holds an unsupported schema";
    }
    // Reached only by a value outside the enumerators, since the switch has no default.
    return "archive error";
}

}  // namespace

// With badClass and detail "X", what() reads "unexpected class in archive: X"; an empty detail
// leaves off the colon.
CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error(detail.empty() ? ArchiveCauseText(cause) : std::string(ArchiveCauseText(cause)) + ": " + detail),
      m_cause(cause)
{
}

// The text names only the path, so a handler must read the cause and system error from the fields.
CFileException::CFileException(Cause cause, int osError, const std::wstring& path)
    : std::runtime_error("file error on " + WideToUtf8(path)), m_cause(cause), m_lOsError(osError), m_strFileName(path)
{
}

PersistError::PersistError(const std::wstring& text) : std::runtime_error(WideToUtf8(text)), m_text(text) {}

#include "platform/CException.h"

#include <string>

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
    return "archive error";
}

std::string Narrow(const std::wstring& text)
{
    // UTF-8 of the text, for what(); the program itself shows Text().
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error(detail.empty() ? ArchiveCauseText(cause) : std::string(ArchiveCauseText(cause)) + ": " + detail),
      m_cause(cause)
{
}

CFileException::CFileException(Cause cause, int osError, const std::wstring& path)
    : std::runtime_error("file error on " + Narrow(path)), m_cause(cause), m_lOsError(osError), m_strFileName(path)
{
}

PersistError::PersistError(const std::wstring& text) : std::runtime_error(Narrow(text)), m_text(text) {}

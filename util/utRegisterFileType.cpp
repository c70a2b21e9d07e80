/*
 * Registers a file type with the desktop by writing a shared MIME package and, on request, a
 * desktop entry that opens such files with the running program. RegisterFileType derives the MIME
 * type, escapes the texts for the format they land in, and passes each finished file to
 * WriteWhole. The package is written first, so it stays in place when the desktop entry fails.
 */
#include "util/utRegisterFileType.h"

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/ThisProcess.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"

namespace {
// Writes a temporary file beside path and renames it over path, so that a reader never sees
// half a file.
bool WriteWhole(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return false;
    // A sibling file is on the same file system, which rename needs; the process id keeps two
    // running programs from sharing one temporary file.
    auto temp = path;
    temp += ".tmp-" + std::to_string(ProcessId());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test, because buffered text may only reach the disk now and a full
        // disk would otherwise go unnoticed.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string XmlText(const std::wstring& text)
{
    std::string out;
    // Going byte by byte is sound in UTF-8: the escaped characters are ASCII and never occur
    // inside a longer sequence.
    for (char c : utWideToUtf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A value of a desktop entry: no line breaks, backslashes doubled.
std::string DesktopValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line, quoted, with the characters the quoting reserves escaped and
// '%' doubled so that no field code can be smuggled in through the path.
std::string ExecArgument(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}
}  // namespace

std::wstring utFileTypeMimeType(const std::wstring& typeName)
{
    std::wstring sub;
    for (wchar_t c : typeName) {
        c = static_cast<wchar_t>(std::towlower(c));
        // "My Type.1" gives "application/x-my-type-1".
        sub += (std::iswalnum(c) || c == L'-' || c == L'+') ? c : L'-';
    }
    return L"application/x-" + sub;
}

bool RegisterFileType(const std::wstring& extension, const std::wstring& typeName, const std::wstring& description,
                      const std::wstring& icon, bool openCommand)
{
    const std::wstring dataHome = utGetXdgDataHome();
    // The type name also serves as the file name below, so a slash would lead into another folder.
    if (dataHome.empty() || typeName.empty() || typeName.find(L'/') != std::wstring::npos || extension.empty())
        return false;
    const std::filesystem::path base = utFsPath(dataHome);
    const std::string mime = utWideToUtf8(utFileTypeMimeType(typeName));
    // ".abc" and "abc" both give "*.abc".
    std::wstring pattern = extension[0] == L'.' ? L"*" + extension : L"*." + extension;

    std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"" + mime + "\">\n"
                          "    <comment>" + XmlText(description) + "</comment>\n"
                          "    <glob pattern=\"" + XmlText(pattern) + "\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n";
    if (!WriteWhole(base / "mime" / "packages" / utFsPath(typeName + L".xml"), package))
        return false;
    if (!openCommand)
        return true;

    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string name = utWideToUtf8(description);
    const std::string iconPath = utNativePath(icon);
    // A line break would end the value early and turn the rest into a line of its own in the
    // entry. A failed link read is caught here too, before anything is written.
    if (ec || HasLineBreak(program.native()) || HasLineBreak(name) || HasLineBreak(iconPath))
        return false;
    // Exec is escaped in two layers, undone in reverse by the reader: ExecArgument turns /opt/a$b
    // into "/opt/a\$b", then DesktopValue doubles the backslash. The %f stays outside the quotes
    // and is not doubled, so it still works as the field code for the opened file.
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" + DesktopValue(name) + "\n"
                        "Exec=" + DesktopValue(ExecArgument(program.native()) + " %f") + "\n"
                        "MimeType=" + mime + ";\n"
                        "NoDisplay=true\n";
    if (!iconPath.empty())
        entry += "Icon=" + DesktopValue(iconPath) + "\n";
    return WriteWhole(base / "applications" / utFsPath(typeName + L".desktop"), entry);
}

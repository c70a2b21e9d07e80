/*
 * Tells what a file holds from its first bytes, not from its extension. One reader takes the head
 * of a regular file and reports whether it could be opened. The classifier compares that head with
 * known signatures, then tries the looser test for an ASCII DXF, and last separates text from
 * other binary data. The path version and the wording function share both steps, so they agree on
 * the kind.
 */
#include "util/utFileKind.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "util/utFilePaths.h"

namespace {

// The longest head that is read; a zero byte further into a file goes unnoticed.
constexpr size_t kHeadBytes = 4096;

bool StartsWith(std::string_view head, std::string_view prefix)
{
    return head.size() >= prefix.size() && head.compare(0, prefix.size(), prefix) == 0;
}

std::string ReadHead(const std::wstring& path, bool& readable)
{
    std::error_code failed;
    // Must come before the open below, which would itself block on a pipe with no writer.
    readable = std::filesystem::is_regular_file(utFsPath(path), failed);
    if (!readable)
        return {};
    std::ifstream in(utNativePath(path), std::ios::binary);
    readable = static_cast<bool>(in);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer makes the read fail, yet gcount still tells what arrived: a
    // 10-byte file leaves a head of 10, and an empty file an empty head that still counts as
    // readable.
    head.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return head;
}

// An ASCII DXF is pairs of lines, a group code (a whole number) and its value: its first line
// that is not blank is a group code, and its first pairs are a 0 before SECTION or a 999 comment.
bool LooksLikeAsciiDxf(std::string_view head)
{
    size_t at = StartsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
        ++at;
    size_t end = at;
    while (end < head.size() && head[end] != '\n' && head[end] != '\r')
        ++end;
    std::string_view code = head.substr(at, end - at);
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
        code.remove_suffix(1);
    if (code.empty() || code.size() > 6 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    // With the blanks cut off at both ends, "  0" passes as "0", whereas a list of figures that
    // begins with "10" is not taken for a drawing.
    return code == "0" || code == "999";
}

}  // namespace

utFileKind utSniffFileKind(std::string_view head)
{
    static const char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (StartsWith(head, std::string_view(kCompound, 8)))
        return utFileKind::Compound;
    if (StartsWith(head, "AutoCAD Binary DXF"))
        return utFileKind::Dxf;
    if (StartsWith(head, "%PDF"))
        return utFileKind::Pdf;
    if (StartsWith(head, "%!") || StartsWith(head, "\xC5\xD0\xD3\xC6"))
        return utFileKind::PostScript;
    if (StartsWith(head, "\x89PNG") || StartsWith(head, "\xFF\xD8\xFF") || StartsWith(head, "GIF8") ||
        StartsWith(head, "BM") || StartsWith(head, "II*") || StartsWith(head, "MM\0*"))
        return utFileKind::Picture;
    // Tried before the test for text, which an ASCII DXF would pass too.
    if (LooksLikeAsciiDxf(head))
        return utFileKind::Dxf;
    // An empty head holds no zero byte and so counts as text.
    return head.find('\0') == std::string_view::npos ? utFileKind::Text : utFileKind::Other;
}

utFileKind utSniffFileKind(const std::wstring& path)
{
    bool readable = false;
    const std::string head = ReadHead(path, readable);
    return readable ? utSniffFileKind(head) : utFileKind::Missing;
}

std::wstring utDescribeFileKind(const std::wstring& path)
{
    bool readable = false;
    const std::string head = ReadHead(path, readable);
    if (!readable) {
        std::error_code failed;
        const std::filesystem::file_status status = std::filesystem::status(utFsPath(path), failed);
        if (status.type() == std::filesystem::file_type::directory)
            return L"a folder";
        if (status.type() == std::filesystem::file_type::not_found)
            return L"a file that does not exist";
        // When the status query fails its type is not regular either, so the error is ruled out
        // before the path is called a device.
        if (status.type() != std::filesystem::file_type::regular && !failed)
            return L"not a regular file (a device, a pipe or a socket)";
        return L"a file that cannot be read";
    }
    // The classifier has a single kind for pictures, so these three are told apart here first.
    if (StartsWith(head, "\x89PNG"))
        return L"a PNG picture";
    if (StartsWith(head, "\xFF\xD8\xFF"))
        return L"a JPEG picture";
    if (StartsWith(head, "GIF8"))
        return L"a GIF picture";
    switch (utSniffFileKind(head)) {
    case utFileKind::Compound: return L"a job file";
    case utFileKind::Dxf: return L"a DXF drawing";
    case utFileKind::PostScript: return L"a PostScript or EPS drawing";
    case utFileKind::Pdf: return L"a PDF document";
    case utFileKind::Picture: return L"a picture";
    case utFileKind::Text: return head.empty() ? L"an empty file" : L"a text file";
    default: return L"a file of another kind";
    }
}

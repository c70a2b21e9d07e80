#include "document/bcdFileKind.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string_view>

#include "util/utFilePaths.h"

namespace {

constexpr size_t kHeadBytes = 4096;

bool StartsWith(std::string_view head, std::string_view prefix)
{
    return head.size() >= prefix.size() && head.compare(0, prefix.size(), prefix) == 0;
}

std::string ReadHead(const std::wstring& path, bool& readable)
{
    std::ifstream in(utNativePath(path), std::ios::binary);
    readable = static_cast<bool>(in);
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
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
    return code == "0" || code == "999";
}

}  // namespace

bcdFileKind bcdSniffFileKind(std::string_view head)
{
    static const char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (StartsWith(head, std::string_view(kCompound, 8)))
        return bcdFileKind::Job;
    if (StartsWith(head, "AutoCAD Binary DXF"))
        return bcdFileKind::Dxf;
    if (StartsWith(head, "%PDF"))
        return bcdFileKind::Pdf;
    if (StartsWith(head, "%!") || StartsWith(head, "\xC5\xD0\xD3\xC6"))
        return bcdFileKind::PostScript;
    if (StartsWith(head, "\x89PNG") || StartsWith(head, "\xFF\xD8\xFF") || StartsWith(head, "GIF8") ||
        StartsWith(head, "BM") || StartsWith(head, "II*") || StartsWith(head, "MM\0*"))
        return bcdFileKind::Picture;
    if (LooksLikeAsciiDxf(head))
        return bcdFileKind::Dxf;
    return head.find('\0') == std::string_view::npos ? bcdFileKind::Text : bcdFileKind::Other;
}

bcdFileKind bcdSniffFileKind(const std::wstring& path)
{
    bool readable = false;
    const std::string head = ReadHead(path, readable);
    return readable ? bcdSniffFileKind(head) : bcdFileKind::Missing;
}

std::wstring bcdDescribeFileKind(const std::wstring& path)
{
    bool readable = false;
    const std::string head = ReadHead(path, readable);
    if (!readable)
        return L"a file that cannot be read";
    if (StartsWith(head, "\x89PNG"))
        return L"a PNG picture";
    if (StartsWith(head, "\xFF\xD8\xFF"))
        return L"a JPEG picture";
    if (StartsWith(head, "GIF8"))
        return L"a GIF picture";
    switch (bcdSniffFileKind(head)) {
    case bcdFileKind::Job: return L"a job file";
    case bcdFileKind::Dxf: return L"a DXF drawing";
    case bcdFileKind::PostScript: return L"a PostScript or EPS drawing";
    case bcdFileKind::Pdf: return L"a PDF document";
    case bcdFileKind::Picture: return L"a picture";
    case bcdFileKind::Text: return head.empty() ? L"an empty file" : L"a text file";
    default: return L"a file of another kind";
    }
}

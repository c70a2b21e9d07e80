#include "util/utFilePaths.h"

#include <cstdint>
#include <cwctype>

#include "platform/WideText.h"

std::string utNativePath(const std::wstring& path)
{
    std::string out;
    out.reserve(path.size());
    for (wchar_t wc : path) {
        auto c = static_cast<uint32_t>(wc);
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00);  // a byte that was not UTF-8
        else if (c < 0x110000)
            AppendUtf8(out, c);
        else
            out += '?';
    }
    return out;
}

std::wstring utWidePath(const std::string& native)
{
    std::wstring out;
    out.reserve(native.size());
    const auto* s = reinterpret_cast<const unsigned char*>(native.data());
    const size_t n = native.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : -1;
        uint32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra > 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok && ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))))
            ok = false;
        if (ok) {
            out += static_cast<wchar_t>(c);
            i += static_cast<size_t>(extra) + 1;
        } else {
            out += static_cast<wchar_t>(0xDC00 + b);
            ++i;
        }
    }
    return out;
}

std::filesystem::path utFsPath(const std::wstring& path)
{
    return std::filesystem::path(utNativePath(path));
}

std::wstring utWidePath(const std::filesystem::path& path)
{
    return utWidePath(path.native());
}

std::wstring utGetFileName(const std::wstring& path)
{
    size_t pos = path.find_last_of(L"/\\");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring utDropDoubledExtension(const std::wstring& path, const std::wstring& extension)
{
    if (extension.empty())
        return path;
    const std::wstring once = L"." + extension;
    const size_t name = utGetFileName(path).size();
    if (name <= 2 * once.size())
        return path;
    const auto endsWith = [&](size_t end) {
        const size_t start = end - once.size();
        for (size_t i = 0; i < once.size(); ++i)
            if (std::towlower(path[start + i]) != std::towlower(once[i]))
                return false;
        return true;
    };
    if (endsWith(path.size()) && endsWith(path.size() - once.size()))
        return path.substr(0, path.size() - once.size());
    return path;
}

std::wstring utSaveFileName(const std::wstring& path, const std::wstring& extension)
{
    const std::wstring name = utGetFileName(path);
    if (name.empty() || extension.empty())
        return path;
    if (name.find(L'.', 1) == std::wstring::npos)
        return path + L"." + extension;
    return utDropDoubledExtension(path, extension);
}

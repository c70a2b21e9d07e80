/*
 * Converts paths between wide text and native bytes and settles the extension of a name to be
 * saved. The conversions rest on the platform's wide-text helpers; the save name either gains its
 * extension or goes through the removal of a doubled one.
 */
#include "util/utFilePaths.h"

#include <cwctype>

#include "platform/WideText.h"

std::string utNativePath(const std::wstring& path)
{
    return WidePathToBytes(path);
}

std::wstring utWidePath(const std::string& native)
{
    return BytesToWidePath(native);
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
    // Something must remain before the two extensions, so ".tsk.tsk" stays as it is; this also
    // keeps the index arithmetic below from going under zero.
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
    // The search starts at the second character, so ".sign" becomes ".sign.tsk", while "sign.v2"
    // already counts as having an extension.
    if (name.find(L'.', 1) == std::wstring::npos)
        return path + L"." + extension;
    return utDropDoubledExtension(path, extension);
}

#include "post/mcTempFile.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/DiskFiles.h"
#include "platform/ProcessTable.h"
#include "util/utFilePaths.h"

namespace {
struct PrivateFolder {
    std::string path;
    ~PrivateFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove(path, ec);  // only when the program left nothing in it
    }
};

// "<private folder>/<prefix>XXXXXX"; empty when there is no private folder.
std::string NamePattern(const std::wstring& prefix)
{
    const std::wstring folder = mcPrivateTempFolder();
    if (folder.empty())
        return {};
    return utNativePath(folder + L"/" + prefix) + "XXXXXX";
}

std::string TempBase()
{
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    return ec || base.empty() ? std::string("/tmp") : base;
}

constexpr std::string_view kPrivatePrefix = "zentu-";

// The process a private folder's name marks; nothing for any other name.
std::optional<ProcessMark> MarkOfFolder(const std::string& name)
{
    // "zentu-" mark "-" and the six characters that made the name unique.
    constexpr size_t unique = 7;
    if (name.size() <= kPrivatePrefix.size() + unique || name.compare(0, kPrivatePrefix.size(), kPrivatePrefix) != 0 ||
        name[name.size() - unique] != '-')
        return std::nullopt;
    return ProcessMark::FromText(name.substr(kPrivatePrefix.size(), name.size() - kPrivatePrefix.size() - unique));
}
}  // namespace

std::wstring mcPrivateTempFolder()
{
    static std::mutex lock;
    static PrivateFolder folder;
    std::lock_guard guard(lock);
    std::error_code ec;
    if (!folder.path.empty() && !std::filesystem::is_directory(std::filesystem::symlink_status(folder.path, ec)))
        folder.path.clear();
    if (folder.path.empty()) {
        // A folder only we can enter (mode 0700), under a name no one could have taken before,
        // marked with who made it from the moment it exists.
        const std::optional<ProcessMark> mark = ThisProcessMark();
        folder.path = MakeUniqueFolder(TempBase() + "/" + std::string(kPrivatePrefix) +
                                       (mark ? mark->ToText() + "-" : "") + "XXXXXX");
        if (folder.path.empty())
            return {};
    }
    return utWidePath(folder.path);
}

std::wstring mcCreateTempFile(const std::wstring& prefix)
{
    const std::string pattern = NamePattern(prefix);
    const std::string path = pattern.empty() ? std::string() : MakeUniqueFile(pattern);
    return path.empty() ? std::wstring() : utWidePath(path);
}

std::wstring mcCreateTempFolder(const std::wstring& prefix)
{
    const std::string pattern = NamePattern(prefix);
    const std::string path = pattern.empty() ? std::string() : MakeUniqueFolder(pattern);
    return path.empty() ? std::wstring() : utWidePath(path);
}

int mcRemoveAbandonedTempFolders(const std::wstring& base)
{
    const std::string folder = base.empty() ? TempBase() : utNativePath(base);
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        const std::optional<ProcessMark> mark = MarkOfFolder(it->path().filename().string());
        if (!mark || !IsFolderOfThisUser(path) || CheckMarkedProcess(*mark) != MarkedProcess::Ended)
            continue;
        std::error_code removing;
        std::filesystem::remove_all(path, removing);
        removed += !removing;
    }
    return removed;
}

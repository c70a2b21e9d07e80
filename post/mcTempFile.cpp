#include "post/mcTempFile.h"

#include <filesystem>
#include <mutex>

#include "platform/DiskFiles.h"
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
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty())
            base = "/tmp";
        // A folder only we can enter (mode 0700), under a name no one could have taken before.
        folder.path = MakeUniqueFolder(base + "/zentu-XXXXXX");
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

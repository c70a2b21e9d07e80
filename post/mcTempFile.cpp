#include "post/mcTempFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "util/utFilePaths.h"

namespace {
struct PrivateFolder {
    std::string path;
    ~PrivateFolder()
    {
        if (!path.empty())
            rmdir(path.c_str());  // only when the program left nothing in it
    }
};
}  // namespace

std::wstring mcPrivateTempFolder()
{
    static std::mutex lock;
    static PrivateFolder folder;
    std::lock_guard guard(lock);
    struct stat st {};
    if (!folder.path.empty() && (lstat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        folder.path.clear();
    if (folder.path.empty()) {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty())
            base = "/tmp";
        std::string name = base + "/zentu-XXXXXX";
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        // mkdtemp makes the folder with mode 0700, under a name no one could have taken before.
        if (!mkdtemp(buffer.data()))
            return {};
        folder.path = buffer.data();
    }
    return utWidePath(folder.path);
}

namespace {
// "<private folder>/<prefix>XXXXXX" as a writable buffer for mkstemp or mkdtemp; empty when there
// is no private folder.
std::vector<char> NameTemplate(const std::wstring& prefix)
{
    const std::wstring folder = mcPrivateTempFolder();
    if (folder.empty())
        return {};
    const std::string name = utNativePath(folder + L"/" + prefix) + "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    return buffer;
}
}  // namespace

std::wstring mcCreateTempFile(const std::wstring& prefix)
{
    std::vector<char> buffer = NameTemplate(prefix);
    if (buffer.empty())
        return {};
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return {};
    close(fd);
    return utWidePath(std::string(buffer.data()));
}

std::wstring mcCreateTempFolder(const std::wstring& prefix)
{
    std::vector<char> buffer = NameTemplate(prefix);
    if (buffer.empty() || !mkdtemp(buffer.data()))
        return {};
    return utWidePath(std::string(buffer.data()));
}

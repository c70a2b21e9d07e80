/*
 * Brings the user's folder up to the shipped set of ".pp" files without touching names already
 * there. The overload without arguments works out both folders and leaves the copying to the
 * other.
 */
#include "post/mcShippedPostProcessors.h"

#include <filesystem>

#include "util/utAppServices.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"

int mcInstallShippedPostProcessors(const std::wstring& from, const std::wstring& to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = utFsPath(from), target = utFsPath(to);
    // A missing source is no error: nothing can be copied, and the target folder is not made for
    // it.
    if (!fs::is_directory(source, ec)) return 0;
    fs::create_directories(target, ec);
    // The folder itself is tested because create_directories also answers false when the folder
    // was already there.
    if (!fs::is_directory(target, ec)) return -1;
    int copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".pp") continue;
        const fs::path destination = target / entry.path().filename();
        if (fs::exists(destination, ec)) continue;
        // Files copied before a failure stay, but their number is not answered.
        if (!fs::copy_file(entry.path(), destination, fs::copy_options::skip_existing, ec)) return -1;
        // The user's own copy: readable by all, writable by the user only.
        fs::permissions(destination,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                        ec);
        ++copied;
    }
    return copied;
}

int mcInstallShippedPostProcessors()
{
    const std::wstring to = utGetPostProcessorFolder();
    if (to.empty()) return -1;
    return mcInstallShippedPostProcessors(GetProgramFolder() + L"PostP", to);
}

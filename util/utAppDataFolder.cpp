/*
 * Builds the paths of the data folder and its subfolders and keeps them in a cache guarded by one
 * mutex. A subfolder request takes the lock, gets the data folder through DataFolderLocked and
 * appends its name. An empty cache entry means not computed yet, so a failed lookup is repeated on
 * the next call. Only utCreateAppDataFolder touches the disk to create anything.
 */
#include "util/utAppDataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "util/utAppServices.h"
#include "util/utFilePaths.h"

namespace {
constexpr int kMajorVersion = 1;

// Indexes both kSubfolders and g_cache, so the names must stay in this order. dataFolder comes
// first because utInitAppDataFolders loops from toolDatabase upwards.
enum Cache { dataFolder, toolDatabase, postProcessor, toolpathDefaults, bitmapTextures, cacheCount };
const wchar_t* const kSubfolders[cacheCount] = {nullptr, L"ToolDatabase", L"PostP", L"ToolpathDefaults", L"BitmapTextures"};

std::mutex g_dataFolderMutex;
std::wstring g_cache[cacheCount];

}  // namespace

std::wstring utGetXdgDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is ignored and HOME is tried instead.
    if (xdg && xdg[0] == '/') return utWidePath(std::string(xdg));
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return utWidePath(std::string(home)) + L"/.local/share";
    return {};
}

namespace {
// The caller must hold g_dataFolderMutex, which is not recursive. GetApplicationTitle runs under
// that lock too, so an implementation of GetTitle must not ask for these folders.
std::wstring DataFolderLocked()
{
    if (g_cache[dataFolder].empty()) {
        std::wstring base = utGetXdgDataHome();
        if (base.empty()) return {};  // asked again next time
        while (base.size() > 1 && base.back() == L'/') base.pop_back();
        // A '/' in the title would add a folder level: "A/B" becomes "A_B".
        std::wstring title = GetApplicationTitle();
        for (wchar_t& c : title)
            if (c == L'/') c = L'_';
        g_cache[dataFolder] = base + L"/Bramlex/" + title + L"/" + utVersionFolderName(GetProgramVersionNumber());
    }
    return g_cache[dataFolder];
}

std::wstring Subfolder(Cache which)
{
    std::lock_guard lock(g_dataFolderMutex);
    if (g_cache[which].empty()) {
        const std::wstring data = DataFolderLocked();
        // Without a data folder the bare name is answered but not kept, so a later call can still
        // find the real folder.
        if (data.empty()) return kSubfolders[which];
        g_cache[which] = data + L"/" + kSubfolders[which];
    }
    // Returned by value, so the copy is made while the lock is held and a later reset cannot
    // affect it.
    return g_cache[which];
}
}  // namespace

std::wstring utVersionFolderName(int programVersionNumber)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"V%d.%01d", kMajorVersion, programVersionNumber / 100);
    return text;
}

std::wstring utGetAppDataFolder()
{
    std::lock_guard lock(g_dataFolderMutex);
    return DataFolderLocked();
}

std::wstring utGetToolDatabaseFolder() { return Subfolder(toolDatabase); }
std::wstring utGetPostProcessorFolder() { return Subfolder(postProcessor); }
std::wstring utGetToolpathDefaultsFolder() { return Subfolder(toolpathDefaults); }
std::wstring utGetBitmapTexturesFolder() { return Subfolder(bitmapTextures); }

bool utAppDataFolderExists()
{
    const std::wstring folder = utGetAppDataFolder();
    // With an error code the check does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(utFsPath(folder), ec);
}

bool utCreateAppDataFolder()
{
    const std::wstring folder = utGetAppDataFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(utFsPath(folder), ec);
    // create_directories returns false for a folder that is already there, so the answer comes
    // from looking at the result.
    return std::filesystem::is_directory(utFsPath(folder), ec);
}

void utInitAppDataFolders()
{
    for (int i = toolDatabase; i < cacheCount; ++i) Subfolder(static_cast<Cache>(i));
}

void utResetAppDataFolders()
{
    std::lock_guard lock(g_dataFolderMutex);
    // All entries go together, since each subfolder path contains the data folder's path.
    for (auto& c : g_cache) c.clear();
}

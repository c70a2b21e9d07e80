#include "util/utProfile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utNumberFormat.h"

namespace {
std::mutex g_profileMutex;  // the accessors belong to the UI thread; the lock only keeps a stray caller safe
std::wstring g_profile;
std::unique_ptr<wxFileConfig> g_config;
std::wstring g_configPath;

std::wstring ConfigFolder()
{
    // Relative values are to be ignored, as the XDG base-directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return utWidePath(std::string(xdg));
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return utWidePath(std::string(home)) + L"/.config";
    return {};
}

std::wstring SafeFileName(std::wstring name)
{
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\0') c = L'_';
    if (name.empty() || name == L"." || name == L"..") name = L"_" + name;
    return name;
}

// The open settings file, opened on first use; null when there is no place for it.
wxFileConfig* Config()
{
    if (g_config) return g_config.get();
    const std::wstring folder = ConfigFolder();
    if (folder.empty()) return nullptr;
    const std::wstring profile = g_profile.empty() ? GetApplicationTitle() + L"V1" : g_profile;
    g_configPath = folder + L"/Bramlex/" + SafeFileName(profile) + L".ini";
    g_config = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxString(g_configPath), wxEmptyString,
                                              wxCONFIG_USE_LOCAL_FILE);
    // Stored texts are the user's own: "$HOME" in a path must come back as written.
    g_config->SetExpandEnvVars(false);
    return g_config.get();
}

// The key of an entry: registry key paths use '\', which nests sections. Names that would climb
// out of their section or split differently are refused.
std::optional<wxString> Key(const std::wstring& section, const std::wstring& entry)
{
    if (entry.empty()) return std::nullopt;
    for (wchar_t c : entry)
        if (c == L'/' || c == L'\\' || c == L'=' || c == L'[' || c == L']' || static_cast<unsigned>(c) < 0x20)
            return std::nullopt;
    wxString key = "/";
    size_t start = 0;
    while (!section.empty() && start <= section.size()) {
        size_t end = section.find(L'\\', start);
        if (end == std::wstring::npos) end = section.size();
        const std::wstring part = section.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..") return std::nullopt;
        for (wchar_t c : part)
            if (c == L'/' || c == L'[' || c == L']' || static_cast<unsigned>(c) < 0x20) return std::nullopt;
        key += wxString(part) + "/";
        start = end + 1;
    }
    return key + wxString(entry);
}

std::optional<wxString> ReadText(const std::wstring& section, const std::wstring& entry)
{
    wxFileConfig* config = Config();
    auto key = Key(section, entry);
    wxString value;
    if (!config || !key || !config->Read(*key, &value)) return std::nullopt;
    return value;
}

bool WriteText(const std::wstring& section, const std::wstring& entry, const wxString& text)
{
    wxFileConfig* config = Config();
    auto key = Key(section, entry);
    if (!config || !key) return false;
    wxFileName::Mkdir(wxFileName(wxString(g_configPath)).GetPath(), 0700, wxPATH_MKDIR_FULL);
    return config->Write(*key, text) && config->Flush();
}

// A stored whole number: a signed 32-bit value, or an unsigned one read back as its bits.
std::optional<int> ParseInt(const wxString& text)
{
    const std::string s = text.Strip(wxString::both).ToStdString();
    long long v = 0;
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    auto res = std::from_chars(first, s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return std::nullopt;
    return static_cast<int>(static_cast<uint32_t>(v));
}
}  // namespace

void utSetProfileName(const std::wstring& profile)
{
    std::lock_guard lock(g_profileMutex);
    g_profile = profile;
    g_config.reset();
    g_configPath.clear();
}

std::wstring utGetProfilePath()
{
    std::lock_guard lock(g_profileMutex);
    Config();
    return g_configPath;
}

bool utWriteProfileInt(const std::wstring& section, const std::wstring& entry, int value)
{
    std::lock_guard lock(g_profileMutex);
    return WriteText(section, entry, wxString::Format("%d", value));
}

int utGetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    std::lock_guard lock(g_profileMutex);
    auto text = ReadText(section, entry);
    if (!text) return defaultValue;
    return ParseInt(*text).value_or(defaultValue);
}

bool utProfileIntExists(const std::wstring& section, const std::wstring& entry)
{
    std::lock_guard lock(g_profileMutex);
    auto text = ReadText(section, entry);
    return text && ParseInt(*text).has_value();
}

bool utWriteProfileBool(const std::wstring& section, const std::wstring& entry, bool value)
{
    return utWriteProfileInt(section, entry, value ? 1 : 0);
}

bool utGetProfileBool(const std::wstring& section, const std::wstring& entry, bool defaultValue)
{
    return utGetProfileInt(section, entry, defaultValue ? 1 : 0) != 0;
}

bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const wchar_t* text)
{
    if (text) return utWriteProfileString(section, entry, std::wstring(text));
    std::lock_guard lock(g_profileMutex);
    wxFileConfig* config = Config();
    auto key = Key(section, entry);
    if (!config || !key) return false;
    if (!config->HasEntry(*key)) return true;
    return config->DeleteEntry(*key, false) && config->Flush();
}

bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& text)
{
    std::lock_guard lock(g_profileMutex);
    return WriteText(section, entry, wxString(text));
}

std::wstring utGetProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultText)
{
    std::lock_guard lock(g_profileMutex);
    auto text = ReadText(section, entry);
    return text ? text->ToStdWstring() : defaultText;
}

bool utProfileStringExists(const std::wstring& section, const std::wstring& entry)
{
    std::lock_guard lock(g_profileMutex);
    return ReadText(section, entry).has_value();
}

bool utWriteProfileDouble(const std::wstring& section, const std::wstring& entry, double value)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
    if (res.ec != std::errc()) return false;
    return utWriteProfileString(section, entry, std::wstring(buf, res.ptr));
}

double utGetProfileDouble(const std::wstring& section, const std::wstring& entry, double defaultValue)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, defaultValue, std::chars_format::fixed, 6);
    const std::wstring defaultText = res.ec == std::errc() ? std::wstring(buf, res.ptr) : std::wstring(L"0");
    const std::wstring text = utGetProfileString(section, entry, defaultText);
    if (text.empty()) return defaultValue;
    double value = defaultValue;
    // Text that is no number leaves the default.
    if (!utScanDouble(text, value)) return defaultValue;
    return value;
}

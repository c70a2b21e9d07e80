/*
 * Keeps typed settings as text in one store that is opened on first use. The public functions take
 * the lock, turn section and entry into a slash-separated key, and read or write through Config,
 * converting numbers to and from text on the way. Changing the profile or the factory drops the
 * open store, and the next access opens another. Helpers that touch the globals expect the lock to
 * be held already; the mutex is not recursive, so a public function that delegates to another must
 * not hold it.
 */
#include "util/utProfile.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utNumberFormat.h"
#include "util/utSettingsStore.h"

namespace {
std::mutex g_profileMutex;  // the accessors belong to the UI thread; the lock only keeps a stray caller safe
std::wstring g_profile;
std::unique_ptr<utSettingsStore> g_config;
// While this is null, Config falls back to a utMemorySettingsStore, which is not given the path.
utSettingsStoreFactory g_factory = nullptr;
std::wstring g_configPath;

std::wstring ConfigFolder()
{
    // Relative values are to be ignored, as the XDG base-directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME set to "cfg" and HOME to "/home/u", the relative value is passed over
    // and the answer is "/home/u/.config".
    if (xdg && xdg[0] == '/') return utWidePath(std::string(xdg));
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return utWidePath(std::string(home)) + L"/.config";
    return {};
}

std::wstring SafeFileName(std::wstring name)
{
    // Keeps the profile a single path component: "A/B" becomes "A_B", and ".." becomes "_..".
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\0') c = L'_';
    if (name.empty() || name == L"." || name == L"..") name = L"_" + name;
    return name;
}

std::wstring PathOf(const std::wstring& folder, const std::wstring& profile)
{
    return folder + L"/Bramlex/" + SafeFileName(profile) + L".ini";
}

// The open settings, opened on first use; null when there is no place for them.
utSettingsStore* Config()
{
    // The pointer handed out belongs to g_config and dies when a setter resets it, so callers use
    // it only while they hold the lock.
    if (g_config) return g_config.get();
    const std::wstring folder = ConfigFolder();
    if (folder.empty()) return nullptr;
    // Set before the store is made, because the factory receives this path. An empty profile
    // stands for the application's own.
    g_configPath = PathOf(folder, g_profile.empty() ? utApplicationProfileName() : g_profile);
    g_config = g_factory ? g_factory(g_configPath) : std::make_unique<utMemorySettingsStore>();
    return g_config.get();
}

// The key of an entry: registry key paths use '\', which nests sections. Names that would climb
// out of their section or split differently are refused.
std::optional<std::wstring> Key(const std::wstring& section, const std::wstring& entry)
{
    if (entry.empty()) return std::nullopt;
    for (wchar_t c : entry)
        if (c == L'/' || c == L'\\' || c == L'=' || c == L'[' || c == L']' || static_cast<unsigned>(c) < 0x20)
            return std::nullopt;
    std::wstring key = L"/";
    size_t start = 0;
    // "Forms\Cut" with entry "Depth" gives "/Forms/Cut/Depth", and an empty section gives
    // "/Depth". The test is <= so that a trailing backslash yields one last empty part, which is
    // refused like a doubled one.
    while (!section.empty() && start <= section.size()) {
        size_t end = section.find(L'\\', start);
        if (end == std::wstring::npos) end = section.size();
        const std::wstring part = section.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..") return std::nullopt;
        for (wchar_t c : part)
            if (c == L'/' || c == L'[' || c == L']' || static_cast<unsigned>(c) < 0x20) return std::nullopt;
        key += part + L"/";
        start = end + 1;
    }
    return key + entry;
}

std::optional<std::wstring> ReadText(utSettingsStore* config, const std::wstring& section, const std::wstring& entry)
{
    auto key = Key(section, entry);
    // No store, a refused key and a missing entry all look alike to the caller, who then uses the
    // default.
    if (!config || !key) return std::nullopt;
    return config->Read(*key);
}

std::optional<std::wstring> ReadText(const std::wstring& section, const std::wstring& entry)
{
    return ReadText(Config(), section, entry);
}

bool WriteText(const std::wstring& section, const std::wstring& entry, const std::wstring& text)
{
    utSettingsStore* config = Config();
    auto key = Key(section, entry);
    // False covers a missing configuration folder, a refused key and a failed write alike.
    return config && key && config->Write(*key, text);
}

// A stored whole number: a signed 32-bit value, or an unsigned one read back as its bits.
std::optional<int> ParseInt(const std::wstring& text)
{
    // Whole numbers are plain ASCII; anything else in the text makes it no number.
    const size_t from = text.find_first_not_of(L" \t\r\n\v\f");
    const size_t to = text.find_last_not_of(L" \t\r\n\v\f");
    std::string s;
    if (from != std::wstring::npos)
        for (wchar_t c : text.substr(from, to - from + 1)) {
            if (static_cast<unsigned>(c) > 0x7F) return std::nullopt;
            s += static_cast<char>(c);
        }
    long long v = 0;
    const char* first = s.data();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (!s.empty() && s[0] == '+') ++first;
    auto res = std::from_chars(first, s.data() + s.size(), v);
    // The whole trimmed text must be used up: " 12 " is 12, while "12abc" and "5.0" are no
    // numbers.
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return std::nullopt;
    // Going through uint32_t keeps the bits: "4294967295" reads as -1, whereas "4294967296" was
    // refused above.
    return static_cast<int>(static_cast<uint32_t>(v));
}
}  // namespace

void utSetSettingsStoreFactory(utSettingsStoreFactory factory)
{
    std::lock_guard lock(g_profileMutex);
    g_factory = factory;
    g_config.reset();
}

void utSetProfileName(const std::wstring& profile)
{
    std::lock_guard lock(g_profileMutex);
    g_profile = profile;
    g_config.reset();
    // Cleared as well, because Config leaves the path alone when it finds no folder, and the old
    // profile's path would still be answered.
    g_configPath.clear();
}

std::wstring utGetProfilePath()
{
    std::lock_guard lock(g_profileMutex);
    // Called for its side effect of filling g_configPath; asking for the path therefore opens the
    // store.
    Config();
    return g_configPath;
}

bool utWriteProfileInt(const std::wstring& section, const std::wstring& entry, int value)
{
    std::lock_guard lock(g_profileMutex);
    return WriteText(section, entry, std::to_wstring(value));
}

int utGetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    // No lock is taken here, since the reader's Read takes it and locking the mutex twice on one
    // thread is undefined.
    return utSettingsReader().GetInt(section, entry, defaultValue);
}

bool utProfileIntExists(const std::wstring& section, const std::wstring& entry)
{
    std::lock_guard lock(g_profileMutex);
    auto text = ReadText(section, entry);
    // Uses the same parse as GetInt, so an entry holding "abc" counts as absent here and reads as
    // the default there.
    return text && ParseInt(*text).has_value();
}

bool utWriteProfileBool(const std::wstring& section, const std::wstring& entry, bool value)
{
    return utWriteProfileInt(section, entry, value ? 1 : 0);
}

bool utGetProfileBool(const std::wstring& section, const std::wstring& entry, bool defaultValue)
{
    // Any whole number other than 0 reads as true, not just the 1 that the writer stores.
    return utGetProfileInt(section, entry, defaultValue ? 1 : 0) != 0;
}

bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const wchar_t* text)
{
    // Handed over before the lock is taken, because the other overload locks for itself.
    if (text) return utWriteProfileString(section, entry, std::wstring(text));
    std::lock_guard lock(g_profileMutex);
    utSettingsStore* config = Config();
    auto key = Key(section, entry);
    return config && key && config->Remove(*key);
}

bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& text)
{
    std::lock_guard lock(g_profileMutex);
    return WriteText(section, entry, text);
}

std::wstring utGetProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultText)
{
    std::lock_guard lock(g_profileMutex);
    auto text = ReadText(section, entry);
    return text ? *text : defaultText;
}

bool utProfileStringExists(const std::wstring& section, const std::wstring& entry)
{
    std::lock_guard lock(g_profileMutex);
    return ReadText(section, entry).has_value();
}

bool utWriteProfileDouble(const std::wstring& section, const std::wstring& entry, double value)
{
    // The largest double takes 309 digits before the point; with sign, point and ten decimals that
    // makes 321 characters, so 400 is enough.
    char buf[400];
    // to_chars ignores the locale, so the decimal sign stays a point: 0.5 is stored as
    // "0.5000000000".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
    if (res.ec != std::errc()) return false;
    return utWriteProfileString(section, entry, std::wstring(buf, res.ptr));
}

double utGetProfileDouble(const std::wstring& section, const std::wstring& entry, double defaultValue)
{
    return utSettingsReader().GetDouble(section, entry, defaultValue);
}

std::wstring utApplicationProfileName()
{
    return GetApplicationTitle() + L"V1";
}

std::wstring utProfilePathOf(const std::wstring& profile)
{
    const std::wstring folder = ConfigFolder();
    // Only works out the path; the open store and the current profile stay untouched.
    return folder.empty() ? std::wstring() : PathOf(folder, profile);
}

std::optional<std::wstring> utSettingsReader::Read(const std::wstring& section, const std::wstring& entry) const
{
    // A store given by the caller is read without the lock, which guards only the program's own
    // settings.
    if (m_store)
        return ReadText(m_store, section, entry);
    std::lock_guard lock(g_profileMutex);
    return ReadText(section, entry);
}

int utSettingsReader::GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const
{
    const std::optional<std::wstring> text = Read(section, entry);
    if (!text) return defaultValue;
    return ParseInt(*text).value_or(defaultValue);
}

double utSettingsReader::GetDouble(const std::wstring& section, const std::wstring& entry, double defaultValue) const
{
    std::optional<std::wstring> text = Read(section, entry);
    if (!text) {
        // A missing entry reads as the default's "%f" text, as it always has.
        char buf[400];
        // A default of 0.12345678 therefore comes back as 0.123457 when the entry is missing.
        auto res = std::to_chars(buf, buf + sizeof buf, defaultValue, std::chars_format::fixed, 6);
        text = res.ec == std::errc() ? std::wstring(buf, res.ptr) : std::wstring(L"0");
    }
    // Answered before any scan, so here the default keeps its full precision.
    if (text->empty()) return defaultValue;
    double value = defaultValue;
    // Text that is no number leaves the default.
    if (!utScanDouble(*text, value)) return defaultValue;
    return value;
}

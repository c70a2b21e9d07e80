// Typed settings, each read with a default. They live in one INI file per application,
// $XDG_CONFIG_HOME/Bramlex/<profile>.ini (~/.config when the variable is unset), where the profile
// is the application title followed by "V1". A section is a group of the file ("Forms\Cut" nests
// as Forms/Cut); an entry is one value. Integers and bools are written as whole numbers, strings
// as they are, doubles as "%1.10f" in the C locale. Every write is saved at once.
#pragma once
#include <optional>
#include <string>

class utSettingsStore;

// Changes the profile (the file name without ".ini"); the shell sets it at start-up. Until then
// the profile is GetApplicationTitle() followed by "V1".
void utSetProfileName(const std::wstring& profile);
// The settings file in use; empty when no configuration folder can be found.
std::wstring utGetProfilePath();
// The profile the window program keeps its settings in: the application title followed by "V1".
std::wstring utApplicationProfileName();
// The settings file of a profile, as utGetProfilePath gives it while that profile is set; empty
// when no configuration folder can be found.
std::wstring utProfilePathOf(const std::wstring& profile);

bool utWriteProfileInt(const std::wstring& section, const std::wstring& entry, int value);
int utGetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue);
// True when the entry holds a whole number.
bool utProfileIntExists(const std::wstring& section, const std::wstring& entry);

bool utWriteProfileBool(const std::wstring& section, const std::wstring& entry, bool value);
bool utGetProfileBool(const std::wstring& section, const std::wstring& entry, bool defaultValue);

// A null text removes the entry.
bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const wchar_t* text);
bool utWriteProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& text);
std::wstring utGetProfileString(const std::wstring& section, const std::wstring& entry, const std::wstring& defaultText);
bool utProfileStringExists(const std::wstring& section, const std::wstring& entry);

bool utWriteProfileDouble(const std::wstring& section, const std::wstring& entry, double value);
// A missing entry gives the default rounded to six decimals (it is read through "%f" text); an
// entry holding the empty text gives the default unchanged.
double utGetProfileDouble(const std::wstring& section, const std::wstring& entry, double defaultValue);

// The typed reads above, from the program's own settings or from a store given (another program's
// settings file, read-only): the same text gives the same value and a missing entry the same
// default, whichever program reads it.
class utSettingsReader {
public:
    utSettingsReader() = default;  // the program's own settings
    explicit utSettingsReader(utSettingsStore& store) : m_store(&store) {}
    int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const;
    double GetDouble(const std::wstring& section, const std::wstring& entry, double defaultValue) const;

private:
    // The entry's text from the store, or from the program's settings under their lock.
    std::optional<std::wstring> Read(const std::wstring& section, const std::wstring& entry) const;

    utSettingsStore* m_store = nullptr;
};

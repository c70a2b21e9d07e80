// Where the settings of utProfile.h are kept: texts under keys "/Section/Sub/Entry". The window
// side keeps them in the settings file (utFileSettingsStore); a program without it (the test
// programs of the computing core) keeps them in memory for its run.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

class utSettingsStore {
public:
    virtual ~utSettingsStore() = default;
    // The text of the key; nothing when the key holds none.
    virtual std::optional<std::wstring> Read(const std::wstring& key) = 0;
    // Stores the text and saves it at once; false when it cannot be kept.
    virtual bool Write(const std::wstring& key, const std::wstring& text) = 0;
    // Removes the key (true when there was none); false when the change cannot be saved.
    virtual bool Remove(const std::wstring& key) = 0;
};

// A settings file as another program keeps it, read once and never written: the job runner reads
// the window program's (utGetProfilePath's file in the window program). The file is read as the
// settings file's toolkit writes it: "[Section/Sub]" lines, "Entry=value" lines, ';' and '#'
// comments, a backslash before a character taken as it stands in names, "\n", "\t", "\r",
// "\\" and "\"" in values, a value quoted when it keeps its leading blanks; names found without
// regard to case, the last of a name twice winning. Write and Remove refuse.
class utSettingsFileReader : public utSettingsStore {
public:
    enum class State { Missing, Read, Unreadable };
    explicit utSettingsFileReader(const std::wstring& path);
    // Whether the file was there and read; without it every key reads as none.
    State GetState() const { return m_state; }

    std::optional<std::wstring> Read(const std::wstring& key) override;
    bool Write(const std::wstring& key, const std::wstring& text) override;
    bool Remove(const std::wstring& key) override;

private:
    State m_state = State::Missing;
    std::map<std::wstring, std::wstring> m_values;  // by the key in lower case
};

// Settings in memory only.
class utMemorySettingsStore : public utSettingsStore {
public:
    std::optional<std::wstring> Read(const std::wstring& key) override;
    bool Write(const std::wstring& key, const std::wstring& text) override;
    bool Remove(const std::wstring& key) override;

private:
    std::map<std::wstring, std::wstring> m_values;
};

// Makes the store of the settings file at path (its folder may not exist yet).
using utSettingsStoreFactory = std::unique_ptr<utSettingsStore> (*)(const std::wstring& path);
// Installs the factory the settings open their file with (null: settings in memory); the settings
// are opened again on next use.
void utSetSettingsStoreFactory(utSettingsStoreFactory factory);

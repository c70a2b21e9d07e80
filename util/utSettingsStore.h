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

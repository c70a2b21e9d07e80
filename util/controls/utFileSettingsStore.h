// The settings file: an INI file through wxFileConfig, each change saved at once. Linking the
// window side makes it the store of the program's settings (utProfile.h).
#pragma once
#include <memory>

#include "util/utSettingsStore.h"

class wxFileConfig;

class utFileSettingsStore : public utSettingsStore {
public:
    explicit utFileSettingsStore(const std::wstring& path);
    ~utFileSettingsStore() override;

    std::optional<std::wstring> Read(const std::wstring& key) override;
    bool Write(const std::wstring& key, const std::wstring& text) override;
    bool Remove(const std::wstring& key) override;

private:
    std::wstring m_path;
    std::unique_ptr<wxFileConfig> m_config;
};

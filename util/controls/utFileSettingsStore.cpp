#include "util/controls/utFileSettingsStore.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

utFileSettingsStore::utFileSettingsStore(const std::wstring& path)
    : m_path(path),
      // The path is absolute already: without the relative-path style the toolkit asks its standard
      // paths for a folder to put before it, which needs a running application (benchmarks have none).
      m_config(std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxString(path), wxEmptyString,
                                              wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH))
{
    // Stored texts are the user's own: "$HOME" in a path must come back as written.
    m_config->SetExpandEnvVars(false);
}

utFileSettingsStore::~utFileSettingsStore() = default;

std::optional<std::wstring> utFileSettingsStore::Read(const std::wstring& key)
{
    wxString value;
    if (!m_config->Read(wxString(key), &value)) return std::nullopt;
    return value.ToStdWstring();
}

bool utFileSettingsStore::Write(const std::wstring& key, const std::wstring& text)
{
    wxFileName::Mkdir(wxFileName(wxString(m_path)).GetPath(), 0700, wxPATH_MKDIR_FULL);
    return m_config->Write(wxString(key), wxString(text)) && m_config->Flush();
}

bool utFileSettingsStore::Remove(const std::wstring& key)
{
    if (!m_config->HasEntry(wxString(key))) return true;
    return m_config->DeleteEntry(wxString(key), false) && m_config->Flush();
}

namespace {
// Wherever the window side is linked (the program and its window tests), settings live in the file.
[[maybe_unused]] const bool g_installed = [] {
    utSetSettingsStoreFactory([](const std::wstring& path) -> std::unique_ptr<utSettingsStore> {
        return std::make_unique<utFileSettingsStore>(path);
    });
    return true;
}();
}  // namespace

// The language bundle: Language/<code>/Resources_<code>.zres beside the program, a zip holding
// the string table (strings.txt, "id=text" lines), the pictures (bitmaps/<id>.png) and the
// dialog layouts. It is data only; nothing in it is ever run.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "util/utStringTable.h"

class wxImage;

class utLanguageBundle : public utStringSource {
public:
    // Opens and reads the string table; null with a reason in error when the file is missing or
    // not a bundle.
    static std::shared_ptr<utLanguageBundle> Open(const std::wstring& path, std::wstring* error = nullptr);
    // GetProgramFolder() + "Language/<code>/Resources_<code>.zres"; empty for a code that is not
    // three letters.
    static std::wstring DefaultPath(const std::wstring& code = L"ENU");
    static bool IsValidLanguageCode(const std::wstring& code);

    // Opens the default bundle of the code and makes it the program's string table; false (and
    // no table change) when it cannot be opened.
    static bool LoadAndInstall(const std::wstring& code = L"ENU", std::wstring* error = nullptr);
    // Makes the bundle the program's string table and picture source.
    static void Install(std::shared_ptr<utLanguageBundle> bundle);
    // The bundle installed, or null.
    static std::shared_ptr<utLanguageBundle> Current();

    bool Find(unsigned id, std::wstring& text) const override;
    size_t StringCount() const { return m_strings.size(); }
    const std::wstring& GetPath() const { return m_path; }

    // The picture bitmaps/<id>.png; false when the bundle has none.
    bool LoadPicture(unsigned id, wxImage& image) const;
    // The raw bytes of an entry of the bundle; false when missing.
    bool ReadEntry(const std::wstring& name, std::string& bytes) const;

    // The wxFileSystem address of an entry (for loaders that take one, such as layouts).
    std::wstring EntryLocation(const std::wstring& name) const;

    // Parses the string table text; a malformed line is skipped and counted in badLines.
    static std::map<unsigned, std::wstring> ParseStringTable(const std::string& utf8, int* badLines = nullptr);

private:
    // Every entry of the bundle by its name, read on the first ReadEntry; false when the file
    // could not be read so.
    bool ReadEntries() const;

    std::wstring m_path;
    std::map<unsigned, std::wstring> m_strings;
    mutable std::mutex m_entriesMutex;
    mutable bool m_entriesTried = false;
    mutable bool m_entriesRead = false;
    mutable std::map<std::wstring, std::string> m_entries;
};

// Pictures by id from the current bundle, as the controls need them.
bool utLoadPicture(unsigned id, wxImage& image);

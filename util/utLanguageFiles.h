// Where the files of the chosen language are: the language bundle and the manuals. They are
// looked for first in the chosen language's folder, then in the base language's, so that a
// translation may come without its own manuals. File and folder names are matched without regard
// to case, since the code may be given in either case ("-lang=deu" finds Language/DEU/).
#pragma once
#include <string>

class utLanguageFiles {
public:
    static constexpr const wchar_t* BaseLanguage = L"ENU";

    // programFolder empty: the program's own folder (GetProgramFolder), taken when the language
    // is set. A folder given here ends with '/'.
    explicit utLanguageFiles(std::wstring programFolder = {});

    // The one record of the program's choice.
    static utLanguageFiles& Get();

    static bool IsValidLanguageCode(const std::wstring& code);

    // Sets the chosen language (when the code is not empty) and looks the files up. The code
    // becomes part of a path, so anything but three letters is refused with false before the
    // file system is touched, and nothing changes.
    bool SetLanguage(const std::wstring& code);
    // The chosen code, else the base code.
    std::wstring GetLanguage() const;

    const std::wstring& GetLanguageFolder() const { return m_languageFolder; }
    const std::wstring& GetBaseLanguageFolder() const { return m_baseFolder; }
    const std::wstring& GetChosenLanguageFolder() const { return m_chosenFolder; }

    // Each path found, or empty. The bundle is taken from the chosen language's folder only when
    // a language is chosen, from the base folder otherwise.
    const std::wstring& GetResourceLibraryPath() const { return m_paths[ResourceLibrary]; }
    const std::wstring& GetHelpPath() const { return m_paths[Help]; }
    const std::wstring& GetWhatsNewPath() const { return m_paths[WhatsNew]; }
    const std::wstring& GetGettingStartedPath() const { return m_paths[GettingStarted]; }
    const std::wstring& GetGettingStartedSiblingPath() const { return m_paths[GettingStartedSibling]; }
    const std::wstring& GetPostProcessorGuidePath() const { return m_paths[PostProcessorGuide]; }
    const std::wstring& GetReferenceManualPath() const { return m_paths[ReferenceManual]; }

private:
    enum Path { ResourceLibrary, Help, WhatsNew, GettingStarted, GettingStartedSibling, PostProcessorGuide,
                ReferenceManual, PathCount };
    void LookUp(const std::wstring& programFolder, const std::wstring& code, bool withLibrary);

    std::wstring m_programFolder;
    std::wstring m_chosen;
    std::wstring m_languageFolder;
    std::wstring m_baseFolder;
    std::wstring m_chosenFolder;
    std::wstring m_paths[PathCount];
};

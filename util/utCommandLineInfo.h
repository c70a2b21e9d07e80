// The command line: files to open and the language switch. A switch starts with "-" or "--"
// ("/" starts a path here); "lang=xxx" also counts as a switch when written bare. A language
// switch sets the code for this run to its last three characters, lower-cased ("-lang=DEU"
// gives "deu"); everything that is not a switch is a file to open.
#pragma once
#include <string>
#include <vector>

class utCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };

    explicit utCommandLineInfo(std::wstring language = L"ENU");
    virtual ~utCommandLineInfo() = default;

    // One parameter, with its leading "-" or "--" already removed when flag is set.
    virtual void ParseParam(const std::wstring& param, bool flag, bool last);
    // Every argument after the program name.
    void ParseCommandLine(int argc, const char* const* argv);
    void ParseCommandLine(const std::vector<std::wstring>& args);

    const std::wstring& GetLanguage() const { return m_language; }

    ShellCommand m_nShellCommand = FileNew;
    // The first file named; the others follow in m_otherFiles.
    std::wstring m_strFileName;
    std::vector<std::wstring> m_otherFiles;

private:
    std::wstring m_language;
};

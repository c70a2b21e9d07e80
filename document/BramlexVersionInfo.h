// Which program wrote a project file: the record its "Version" stream fills, and the identity this
// program writes there.
#pragma once
#include <cstdint>
#include <string>

struct BramlexVersionInfo {
    std::wstring programTitle;
    // "%d.%03d %s" of the major and minor number and the edition suffix.
    std::wstring programVersion;
    // The same with the program's own major number; empty in files without the second part.
    std::wstring secondVersion;
    std::wstring buildDate;
    std::wstring editionSuffix;
    std::wstring applicationTitle;
    // Nobody reads it.
    std::wstring reserved;
    int32_t releaseNumber = 0;

    // This program's record for the application title.
    static BramlexVersionInfo ThisProgram(const std::wstring& applicationTitle);
    // The program version names one above this program's (6.507), read as "%d.%d".
    bool IsNewerProgram() const;
};

constexpr int kProgramMajorVersion = 6;
constexpr int kSecondMajorVersion = 1;
constexpr int32_t kProgramReleaseNumber = 3;
// Follows the numbers in the version strings.
const wchar_t* GetEditionSuffix();

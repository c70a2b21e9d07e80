/*
 * Builds the version record this program writes into its files and judges whether a record read
 * back names a newer program. Both sides rely on the same "major.minor" text, so its format and
 * its parsing must change together.
 */
#include "document/BramlexVersionInfo.h"

#include <cwchar>

#include "util/utAppServices.h"

namespace {
std::wstring VersionText(int major)
{
    wchar_t text[64];
    // The minor number is padded to three digits, so 7 is written as "007" and still reads back as
    // 7.
    std::swprintf(text, 64, L"%d.%03d %ls", major, GetProgramVersionNumber(), GetEditionSuffix());
    return text;
}
}  // namespace

const wchar_t* GetEditionSuffix()
{
    return L" ";
}

BramlexVersionInfo BramlexVersionInfo::ThisProgram(const std::wstring& applicationTitle)
{
    BramlexVersionInfo info;
    info.programTitle = applicationTitle;
    info.programVersion = VersionText(kProgramMajorVersion);
    info.secondVersion = VersionText(kSecondMajorVersion);
    info.buildDate = L"Mar 28 2012";
    info.editionSuffix = GetEditionSuffix();
    info.applicationTitle = applicationTitle;
    info.releaseNumber = kProgramReleaseNumber;
    return info;
}

bool BramlexVersionInfo::IsNewerProgram() const
{
    int major = 0, minor = 0;
    // Text without two numbers, an empty one included, counts as not newer.
    if (std::swscanf(programVersion.c_str(), L"%d.%d", &major, &minor) != 2)
        return false;
    return major > kProgramMajorVersion || (major == kProgramMajorVersion && minor > GetProgramVersionNumber());
}

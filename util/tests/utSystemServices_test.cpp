// The small services around the program's place in the system: error texts, the file-type
// registration and the opening of links.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utRegisterFileType.h"
#include "util/utSystemError.h"

namespace utSystemServices_test {

namespace {
// A file that cannot be opened gives an empty string, so a missing file shows up in the callers as
// a text that was not found.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SystemErrorText, KnownCodesGiveTheSystemTextAndUnknownOnesTheFallback)
{
    EXPECT_EQ(utGetSystemErrorText(ENOENT), L"No such file or directory");
    // The number in brackets is the low 16 bits of the code: 0x12345678 leaves 0x5678, which is
    // 22136, and -2 is 0xfffffffe, which leaves 0xfffe, or 65534.
    EXPECT_EQ(utGetSystemErrorText(0x12345678), L"Unknown error 0x12345678 (22136)");
    EXPECT_EQ(utGetSystemErrorText(-2), L"Unknown error 0xfffffffe (65534)");
}

TEST(RegisterFileType, WritesTheMimePackageAndTheDesktopEntry)
{
    utTempFolder tmp;
    // Points the per-user data folder at the temporary one, so the files land where the test can
    // read them and not among the real user's registrations.
    utScopedEnv data("XDG_DATA_HOME", tmp.Path().string());
    ASSERT_TRUE(RegisterFileType(L".tsk", L"Zentu.Document", L"Zentu file <job>", L"/opt/zen tu/Icons/tsk_icon.ico", true));

    std::string package = ReadAll(tmp.Path() / "mime/packages/Zentu.Document.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-zentu-document\">"), std::string::npos);
    // The angle brackets of the description must arrive escaped, or the package would not be
    // well-formed XML.
    EXPECT_NE(package.find("<comment>Zentu file &lt;job&gt;</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.tsk\"/>"), std::string::npos);

    std::string entry = ReadAll(tmp.Path() / "applications/Zentu.Document.desktop");
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The command is the running test binary itself, quoted because its path may hold blanks; the
    // desktop puts the opened file in place of %f.
    EXPECT_NE(entry.find("Exec=\"" + program + "\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-zentu-document;\n"), std::string::npos);
    EXPECT_NE(entry.find("Icon=/opt/zen tu/Icons/tsk_icon.ico\n"), std::string::npos);
    // Written whole: no temporary file is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path() / "applications"), {}), 1);

    // Without the open command only the type is described.
    ASSERT_TRUE(RegisterFileType(L".cut", L"Zentu.Other", L"Other", L"", false));
    EXPECT_TRUE(std::filesystem::exists(tmp.Path() / "mime/packages/Zentu.Other.xml"));
    EXPECT_FALSE(std::filesystem::exists(tmp.Path() / "applications/Zentu.Other.desktop"));
}

TEST(RegisterFileType, StopsSilentlyAtTheFirstFailedWrite)
{
    utTempFolder tmp;
    utScopedEnv data("XDG_DATA_HOME", tmp.Path().string());
    // A plain file at the folder's path makes the package impossible to write; the missing
    // applications folder then shows that the desktop entry was never begun.
    tmp.Write("mime/packages", "a file where the folder should be");
    EXPECT_FALSE(RegisterFileType(L".tsk", L"Zentu.Document", L"Zentu file", L"", true));
    EXPECT_FALSE(std::filesystem::exists(tmp.Path() / "applications"));
    // A type name cannot lead the files elsewhere.
    EXPECT_FALSE(RegisterFileType(L".tsk", L"../Zentu", L"Zentu file", L"", true));
}

}  // namespace utSystemServices_test

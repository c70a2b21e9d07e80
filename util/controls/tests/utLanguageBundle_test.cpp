/*
 * Checks the language bundle from both ends: the strings, pictures and raw entries of the current
 * bundle, and the handling of bad files, bad language codes and bad string table lines. The first
 * two tests need a built bundle that Current can find, and they rely on particular ids in it. The
 * others work on paths or on text given in the test.
 */
#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/stream.h>

#include <memory>

#include "util/controls/utLanguageBundle.h"
#include "util/utStringTable.h"

TEST(utLanguageBundle, BuiltBundleHoldsStringsAndPictures)
{
    auto bundle = utLanguageBundle::Current();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(utGetString(125), L"mm");
    EXPECT_EQ(utGetString(126), L"inches");
    EXPECT_EQ(utGetString(57345), L"Ready");
    // Filled beforehand, so that the check below shows a failed load empties the text instead of
    // leaving it alone.
    std::wstring text = L"left over";
    EXPECT_FALSE(utLoadString(4242, text));
    EXPECT_TRUE(text.empty());

    wxImage skin;
    ASSERT_TRUE(utLoadPicture(199, skin));
    EXPECT_EQ(skin.GetWidth(), 90);
    EXPECT_EQ(skin.GetHeight(), 16);
    wxImage none;
    EXPECT_FALSE(utLoadPicture(4242, none));
}

// The bundle's entries, read whole once, are the bytes the file system's zip reader gives for
// each (in folders too), and a name it lacks is missing.
TEST(utLanguageBundle, EntriesAreTheZipsOwnBytes)
{
    auto bundle = utLanguageBundle::Current();
    ASSERT_TRUE(bundle);
    for (const wchar_t* name : {L"strings.txt", L"bitmaps/199.png", L"dialogs/205.xrc"}) {
        std::string read;
        ASSERT_TRUE(bundle->ReadEntry(name, read)) << name;
        wxFileSystem fs;
        // OpenFile hands over ownership of the file object, hence the unique_ptr.
        std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString(bundle->EntryLocation(name)), wxFS_READ));
        ASSERT_TRUE(file && file->GetStream()) << name;
        std::string expected;
        char buffer[4096];
        // Only LastRead bytes of the buffer are valid after a read, and the final piece is usually
        // shorter than 4096. A read of nothing ends the loop.
        do {
            file->GetStream()->Read(buffer, sizeof buffer);
            expected.append(buffer, file->GetStream()->LastRead());
        } while (file->GetStream()->LastRead() > 0);
        // Without this, two empty results would count as equal.
        EXPECT_FALSE(read.empty()) << name;
        EXPECT_EQ(read, expected) << name;
    }
    std::string none = "left over";
    EXPECT_FALSE(bundle->ReadEntry(L"bitmaps/4242.png", none));
    // A folder inside the zip is not an entry that can be read.
    EXPECT_FALSE(bundle->ReadEntry(L"dialogs", none));
}

TEST(utLanguageBundle, MissingOrBrokenFilesAreRefused)
{
    std::wstring error;
    EXPECT_FALSE(utLanguageBundle::Open(L"/nonexistent/Resources_ENU.zres", &error));
    EXPECT_NE(error.find(L"/nonexistent/Resources_ENU.zres"), std::wstring::npos);
    // A zip without a string table is not a bundle.
    error.clear();
    EXPECT_FALSE(utLanguageBundle::Open(wxString(ZENTU_TEST_DATA_DIR "/no_strings.zres").ToStdWstring(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(utLanguageBundle, LanguageCodesAreThreeLetters)
{
    EXPECT_TRUE(utLanguageBundle::DefaultPath(L"ENU").ends_with(L"/Language/ENU/Resources_ENU.zres"));
    EXPECT_TRUE(utLanguageBundle::DefaultPath(L"deu").ends_with(L"/Language/deu/Resources_deu.zres"));
    // "../", "E/U" and "EN1" have the right length, so it is the letters that decide. The code
    // becomes part of a path, where a slash or dots would lead to another folder.
    for (const wchar_t* bad : {L"", L"EN", L"ENUS", L"../", L"E/U", L"EN1"})
        EXPECT_TRUE(utLanguageBundle::DefaultPath(bad).empty()) << bad;
}

TEST(utLanguageBundle, StringTableLines)
{
    int bad = 0;
    auto strings = utLanguageBundle::ParseStringTable(
        "\xEF\xBB\xBF# note\r\n"
        "1=one\r\n"
        "2=a\\nb\\tc\\\\d\n"
        "3=x=y\n"
        "4=\n"
        "5=caf\xC3\xA9\n"
        "=no id\n"
        "six=words\n"
        "7 =space\n"
        "no equals sign\n"
        "\n",
        &bad);
    // The four are the line without an id, "six", "7 " with its space, and the one without an
    // equals sign. Comments and blank lines are not counted; were the byte order mark not skipped,
    // "# note" would not start with # and would make five.
    EXPECT_EQ(bad, 4);
    ASSERT_EQ(strings.size(), 5u);
    EXPECT_EQ(strings[1], L"one");
    EXPECT_EQ(strings[2], L"a\nb\tc\\d");
    // Only the first equals sign separates the id from the text.
    EXPECT_EQ(strings[3], L"x=y");
    EXPECT_EQ(strings[4], L"");
    EXPECT_EQ(strings[5], L"caf\u00E9");
}

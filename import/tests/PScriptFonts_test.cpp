#include "import/PScriptFonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "import/PScriptConverter.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
namespace fs = std::filesystem;

// Points the Ghostscript setting at a script of ours that answers like Ghostscript with the first
// `missing` base fonts replaced by Courier, as Ghostscript does with a font it lacks.
class FontCheck : public ::testing::Test {
protected:
    FontCheck()
    {
        folder = fs::temp_directory_path() / ("zentu_psfonts_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ResetPostScriptFontCheck();
    }
    ~FontCheck() override
    {
        utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::GhostscriptEntry, nullptr);
        utWriteProfileString(L"Settings", PScriptFontDelayEntry, nullptr);
        ResetPostScriptFontCheck();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void FakeGhostscript(int missing)
    {
        const fs::path script = folder / "gs";
        std::ofstream out(script);
        out << "#!/bin/sh\n";
        for (int i = 0; i < PScriptBaseFontCount; ++i)
            out << "echo '@@font " << PScriptBaseFonts[i].postScriptName << " "
                << (i < missing ? "Courier" : PScriptBaseFonts[i].postScriptName) << "'\n";
        // The script must be closed before it is run: buffered lines would still be unwritten, and
        // Linux refuses to run a file that is open for writing.
        out.close();
        chmod(script.c_str(), 0700);
        utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::GhostscriptEntry,
                             utWidePath(script.string()));
    }
    fs::path folder;
};

TEST_F(FontCheck, MoreThanHalfMissingShowsOneMessageNamingThem)
{
    // With 8 replaced, 7 count as lacking, 7 * 100 / 13 = 53.8 percent, just over the limit of 50.
    // With 7 replaced it is 6 of 13, 46.2 percent, and no message is due.
    struct Case {
        int missing;
        double percent;
        bool message;
    };
    // Courier is first in the table: asking for it answers Courier, so it is never counted missing.
    for (const Case c : {Case{8, 7 * 100.0 / 13, true}, Case{7, 6 * 100.0 / 13, false}, Case{0, 0.0, false}}) {
        SCOPED_TRACE(c.missing);
        ResetPostScriptFontCheck();
        FakeGhostscript(c.missing);
        EXPECT_NEAR(GetMissingPostScriptFontPercent(), c.percent, 1e-9);
        utScopedMessageResponder boxes;
        if (GetMissingPostScriptFontPercent() > 50)
            PreparePostScriptFonts();
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(shown[0].text.find(L"lacks 7 of the 13"), std::wstring::npos);
            EXPECT_NE(shown[0].text.find(L"Courier-Bold, Courier-Italic"), std::wstring::npos);
            EXPECT_EQ(shown[0].text.find(L"Times-Bold"), std::wstring::npos);
        }
    }
}

TEST_F(FontCheck, ADelayOfZeroAsksNothing)
{
    // All thirteen fonts answer Courier here, so a result of 0 can come only from the check not
    // being made.
    FakeGhostscript(13);
    utWriteProfileInt(L"Settings", PScriptFontDelayEntry, 0);
    EXPECT_EQ(GetMissingPostScriptFontPercent(), 0.0);
}

TEST_F(FontCheck, GhostscriptThatCannotRunCountsEveryFontMissingAndSaysWhy)
{
    utWriteProfileString(PScriptConverter::SettingsSection, PScriptConverter::GhostscriptEntry, L"/no/such/gs");
    std::string reason;
    // A Ghostscript that gives no answers counts Courier as lacking too, hence 13 and not the 12
    // of a script that replaces everything.
    EXPECT_EQ(FindMissingPostScriptFonts(&reason).size(), 13u);
    EXPECT_NE(reason.find("/no/such/gs"), std::string::npos);
}

TEST_F(FontCheck, DebiansGhostscriptHasEveryBaseFont)
{
    std::string reason;
    EXPECT_TRUE(FindMissingPostScriptFonts(&reason).empty()) << reason;
}

}  // namespace

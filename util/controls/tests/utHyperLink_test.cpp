#include "util/controls/utHyperLink.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"

TEST(HyperLink, AddressesGoToTheBrowserFilesToTheirApplicationWithTheBrowserAsFallback)
{
    utTempFolder tmp;
    auto existing = tmp.Write("manual.pdf", "%PDF");
    struct Call {
        std::wstring link;
        bool browser;
    };
    std::vector<Call> calls;
    bool appWorks = true, browserWorks = true;
    auto previous = utHyperLink::SetLauncher([&](const std::wstring& link, bool browser) {
        calls.push_back({link, browser});
        return browser ? browserWorks : appWorks;
    });

    EXPECT_GT(utHyperLink::OpenLink(L"https://www.example.com/help"), 32);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].browser);

    calls.clear();
    EXPECT_GT(utHyperLink::OpenLink(utWidePath(existing)), 32);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].browser);

    calls.clear();
    appWorks = false;
    EXPECT_GT(utHyperLink::OpenLink(utWidePath(existing)), 32);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].browser);

    browserWorks = false;
    EXPECT_EQ(utHyperLink::OpenLink(utWidePath(existing)), utHyperLink::NoAssociation);
    EXPECT_EQ(utHyperLink::OpenLink(utWidePath(tmp.Path() / "gone.pdf")), utHyperLink::FileNotFound);
    EXPECT_EQ(utHyperLink::OpenLink(L"mailto:support@example.com"), utHyperLink::NoAssociation);

    calls.clear();
    utHyperLink::OpenLink(L"-rf.pdf");  // never read as an option of the handler
    EXPECT_EQ(calls.at(0).link, L"./-rf.pdf");
    utHyperLink::SetLauncher(previous);
}

namespace {
// Waits up to five seconds for a file a background program writes.
bool RunUntilExists(const std::filesystem::path& file)
{
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        usleep(10000);
    return std::filesystem::exists(file);
}

// Counts what the toolkit logs as errors or warnings while it is the active log target.
class HyperLinkLog : public wxLog {
public:
    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ++errors;
    }
};
}  // namespace

TEST(HyperLink, AFileOfAKindNothingElseOpensIsNotLaunchedAndLogsNoToolkitError)
{
    // The desktop's tools as scripts: xdg-mime names the file's kind and, when asked, a program
    // for it; xdg-open leaves a mark when it runs and fails as it does without a handler.
    utTempFolder tmp;
    const auto mark = tmp.Path() / "opened";
    const auto script = [&](const char* name, const std::string& body) {
        const auto file = tmp.Write(std::string("bin/") + name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    script("xdg-open", ": > '" + mark.string() + "'\nexit 3\n");
    const auto file = tmp.Write("manual.pdf", "%PDF");
    // Entries of the desktop: a viewer, this program by its path, and another copy of this program
    // found on the PATH by its name (the installed one while a build runs), quoted.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const auto copy = tmp.Write("bin/" + self.filename().string(), "");
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    tmp.Write("data/applications/viewer.desktop", "[Desktop Entry]\nExec=xdg-open %f\n");
    tmp.Write("data/applications/self.desktop", "[Desktop Entry]\nName=Us\nExec=" + self.string() + " %F\n");
    tmp.Write("data/applications/copy.desktop",
              "[Desktop Entry]\nExec=\"" + self.filename().string() + "\" %F\n[Desktop Action New]\nExec=xdg-open\n");
    utScopedEnv path("PATH", (tmp.Path() / "bin").string());
    utScopedEnv home("HOME", tmp.Path().string());
    utScopedEnv data("XDG_DATA_HOME", (tmp.Path() / "data").string());
    utScopedEnv dirs("XDG_DATA_DIRS", (tmp.Path() / "none").string());
    utScopedEnv browser("BROWSER", "");
    const struct {
        const char* handler;
        bool opens;
        int refused;
    } cases[] = {{"", false, utHyperLink::NoAssociation},
                 {"viewer.desktop", true, 0},
                 {"self.desktop", false, utHyperLink::OnlyThisProgram},
                 {"copy.desktop", false, utHyperLink::OnlyThisProgram}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        script("xdg-mime", std::string("case \"$3\" in application/pdf) echo ") + c.handler +
                               ";; *) echo application/pdf;; esac\n");
        std::filesystem::remove(mark);
        HyperLinkLog log;
        wxLog* previous = wxLog::SetActiveTarget(&log);
        const int result = utHyperLink::OpenLink(utWidePath(file));
        wxLog::FlushActive();
        wxLog::SetActiveTarget(previous);
        EXPECT_EQ(log.errors, 0);
        if (c.opens) {
            EXPECT_EQ(result, utHyperLink::Opened);
            EXPECT_TRUE(RunUntilExists(mark)) << "xdg-open was not run";
        } else {
            // The caller's own message follows, with the reason; nothing was started.
            EXPECT_EQ(result, c.refused);
            EXPECT_FALSE(std::filesystem::exists(mark));
        }
    }
}

TEST(HyperLink, AFileTheDesktopGivesToThisProgramGoesToAnotherViewerOfItsKind)
{
    // The desktop's default for PDF files is this program; a reader's entry names the kind too,
    // and its program writes what it was given.
    utTempFolder tmp;
    const auto given = tmp.Path() / "given";
    const auto script = [&](const std::string& name, const std::string& body) {
        const auto file = tmp.Write("bin/" + name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    script("xdg-mime", "case \"$3\" in application/pdf) echo self.desktop;; *) echo application/pdf;; esac\n");
    script("xdg-open", "exit 3\n");
    const auto file = tmp.Write("manual.pdf", "%PDF");
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    tmp.Write("data/applications/self.desktop",
              "[Desktop Entry]\nExec=" + self.string() + " %F\nMimeType=application/pdf;image/vnd.dxf;\n");
    utScopedEnv path("PATH", (tmp.Path() / "bin").string());
    utScopedEnv home("HOME", tmp.Path().string());
    utScopedEnv data("XDG_DATA_HOME", (tmp.Path() / "data").string());
    utScopedEnv dirs("XDG_DATA_DIRS", (tmp.Path() / "none").string());
    utScopedEnv browser("BROWSER", "");

    // Nothing else shows PDF files: the reason is that this program is the desktop's only one.
    EXPECT_EQ(utHyperLink::OpenLink(utWidePath(file)), utHyperLink::OnlyThisProgram);

    // A viewer the desktop lists for the kind, started with its own words and the file.
    script("reader", "printf '%s|' \"$@\" > '" + given.string() + ".part'; /bin/mv '" + given.string() + ".part' '" +
                         given.string() + "'\n");
    tmp.Write("data/applications/reader.desktop",
              "[Desktop Entry]\nName=Reader\nExec=reader --page=1 %U %i\nMimeType=text/plain;application/pdf;\n");
    EXPECT_EQ(utHyperLink::OpenLink(utWidePath(file)), utHyperLink::Opened);
    ASSERT_TRUE(RunUntilExists(given));
    std::ifstream read(given);
    std::string words;
    std::getline(read, words);
    EXPECT_EQ(words, "--page=1|" + file.string() + "|");

    // Without an entry, a viewer a desktop commonly has, found on the PATH.
    std::filesystem::remove(tmp.Path() / "data/applications/reader.desktop");
    std::filesystem::remove(given);
    script("okular", "printf '%s|' \"$@\" > '" + given.string() + "'\n");
    EXPECT_EQ(utHyperLink::OpenLink(utWidePath(file)), utHyperLink::Opened);
    ASSERT_TRUE(RunUntilExists(given));
}

#include "util/controls/utHyperLink.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"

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
    EXPECT_GT(utHyperLink::OpenLink(existing.wstring()), 32);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].browser);

    calls.clear();
    appWorks = false;
    EXPECT_GT(utHyperLink::OpenLink(existing.wstring()), 32);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].browser);

    browserWorks = false;
    EXPECT_EQ(utHyperLink::OpenLink(existing.wstring()), utHyperLink::NoAssociation);
    EXPECT_EQ(utHyperLink::OpenLink((tmp.Path() / "gone.pdf").wstring()), utHyperLink::FileNotFound);
    EXPECT_EQ(utHyperLink::OpenLink(L"mailto:support@example.com"), utHyperLink::NoAssociation);

    calls.clear();
    utHyperLink::OpenLink(L"-rf.pdf");  // never read as an option of the handler
    EXPECT_EQ(calls.at(0).link, L"./-rf.pdf");
    utHyperLink::SetLauncher(previous);
}

namespace {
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

TEST(HyperLink, NothingToOpenAFileWithLogsNoToolkitErrorBeforeTheCallersMessage)
{
    // A desktop where nothing opens anything: no xdg-open, no browser, no desktop files.
    utTempFolder tmp;
    std::filesystem::create_directories(tmp.Path() / "bin");
    const auto file = tmp.Write("manual.zzunknown", "x");
    utScopedEnv path("PATH", (tmp.Path() / "bin").string());
    utScopedEnv home("HOME", tmp.Path().string());
    utScopedEnv data("XDG_DATA_DIRS", (tmp.Path() / "share").string());
    utScopedEnv dataHome("XDG_DATA_HOME", (tmp.Path() / "share").string());
    utScopedEnv browser("BROWSER", (tmp.Path() / "bin" / "none").string());
    HyperLinkLog log;
    wxLog* previous = wxLog::SetActiveTarget(&log);
    const int result = utHyperLink::OpenLink(file.wstring());
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(result, utHyperLink::NoAssociation);
    EXPECT_EQ(log.errors, 0);
}

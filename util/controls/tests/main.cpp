// The GUI tests run inside one initialised wxWidgets application (on a display of their own, started
// by scripts/with-display, under ctest).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "util/controls/tests/GuiTestSupport.h"

namespace {
// A failed wx assertion fails the test instead of opening a dialog nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond << " in " << func << ": " << msg;
}
}  // namespace

class ControlsTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxSetAssertHandler(FailOnAssert);
        wxInitAllImageHandlers();
        delete wxLog::SetActiveTarget(new wxLogStderr);  // never a log window nobody closes
        return true;
    }
};
wxIMPLEMENT_APP_NO_MAIN(ControlsTestApp);

namespace {
class WxEnvironment : public ::testing::Environment {
public:
    WxEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
    void SetUp() override
    {
        ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "no display: run the GUI tests through ctest (each gets a display of its own) or scripts/with-display";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        LoadTestLanguageBundle();
    }
    void TearDown() override
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    int& m_argc;
    char** m_argv;
};
}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new WxEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}

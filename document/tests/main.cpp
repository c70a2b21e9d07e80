// The document tests run inside one initialised wxWidgets application (under Xvfb in ./test.sh):
// saving a job renders its preview picture through the desktop's drawing.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {
// Turns a failed wxWidgets assertion into a failure of the running test, placed at the asserting
// source line, so the run goes on without an assert dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond << " in " << func << ": " << msg;
}

class DocumentTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxSetAssertHandler(FailOnAssert);
        wxInitAllImageHandlers();
        // SetActiveTarget hands back the previous target, which the caller then owns, hence the
        // delete. Messages go to stderr instead of a window.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }
};
}  // namespace

// Supplies the factory through which wxEntryStart creates wxTheApp, but no main, as this program
// has its own.
wxIMPLEMENT_APP_NO_MAIN(DocumentTestApp);

namespace {
class WxEnvironment : public ::testing::Environment {
public:
    WxEnvironment(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}
    void SetUp() override
    {
        ASSERT_TRUE(wxEntryStart(m_argc, m_argv)) << "no display: run the document tests under xvfb-run";
        ASSERT_TRUE(wxTheApp->CallOnInit());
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

/*
 * Exercises the application object: the nested working count, job units and material block, the
 * one-job rule, post-processor filtering, string formatting and the default machine. Many tests
 * use the shared object from GetBramlexApp, so they plug local observers, frames or queues into it
 * and take them out again before those go out of scope. Small fakes write what they are asked to
 * do into a string, which lets a test compare the order of calls as well as their number.
 */
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <map>

#include "app/BramlexApp.h"
#include "app/BramlexWxFocusKeeper.h"
#include "tools/mcMachineProperties.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace BramlexApp_test {

namespace {
// Appends a word for each call, so one string comparison shows both the order and the number of
// notifications.
class Recorder : public BramlexWorkingObserver {
public:
    void OnWorkingStarted() override { events += "start "; }
    void OnWorkingEnded() override { events += "end "; }
    std::string events;
};

class UnitStrings : public utStringSource {
public:
    bool Find(unsigned id, std::wstring& text) const override
    {
        if (id == 125) text = L"mm";
        else if (id == 126) text = L"inches";
        else return false;
        return true;
    }
};
}  // namespace

// Calls nest: the count goes 0, 1, 2, 1, 0, and only the steps 0 to 1 and 1 to 0 reach the
// observer. Four calls therefore leave just "start end ".
TEST(BramlexApp, WorkingCountTellsTheFrameOnlyAtTheEdges)
{
    Recorder frame;
    GetBramlexApp().SetWorkingObserver(&frame);
    SetAppWorking(true);
    SetAppWorking(true);
    EXPECT_TRUE(IsAppWorking());
    SetAppWorking(false);
    EXPECT_TRUE(IsAppWorking());
    SetAppWorking(false);
    EXPECT_FALSE(IsAppWorking());
    // The observer is a local object and the application outlives it, so the pointer is taken back
    // before the test ends.
    GetBramlexApp().SetWorkingObserver(nullptr);
    EXPECT_EQ(frame.events, "start end ");
}

TEST(BramlexApp, WorkingCountNeverGoesNegative)
{
    utScopedMessageResponder responder;
    // The count is shared by the tests of this program; one left raised by another test would make
    // the lowering below legitimate and the expected message would not come.
    ASSERT_EQ(GetBramlexApp().GetWorkingCount(), 0);
    SetAppWorking(false);
    EXPECT_EQ(GetBramlexApp().GetWorkingCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Internal Error: Working count went negative");
    // The next raise starts from 0 again.
    SetAppWorking(true);
    EXPECT_EQ(GetBramlexApp().GetWorkingCount(), 1);
    SetAppWorking(false);
}

TEST(BramlexApp, TitleFolderAndVersion)
{
    EXPECT_EQ(GetApplicationTitle(), L"Zentu");
    GetBramlexApp().SetTitle(L"Zentu Pro");
    EXPECT_EQ(GetApplicationTitle(), L"Zentu Pro");
    // The title belongs to the shared object, so the default is put back for the tests that
    // follow.
    GetBramlexApp().SetTitle(BramlexApp::DefaultTitle);

    EXPECT_EQ(GetProgramVersionNumber(), 507);
    EXPECT_EQ(GetProgramVersionNumber() / 100, 5);

    std::wstring folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(std::filesystem::exists(utFsPath(folder) / "app_tests"));
}

TEST(BramlexApp, HideSplashScreenWithoutASplashDoesNothing)
{
    HideSplashScreen();
    int closed = 0;
    GetBramlexApp().SetSplashCloser([&] { ++closed; });
    // Only this call finds a closer installed. The one before it and the one after the closer is
    // cleared do nothing, which leaves the counter at 1.
    HideSplashScreen();
    GetBramlexApp().SetSplashCloser({});
    HideSplashScreen();
    EXPECT_EQ(closed, 1);
}

TEST(BramlexApp, JobUnitsFollowTheMaterialBlock)
{
    utSetStringSource(std::make_shared<UnitStrings>());
    BramlexApp& app = GetBramlexApp();
    app.LoadUnitLabels();
    // With the string source gone, the labels checked below must come from the application's own
    // copies.
    utSetStringSource(nullptr);  // loaded once at start-up, kept after

    GetJobMaterialBlock().SetMetric(true);
    EXPECT_TRUE(app.IsJobMetric());
    EXPECT_EQ(app.GetUnitLabel(), L"mm");
    GetJobMaterialBlock().SetMetric(false);
    EXPECT_FALSE(app.IsJobMetric());
    EXPECT_EQ(app.GetUnitLabel(), L"inches");
    // Compares addresses, not contents: the free function and the member give the same block, so a
    // change through one is seen through the other.
    EXPECT_EQ(&GetJobMaterialBlock(), &app.GetMaterialBlock());
    GetJobMaterialBlock().SetMetric(true);
}

TEST(BramlexApp, GeometryFixingTimeoutIsClampedWhenSetAndKeptAsStoredAtStartUp)
{
    BramlexApp app;
    EXPECT_EQ(app.GetToolpathGeometryFixingTimeout(), 60);
    struct Case {
        int given, kept;
    };
    // The two ends behave differently. Anything below 15 is raised to 15, but anything above 600
    // falls back to the default 60 and not to 600, so 600 is kept and 601 becomes 60.
    for (const Case c : {Case{5, 15}, Case{-3, 15}, Case{15, 15}, Case{90, 90}, Case{600, 600}, Case{601, 60},
                         Case{9999, 60}}) {
        app.SetToolpathGeometryFixingTimeout(c.given);
        EXPECT_EQ(app.GetToolpathGeometryFixingTimeout(), c.kept) << c.given;
        EXPECT_EQ(utGetProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 0), c.kept) << c.given;
    }
    // A value put into the settings file by hand is used as it stands until it is set again.
    utWriteProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 9999);
    // A second object, because the first still holds the 60 from its last set; the 9999 can only
    // have been read from the settings.
    BramlexApp started;
    started.LoadToolpathGeometryFixingTimeout();
    EXPECT_EQ(started.GetToolpathGeometryFixingTimeout(), 9999);
}

TEST(BramlexApp, TheJobBlockComesFromTheNewJobSettings)
{
    // Taken by value, as the loads below overwrite the shared block; the last line of the test
    // restores it.
    const mcMaterialBlock saved = GetJobMaterialBlock();
    for (const wchar_t* entry : {L"InMM", L"ZOrigin", L"XYOrigin", L"MinX", L"MinY", L"MinZ", L"MaxX", L"MaxY", L"MaxZ"})
        utWriteProfileString(BramlexApp::NewFileMaterialSection, entry, nullptr);

    // Nothing stored yet: a block of the new-job size in the units the job had.
    BramlexApp& app = GetBramlexApp();
    // With InMM removed there is no stored unit, so the current one decides. Setting metric here
    // makes the expected width of 250 and thickness of 10 definite.
    GetJobMaterialBlock().SetMetric(true);
    app.LoadNewJobMaterialBlock();
    EXPECT_TRUE(app.IsJobMetric());
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 250.0);
    EXPECT_EQ(GetJobMaterialBlock().GetThickness(), 10.0);

    // What the job setup saved is what the next job starts with.
    mcMaterialBlock defined;
    // Defined in inches while the job is metric, so IsJobMetric turning false proves that the unit
    // came from the settings and was not carried over.
    ASSERT_TRUE(defined.Define(false, 48, 24, 0.75, 4, {0, 0}, 2));
    defined.SaveToRegistry(BramlexApp::NewFileMaterialSection);
    app.LoadNewJobMaterialBlock();
    EXPECT_FALSE(app.IsJobMetric());
    EXPECT_EQ(GetJobMaterialBlock().GetBox(), defined.GetBox());
    EXPECT_EQ(GetJobMaterialBlock().GetXYOriginMode(), 4);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), 2);

    GetJobMaterialBlock() = saved;
}

namespace {
// A job as the one-job rule sees it.
class FakeJob : public BramlexDocument {
public:
    // In the initialisers the name outside the brackets is the member and the one inside is the
    // parameter. m_log is a reference to the fixture's string, which must outlive the job.
    explicit FakeJob(std::string& log, bool modified = true, bool saves = true) : m_log(log), modified(modified), saves(saves) {}
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool on) override { modified = on; }
    std::wstring GetTitle() const override { return L"Door sign"; }
    bool SaveFile() override
    {
        m_log += "save ";
        return saves;
    }
    void OnCloseDocument() override { m_log += "close "; }
    std::wstring GetNotes() const override { return notes; }

    std::string& m_log;
    bool modified;
    bool saves;
    std::wstring notes;
};

// Writes to the same string as FakeJob, so the order of calls between the job and the frame shows
// in one log.
class JobFrame : public BramlexJobFrame {
public:
    explicit JobFrame(std::string& log) : m_log(log) {}
    bool CreateToolBars() override
    {
        m_log += "toolbars ";
        return true;
    }
    void PostCommand(int id) override { m_log += "post " + std::to_string(id) + " "; }
    std::string& m_log;
};

class OneJobTest : public ::testing::Test {
protected:
    OneJobTest() : m_frame(m_log)
    {
        GetBramlexApp().SetJobFrame(&m_frame);
    }
    ~OneJobTest() override
    {
        // The application fills this separate list, so removing documents in the loop does not
        // disturb the iteration. A test that stopped early cannot leave its local jobs registered
        // for the next one.
        std::list<BramlexDocument*> open;
        GetBramlexApp().EnumerateOpenDocuments(open);
        for (auto* document : open)
            GetBramlexApp().RemoveOpenDocument(document);
        GetBramlexApp().SetJobFrame(nullptr);
        GetBramlexApp().SetDocumentOpener({});
    }
    std::string m_log;
    JobFrame m_frame;
};
}  // namespace

// Each row gives the answer, whether saving works, the result, whether the job stays open, and the
// log. Cancel and a failed save both refuse and keep the job, and the frame is asked for its tool
// bars again. No closes without saving; Yes saves first and closes only when that worked.
TEST_F(OneJobTest, QuerySaveOfAModifiedJob)
{
    struct Case {
        int answer;
        bool saves;
        bool result;
        bool stillOpen;
        std::string log;
    } cases[] = {
        {IDCANCEL, true, false, true, "toolbars "},
        {IDNO, true, true, false, "close "},
        {IDYES, true, true, false, "save close "},
        {IDYES, false, false, true, "save toolbars "},
    };
    for (const auto& c : cases) {
        m_log.clear();
        FakeJob job(m_log, true, c.saves);
        GetBramlexApp().AddOpenDocument(&job);
        utScopedMessageResponder responder([&](const utMessageRecord&) { return c.answer; });
        EXPECT_EQ(GetBramlexApp().QuerySaveActiveDoc(true), c.result) << c.answer;
        EXPECT_EQ(GetBramlexApp().GetActiveCadDoc() == &job, c.stillOpen) << c.answer;
        EXPECT_EQ(m_log, c.log) << c.answer;
        ASSERT_EQ(responder.Shown().size(), 1u);
        EXPECT_NE(responder.Shown()[0].text.find(L"Door sign"), std::wstring::npos);
        EXPECT_EQ(responder.Shown()[0].style, 131u);
        // The job lives for one pass of the loop. In the two refused cases it is still registered
        // here and would leave a dangling pointer behind.
        GetBramlexApp().RemoveOpenDocument(&job);
    }
}

TEST_F(OneJobTest, AnUnmodifiedJobClosesWithoutAQuestionAndOpeningReplacesIt)
{
    utScopedMessageResponder responder;
    FakeJob old(m_log, false);
    GetBramlexApp().AddOpenDocument(&old);
    FakeJob opened(m_log, false);
    opened.notes = L".Read me first";
    // Stands in for reading a file: "a.tsk" gives the prepared job, any other path gives null as a
    // failed open does.
    GetBramlexApp().SetDocumentOpener([&](const std::wstring& path) { return path == L"a.tsk" ? &opened : nullptr; });

    EXPECT_EQ(GetBramlexApp().OpenDocumentFile(L"a.tsk"), &opened);
    EXPECT_TRUE(responder.Shown().empty());
    EXPECT_EQ(GetBramlexApp().GetOpenDocumentCount(), 1);
    // The old job closes first, then 33143 is posted, and 33255 follows the successful open. The
    // failed open below posts 33143 alone.
    EXPECT_EQ(m_log, "close post 33143 post 33255 ");

    // A file that does not open still returns the frame to its start-up layout.
    m_log.clear();
    // The open job is closed before the opener is asked, so a failed open leaves no job at all and
    // the following checks see an empty application.
    EXPECT_EQ(GetBramlexApp().OpenDocumentFile(L"broken.tsk"), nullptr);
    EXPECT_EQ(m_log, "close post 33143 ");
    EXPECT_FALSE(GetBramlexApp().HasOpenCadDoc());
    EXPECT_TRUE(GetBramlexApp().SaveAllModified());
}

TEST(BramlexApp, TheFocusGoesBackToAStillLivingFieldWhenWorkingEnds)
{
    StandInFrame frame;
    BramlexWxFocusKeeper keeper;
    GetBramlexApp().SetFocusKeeper(&keeper);
    auto* field = new wxTextCtrl(&frame, wxID_ANY, "", wxPoint(10, 10));
    auto* other = new wxTextCtrl(&frame, wxID_ANY, "", wxPoint(10, 60));
    frame.Raise();
    field->SetFocus();
    // The toolkit may deliver focus later, so the event loop has to run until the field really has
    // it; otherwise the keeper could remember another window.
    ASSERT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == field; }));

    SetAppWorking(true);
    other->SetFocus();  // a progress bar or a view took it meanwhile
    RunEventsUntil([&] { return wxWindow::FindFocus() == other; });
    SetAppWorking(false);
    EXPECT_TRUE(RunEventsUntil([&] { return wxWindow::FindFocus() == field; }));

    // A field destroyed while working: the focus stays where it is.
    SetAppWorking(true);
    other->SetFocus();
    RunEventsUntil([&] { return wxWindow::FindFocus() == other; });
    // The keeper remembered this field when working started. Ending the work must not touch the
    // deleted window, and the focus stays on the other field.
    delete field;
    SetAppWorking(false);
    RunPendingEvents();
    EXPECT_EQ(wxWindow::FindFocus(), other);
    GetBramlexApp().SetFocusKeeper(nullptr);
}

TEST(BramlexApp, PostProcessorsThatWrapAnAxisAreLeftOutWithAMessageQueuedToTheUiThread)
{
    std::vector<std::function<void()>> queued;
    std::mutex queueMutex;
    // Holds the work back instead of running it, so the test decides when the UI thread's part
    // happens. The lock is there because the scanner thread calls this.
    GetBramlexApp().SetUiQueue([&](std::function<void()> work) {
        std::lock_guard lock(queueMutex);
        queued.push_back(std::move(work));
    });
    utScopedMessageResponder responder;
    struct Case {
        const wchar_t* name;
        bool wrapX, wrapY, kept;
    } cases[] = {
        {L"Mach3 flat", false, false, true},
        {L"Wrap Y", false, true, false},
        {L"Wrap X", true, false, false},
    };
    for (const auto& c : cases) {
        bool kept = false;
        // The scanner's own thread asks.
        std::thread scanner([&] {
            kept = GetBramlexApp().FilterPostProcessor(c.name, [&](int feature) {
                return (feature == BramlexApp::FeatureWrapX && c.wrapX) || (feature == BramlexApp::FeatureWrapY && c.wrapY);
            });
        });
        // Joining before kept is read makes the thread's write visible here, and keeps c and kept
        // alive for as long as the thread uses them.
        scanner.join();
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    // Nothing was shown on the scanner's thread; the boxes come when the UI thread runs the queue.
    EXPECT_TRUE(responder.Shown().empty());
    // Two of the three cases wrap an axis, so two messages wait; the flat one queues nothing.
    ASSERT_EQ(queued.size(), 2u);
    for (auto& work : queued)
        work();
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[0].text, L"Unsupported PostProcessor - Wrap Y - Ignored");
    EXPECT_EQ(responder.Shown()[0].style, 128u);
    EXPECT_EQ(responder.Shown()[1].text, L"Unsupported PostProcessor - Wrap X - Ignored");
    // The queue function refers to local variables of this test, so it must be gone before they
    // are.
    GetBramlexApp().SetUiQueue({});
}

// The caller names the conversions it passes arguments for, and the text is filled in only when
// the resource string asks for the same. Id 152 holds %ls and matches; 153 holds %d, which would
// read a string pointer as a number; 154 does not exist.
TEST(BramlexApp, FormatResourceStringChecksTheConversionsItFills)
{
    class Strings : public utStringSource {
    public:
        bool Find(unsigned id, std::wstring& text) const override
        {
            if (id == 152) text = L"Save changes to %ls?";
            else if (id == 153) text = L"Save changes to %d?";
            else return false;
            return true;
        }
    };
    auto previous = utGetStringSource();
    utSetStringSource(std::make_shared<Strings>());
    std::wstring text = L"old";
    EXPECT_TRUE(FormatResourceString(text, 152, "%ls", L"door sign"));
    EXPECT_EQ(text, L"Save changes to door sign?");
    const std::wstring longTitle(3000, L'x');
    EXPECT_TRUE(FormatResourceString(text, 152, "%ls", longTitle.c_str()));
    // "Save changes to " has 16 characters and the question mark is one more, so 3000 becomes
    // 3017: a long title is not cut to some fixed buffer length.
    EXPECT_EQ(text.size(), longTitle.size() + 17);
    // A changed placeholder or a missing string is never formatted.
    EXPECT_FALSE(FormatResourceString(text, 153, "%ls", L"door sign"));
    // A failure empties the text, so the long result of the previous call does not remain to be
    // shown by mistake.
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(FormatResourceString(text, 154, "%ls", L"door sign"));
    utSetStringSource(previous);
}

namespace {
// The bed starts at 0,0, so the upper corner equals its size. The tolerance absorbs the rounding
// of a conversion between units.
void ExpectBed(const geBox2& r, double width, double height)
{
    EXPECT_NEAR(r.minX, 0, 1e-9);
    EXPECT_NEAR(r.minY, 0, 1e-9);
    EXPECT_NEAR(r.maxX, width, 1e-9);
    EXPECT_NEAR(r.maxY, height, 1e-9);
}
}  // namespace

TEST(BramlexApp, TheDefaultMachineIsTheRouter4x8)
{
    BramlexApp& app = GetBramlexApp();
    const bool metric = app.IsJobMetric();
    app.CreateDefaultMachine();
    const mcMachineProperties* first = app.GetMachineProperties();
    ASSERT_NE(first, nullptr);
    // The earlier pointer must not be used after this call, which is why the machine is fetched
    // again below.
    app.CreateDefaultMachine();  // replaces it
    const mcMachineProperties* router = app.GetMachineProperties();
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->GetName(), L"Router 4x8");
    EXPECT_TRUE(router->IsMetric());
    EXPECT_EQ(router->GetColour(), 0xC8C8C8u);
    EXPECT_FALSE(router->GetUseBedArea());
    EXPECT_TRUE(router->GetBedDisplayFlag());

    GetJobMaterialBlock().SetMetric(false);
    // The rectangle follows the job's units although the machine itself is metric: 2500 / 25.4 is
    // 98.42519685 and 1200 / 25.4 is 47.244094488. Switching the job back gives 2500 by 1200 from
    // the same machine object.
    ExpectBed(router->GetBedRectangle(), 98.42519685, 47.244094488);
    GetJobMaterialBlock().SetMetric(true);
    ExpectBed(router->GetBedRectangle(), 2500, 1200);
    GetJobMaterialBlock().SetMetric(metric);
}

}  // namespace BramlexApp_test

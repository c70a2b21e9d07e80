/*
 * Runs the manager's services on whole toolpaths: naming, duplicating, simulating, checking
 * against the material, recalculating and editing. The real sinks, builders, forms and message
 * boxes are replaced by small functions that record what they were asked to do, and the tests
 * compare those records with the list the manager ends up with. Sink maker, rebuilders and editors
 * are registered for the whole program, so what is registered here has to be taken out again.
 * Rebuild reaches its manager through s_manager, which must be set before a recalculation.
 */
#include <gtest/gtest.h>

#include "platform/vcKeyState.h"
#include "toolpath/mcRotaryWrap.h"
#include "tools/mcEndMillTool.h"
#include "tools/tests/mcTestAppServices.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathManagerEditing.h"
#include "toolpath/tests/ManagerTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utParameter.h"

namespace mcToolpathManagerServices_test {

using namespace manager_test;
using move_test::RecordingSink;

namespace {
class Services : public ManagerTest {
protected:
    // The sink maker is static, so it is dropped here and not at the end of a test: an ASSERT that
    // ends a test early would otherwise leave it in place for the next one.
    void TearDown() override
    {
        mcToolpath::SetSimulationSinkMaker(nullptr);
        ManagerTest::TearDown();
    }
};

// The sink the simulation would make: keeps the moves it is handed.
RecordingSink* s_lastSink = nullptr;
// Outlives the sinks, which are gone when Simulate returns. Values are appended, so a test clears
// it before the run it wants to look at.
std::vector<double> s_simulatedZ;
struct KeepingSink : RecordingSink {
    // The moves are handed over on destruction, when the simulation has finished with the sink and
    // the list is complete.
    ~KeepingSink() override
    {
        for (const auto& m : moves)
            s_simulatedZ.push_back(m.z);
    }
};
std::unique_ptr<mcToolpathOutput> MakeKeepingSink(mcToolpath*, cmMeshModel*, int, int, void*)
{
    auto sink = std::make_unique<KeepingSink>();
    s_lastSink = sink.get();
    return sink;
}

// Set by Rebuild, so a null left after a recalculation means that no rebuilder ran.
mcToolpath* s_rebuilt = nullptr;
mcToolpathManager* s_manager = nullptr;
// Rebuilds as a builder does: a new toolpath with the same UUID replaces the old one.
bool Rebuild(mcToolpath* tp, vdProgress*)
{
    // The added apostrophe makes a rebuilt toolpath recognisable in the list of names.
    mcToolpath* fresh = MakeToolpath(tp->GetName() + L"'");
    fresh->SetUUID(tp->GetUUID());
    fresh->SetSourceUUID(tp->GetSourceUUID());
    fresh->CopyFrom(tp, false, true, false, false);
    s_rebuilt = fresh;
    // Whatever is needed from tp has been read by now, because this call puts fresh in its place.
    // With false the other members of a group stay in the list, which the test of RecalculateAll
    // relies on.
    return s_manager->AddOrReplaceToolpath(fresh, false);
}
// Stands for a builder that fails: it leaves the list alone, and the manager has to report the
// toolpath.
bool Refuse(mcToolpath*, vdProgress*)
{
    return false;
}
}  // namespace

TEST_F(Services, UniqueNamesCountOnFromTheNumberInBrackets)
{
    // These two names are taken. "Pocket [3]" therefore has to pass [4] and becomes "Pocket [5]",
    // and "Engrave 2" becomes "Engrave 2 [2]": the 2 outside the brackets belongs to the name.
    // "Profile 1" gets a number although nobody else has that name. Brackets count as a number
    // only behind a name and with digits inside, so "[7]" and "Odd [x]" are kept whole and get "
    // [1]" appended.
    Add(L"Pocket [4]");
    Add(L"Engrave 2 [1]");
    struct Case {
        const wchar_t* name;
        const wchar_t* unique;
    } cases[] = {
        {L"Profile 1", L"Profile 1 [1]"},
        {L"Pocket [3]", L"Pocket [5]"},
        {L"Engrave 2", L"Engrave 2 [2]"},
        {L"[7]", L"[7] [1]"},
        {L"Odd [x]", L"Odd [x] [1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        // Not added to the manager, so the name is compared with the two toolpaths above and not
        // with itself.
        mcToolpath tp(c.name, nullptr, mcToolpathPosData(), nullptr);
        manager.MakeNameUnique(&tp);
        EXPECT_EQ(tp.GetName(), c.unique);
    }
}

TEST_F(Services, DuplicatingAGroupCopiesEveryMemberAfterTheGroup)
{
    UUID source;
    utCreateUuid(source);
    Add(L"A");
    mcToolpath* s1 = Add(L"S1");
    mcToolpath* s2 = Add(L"S2");
    Add(L"Z");
    s1->SetSourceUUID(source);
    s2->SetSourceUUID(source);
    LogMonitor monitor(&manager);
    // Asking for one member copies the whole group. The copies go behind the group's last member,
    // at 3 and 4, and the first of them is returned and made current.
    mcToolpath* first = manager.DuplicateToolpath(s1->GetUUID(), false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"S1", L"S2", L"S1 [1]", L"S2 [1]", L"Z"}));
    mcToolpath* second = manager.GetToolpath(4);
    // The copies share a new source UUID, which makes them a group of their own: replacing the
    // members of one group leaves the other alone.
    EXPECT_TRUE(first->GetSourceUUID() == second->GetSourceUUID());
    EXPECT_FALSE(first->GetSourceUUID() == source);
    EXPECT_TRUE(first->HasSourceUUID());
    EXPECT_FALSE(first->GetUUID() == s1->GetUUID());
    EXPECT_EQ(manager.GetCurrentToolpath(), first);
    // The list is reported once, after both copies are in, and not after each of them.
    EXPECT_EQ(monitor.Log(), (std::vector<std::string>{"added S1 [1]", "added S2 [1]", "list"}));
    EXPECT_TRUE(manager.CheckSimulationSlots());
    // The copy is a copy: its moves are its own.
    EXPECT_EQ(first->GetMoveBufferSize(), s1->GetMoveBufferSize());
    EXPECT_NE(first->GetMoveBuffer(), s1->GetMoveBuffer());

    // A toolpath on its own is copied right after itself.
    manager.DuplicateToolpathAt(0);
    EXPECT_EQ(manager.GetToolpath(1)->GetName(), L"A [1]");
    // A copy of a single toolpath is not tied to its original as a group.
    EXPECT_FALSE(manager.GetToolpath(1)->HasSourceUUID());
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    UUID unknown;
    utCreateUuid(unknown);
    EXPECT_EQ(manager.DuplicateToolpath(unknown, false, true), nullptr);

    // Copied again, the toolpath's next copy comes after the earlier ones, and so do a group's.
    manager.DuplicateToolpathAt(0);
    manager.DuplicateToolpathAt(0);
    // The original is at 0 and [1] at 1, so the two further copies land at 2 and 3, and the last
    // one made is current.
    EXPECT_EQ(manager.GetCurrentIndex(), 3);
    manager.DuplicateToolpath(s1->GetUUID(), false, true);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"A [1]", L"A [2]", L"A [3]", L"S1", L"S2", L"S1 [1]",
                                                  L"S2 [1]", L"S1 [2]", L"S2 [2]", L"Z"}));
}

TEST_F(Services, SimulatingWithAFloorRunsAClampedCopyAndAnswersItsResult)
{
    mcToolpath* tp = Add(L"A", -4.0f);
    mcToolData data;
    tp->SetTool(std::make_unique<mcEndMillTool>(data).get());
    tp->SetDouble(L"_SimulationMinZ", -2.0);
    // No simulation sink can be made: the copy's simulation fails, and so does the call.
    EXPECT_FALSE(manager.SimulateToolpath(0, nullptr, 0, 0, nullptr));

    mcToolpath::SetSimulationSinkMaker(&MakeKeepingSink);
    s_simulatedZ.clear();
    EXPECT_TRUE(manager.SimulateToolpath(0, nullptr, 0, 0, nullptr));
    // The cuts at -4 are raised to the floor of -2, while the moves at 5 are above it and pass
    // unchanged.
    EXPECT_EQ(s_simulatedZ, (std::vector<double>{5, -2, -2, 5}));
    EXPECT_EQ(tp->GetMoveStatistics().lowestZ, -4.0);  // the toolpath's own moves are unchanged
    // The list holds one toolpath, so index 3 is out of range and answers false.
    EXPECT_FALSE(manager.SimulateToolpath(3, nullptr, 0, 0, nullptr));
}

TEST_F(Services, SimulationGoesThroughTheCurrentPanelWhenTilingIsOn)
{
    mcToolpath* tp = MakeToolpath(L"A");
    mcToolData data;
    tp->SetTool(std::make_unique<mcEndMillTool>(data).get());
    // This toolpath is not handed to a manager, so the test has to own it.
    std::unique_ptr<mcToolpath> owned(tp);
    // Simulate is called on the toolpath itself and finds its panels through the program's
    // manager, not through the fixture's, so the panels are set up there.
    mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(true);
    ASSERT_TRUE(panels->Rebuild(30, 400, 0, mcDicedBorders()));
    panels->SetEnabled(true);
    ASSERT_TRUE(panels->SetCurrentPanel(1));  // x 30 to 60: the feed from 10 to 50 enters at 30
    mcToolpath::SetSimulationSinkMaker(&MakeKeepingSink);
    s_simulatedZ.clear();
    EXPECT_TRUE(tp->Simulate(nullptr, 0, nullptr, nullptr, 0, nullptr));
    // Of the feed at -1 the part from 30 to 50 is left. The sink sees an approach at 5, the plunge
    // at 30, the feed and the lift back to 5.
    EXPECT_EQ(s_simulatedZ, (std::vector<double>{5, -1, -1, 5}));
    EXPECT_EQ(panels->GetPanel(1)->GetOutputMode(), -1);  // detached again
    // The program's manager outlives this test; with tiling left on, later simulations would be
    // cut to panel 1 as well.
    theToolpathManager.DeletePanelManager();
}

TEST_F(Services, TheMaterialCheckReportsToolpathsMoreThanAThousandthBelowTheBottom)
{
    utScopedStrings strings(utShippedEnglishStrings());
    // Answers and records the boxes, so that the test neither waits for a user nor loses the text.
    utScopedMessageResponder boxes;
    // With the bottom at -18, this one is 0.0005 too deep and within the tolerance of 0.001; the
    // next one is 0.002 too deep and is reported.
    Add(L"Shallow", -18.0005f);
    Add(L"Deep", -18.002f);
    manager.CheckToolpathsAgainstMaterial(false);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::wstring text = boxes.Shown()[0].text;
    EXPECT_NE(text.find(L"18.0"), std::wstring::npos);
    EXPECT_NE(text.find(L"Deep cuts 18.002"), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_EQ(text.find(L"Shallow"), std::wstring::npos);
    EXPECT_EQ(boxes.Shown()[0].style, 0x80u);

    boxes.Clear();
    // With true the box holds just string 237, without the toolpaths by name.
    manager.CheckToolpathsAgainstMaterial(true);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, utGetString(237));

    boxes.Clear();
    // The deep toolpath is still in the list, but while the job is wrapped the check stays silent.
    ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, 18, 0, 0));
    manager.CheckToolpathsAgainstMaterial(false);
    mcResetRotaryWrap();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Services, RecalculatingAllRebuildsOneToolpathPerGroupAndReportsEachByName)
{
    utScopedMessageResponder boxes;
    s_manager = &manager;
    mcToolpathManager::RegisterRebuilder(L"uiTestForm", &Rebuild);
    mcToolpathManager::RegisterRebuilder(L"uiRefusingForm", &Refuse);
    UUID source;
    utCreateUuid(source);
    for (const wchar_t* n : {L"P", L"S1", L"S2", L"Q", L"R", L"F"})
        Add(n)->SetString(L"EditingDialog", L"uiTestForm");
    // S1 and S2 now form one group, Q has a rebuilder that refuses, and R names a form nobody
    // registered.
    manager.GetToolpath(1)->SetSourceUUID(source);
    manager.GetToolpath(2)->SetSourceUUID(source);
    manager.GetToolpath(3)->SetString(L"EditingDialog", L"uiRefusingForm");
    manager.GetToolpath(4)->SetString(L"EditingDialog", L"uiUnknownForm");
    // A family this program keeps but does not rebuild is listed apart, not as recalculated.
    manager.GetToolpath(5)->SetString(L"EditingDialog", L"uiFlutingForm");
    const std::wstring passedOver = mcPassedOverToolpathNames(manager);
    std::wstring ok, failed;
    // Starts as true so that the test sees RecalculateAll write its answer.
    bool cancelled = true;
    EXPECT_FALSE(manager.RecalculateAll(ok, failed, cancelled));
    // S1 stands for its group, so S2 is not listed. A refusal and an unknown form both count as
    // failed, and either is enough to make the call return false.
    EXPECT_EQ(ok, L"P\nS1\n");
    EXPECT_EQ(failed, L"Q\nR\n");
    EXPECT_EQ(passedOver, L"F\n");
    EXPECT_FALSE(cancelled);
    // S2 without an apostrophe shows that the rebuilder ran once for the group.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"P'", L"S1'", L"S2", L"Q", L"R", L"F"}));
    // Registration belongs to the class and not to one manager; null takes the entry out again.
    mcToolpathManager::RegisterRebuilder(L"uiTestForm", nullptr);
    mcToolpathManager::RegisterRebuilder(L"uiRefusingForm", nullptr);
}

TEST_F(Services, RecalculationGoesByTheFormThatMadeTheToolpath)
{
    s_manager = &manager;
    mcToolpathManager::RegisterRebuilder(L"uiPocketMachineForm", &Rebuild);
    struct Case {
        const wchar_t* form;  // null: no key
        int operationType;    // -1: no key
        bool result;
        const wchar_t* formAfter;
        bool rebuilt;
        const wchar_t* message;  // null: none
    };
    // The older name "Machine2dDialog" is turned into the pocket form, with or without an
    // operation type, and the new name is stored. A fluting toolpath counts as done without a
    // rebuild. An unknown form, a missing key and an imported toolpath fail, with one box each.
    const Case cases[] = {
        {L"Machine2dDialog", 2, true, L"uiPocketMachineForm", true, nullptr},
        {L"Machine2dDialog", -1, true, L"uiPocketMachineForm", true, nullptr},
        {L"SomeOtherDialog", -1, false, L"SomeOtherDialog", false, L"Unknown toolpath type (Error:1035)"},
        {nullptr, -1, false, L"?", false, L"Unknown toolpath type (Error:1035)"},
        {L"uiFlutingForm", -1, true, L"uiFlutingForm", false, nullptr},
        {L"uiImportedToolpathForm", -1, false, L"uiImportedToolpathForm", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form ? c.form : L"(none)");
        utScopedMessageResponder boxes;
        // Emptied for each case, so that the toolpath under test is at index 0.
        manager.DeleteAll();
        s_rebuilt = nullptr;
        mcToolpath* tp = Add(L"T");
        if (c.form)
            tp->SetString(L"EditingDialog", c.form);
        if (c.operationType >= 0)
            tp->SetInt(L"OperationType", c.operationType);
        EXPECT_EQ(manager.RecalculateToolpath(tp, nullptr), c.result);
        // Fetched again because a rebuild has replaced tp, which must not be used after that.
        mcToolpath* now = manager.GetToolpath(0);
        EXPECT_EQ(now->GetString(L"EditingDialog", L""), c.formAfter);
        EXPECT_EQ(s_rebuilt != nullptr, c.rebuilt);
        const auto shown = boxes.Shown();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.message);
        } else if (std::wstring(c.formAfter) == L"uiImportedToolpathForm") {
            // The imported-toolpath form's refusal is the bundle's text.
            EXPECT_EQ(shown.size(), 1u);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    mcToolpathManager::RegisterRebuilder(L"uiPocketMachineForm", nullptr);
}

namespace {
TEST_F(Services, EditingOpensTheFormThatMadeTheToolpath)
{
    s_manager = &manager;
    std::vector<std::wstring> opened;
    for (const wchar_t* form : {L"uiProfileMachineForm", L"uiPocketMachineForm", L"uiImportedToolpathForm"})
        mcToolpathManager::RegisterEditor(form, [&opened, form](mcToolpath&) {
            // Writes to a local vector through a reference, so the editors must be taken out
            // before this test returns. The form's name is captured by value because the loop
            // variable changes.
            opened.push_back(form);
            return true;
        });
    struct Case {
        const wchar_t* form;  // null: no key
        int operationType;    // -1: no key
        bool shiftCtrl;
        const wchar_t* opens;    // null: nothing
        const wchar_t* message;  // null: none
    };
    // Shift with Ctrl sends a profile toolpath to the imported form. For the older dialog name the
    // operation type decides: 0 opens the profile form, 2 the pocket form. A fluting toolpath or a
    // missing key opens nothing and says nothing, whereas recalculating a toolpath without the key
    // does show an error.
    const Case cases[] = {
        {L"uiProfileMachineForm", -1, false, L"uiProfileMachineForm", nullptr},
        {L"uiProfileMachineForm", -1, true, L"uiImportedToolpathForm", nullptr},
        {L"Machine2dDialog", 0, false, L"uiProfileMachineForm", nullptr},
        {L"Machine2dDialog", 2, false, L"uiPocketMachineForm", nullptr},
        {L"uiImportedToolpathForm", -1, false, L"uiImportedToolpathForm", nullptr},
        {L"uiFlutingForm", -1, false, nullptr, nullptr},
        {nullptr, -1, false, nullptr, nullptr},
        {L"SomeOtherDialog", -1, false, nullptr, L"Unknown toolpath type (Error:134)"},
    };
    McTestAppServices().OpenJob(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form ? c.form : L"(none)");
        utScopedMessageResponder boxes;
        manager.DeleteAll();
        opened.clear();
        mcToolpath* tp = Add(L"T");
        if (c.form)
            tp->SetString(L"EditingDialog", c.form);
        if (c.operationType >= 0)
            tp->SetInt(L"OperationType", c.operationType);
        // Replaces the keyboard, so that keys really held down do not change the result. The call
        // returns the previous source, which is put back right after the edit.
        const vcKeyStateSource keys =
            vcSetKeyStateSource([&c](int key) { return c.shiftCtrl && (key == VK_SHIFT || key == VK_CONTROL); });
        manager.EditToolpath(0);
        vcSetKeyStateSource(keys);
        EXPECT_EQ(opened, c.opens ? std::vector<std::wstring>{c.opens} : std::vector<std::wstring>{});
        ASSERT_EQ(boxes.Shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
        }
    }

    // The imported-toolpath command opens any toolpath in that form.
    opened.clear();
    // The toolpath left over from the last case names an unknown form, which EditToolpath refused;
    // this command does not go by the stored form.
    EXPECT_TRUE(mcEditImportedToolpath(manager, 0));
    EXPECT_EQ(opened, std::vector<std::wstring>{L"uiImportedToolpathForm"});

    // While the job is shown wrapped, 863 asks first: No opens nothing, Yes leaves the wrap.
    manager.GetToolpath(0)->SetString(L"EditingDialog", L"uiProfileMachineForm");
    for (const int answer : {IDNO, IDYES}) {
        utScopedMessageResponder boxes([answer](const utMessageRecord&) { return answer; });
        // Set anew for each answer, since Yes takes the wrap off.
        ASSERT_TRUE(mcSetRotaryWrap(mcWrapX, 18, 0, 0));
        opened.clear();
        manager.EditToolpath(0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].style, 0x84u);
        EXPECT_EQ(opened.size(), answer == IDYES ? 1u : 0u);
        EXPECT_EQ(mcIsRotaryWrapActive(), answer == IDNO);
        // After No the wrap is still on and would reach into whatever runs next.
        mcResetRotaryWrap();
    }
    for (const wchar_t* form : {L"uiProfileMachineForm", L"uiPocketMachineForm", L"uiImportedToolpathForm"})
        mcToolpathManager::RegisterEditor(form, nullptr);
    McTestAppServices().OpenJob(false);
}
}  // namespace

}  // namespace mcToolpathManagerServices_test

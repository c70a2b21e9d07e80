/*
 * Runs the profile form without a dialog and checks what it proposes, what it refuses and what it
 * leaves behind in the program. Tests open a form, give it a tool and fields, report a changed cut
 * depth so that the passes are rebuilt, and call OnCalculate, whose result tells whether the form
 * stays, is replaced or refuses. Helpers take the place of the tool dialog, the Ctrl key and the
 * program options, each putting back what it replaced. Later tests carry the form's values over
 * into a new form, an edited toolpath and a snapshot in other units.
 */
#include "operations/uiProfileMachineForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "operations/tests/MachiningFormTest.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "platform/vcKeyState.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "operations/uiMachiningOptions.h"
#include "operations/uiToolChooser.h"
#include "operations/uiToolpathDialogData.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"
#include "util/utAppDataFolder.h"
#include "util/utProfile.h"
#include "util/utFilePaths.h"

namespace uiProfileMachineForm_test {

namespace {
// The stepover is half the diameter, so a 6 mm mill steps over 3. The name is set only when one is
// given.
std::unique_ptr<mcTool> EndMill(double diameter, double stepdown, const char* name = nullptr)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(diameter / 2);
    data.SetFeedRate(20.0);
    data.SetPlungeRate(10.0);
    data.SetSpindleSpeed(12000);
    if (name)
        data.SetName(name);
    return std::make_unique<mcEndMillTool>(data);
}

std::vector<double> Passes(const uiProfileMachineForm& form)
{
    return form.Settings().depths.m_depths.GetPassDepths();
}

// Answers the tool dialog with the tools given, in turn, and remembers what it was asked.
struct ToolDialogScript {
    // Installs itself as the tool dialog for as long as it lives. The lambda holds a pointer to
    // this object, so the object has to stay where it was built.
    explicit ToolDialogScript(std::vector<std::unique_ptr<mcTool>> answers) : answers(std::move(answers))
    {
        previous = uiSetToolDialogRunner([this](wxWindow*, const uiToolChoice& choice) {
            asked.push_back(choice);
            // Once the answers are used up, the dialog behaves as if cancelled.
            if (next >= this->answers.size())
                return std::unique_ptr<mcTool>();
            // The member needs this-> because the constructor's parameter has the same name and
            // was emptied by the move. Each answer is moved out and so given once.
            return std::move(this->answers[next++]);
        });
    }
    // Putting the former runner back keeps later tests from calling into a script that no longer
    // exists.
    ~ToolDialogScript() { uiSetToolDialogRunner(previous); }
    std::vector<std::unique_ptr<mcTool>> answers;
    std::vector<uiToolChoice> asked;
    size_t next = 0;
    uiToolDialogRunner previous;
};

// Makes the program see Ctrl as held, or no key at all when given false, until the end of the
// enclosing block; the destructor then brings back the former key source.
struct CtrlHeld {
    explicit CtrlHeld(bool held)
    {
        previous = vcSetKeyStateSource([held](int key) { return held && key == VK_CONTROL; });
    }
    ~CtrlHeld() { vcSetKeyStateSource(previous); }
    vcKeyStateSource previous;
};

// The program option "SwapTo3dWhenCalcToolpath" as a test sets it.
struct SwapOption : uiMachiningOptions {
    bool swap = true;
    bool SwapTo3dWhenCalcToolpath() const override { return swap; }
};

// Sets up a job with one selected rectangle, the message texts by id and the program option for
// the simulation, which starts switched on.
class ProfileForm : public MachiningFormTest {
protected:
    ProfileForm()
        : MachiningFormTest({{102, L"Nothing selected"},
                   {258, L"No tool selected"},
                   {285, L"No toolpath"},
                   {354, L"Profile %d"},
                   {694, L"Inlay %d"},
                   {697, L"Stepped inlay %d"},
                   {695, L"Inlay pocket %d"},
                   {699, L"Step too deep"},
                   {700, L"Step width"},
                   {701, L"Step depth"},
                   {975, L"Too many step rings"},
                   {976, L"Too many moves"},
                   {125, L"mm"},
                   {977, L"Tool %ls too large: %ls %ls"}})
    {
        // The name counter is shared by all forms and would otherwise carry on from the test
        // before.
        uiProfileMachineForm::ResetNameCounter();
        rectangle = job.Select(Rectangle(100, 75, 100, 50));
    }
    // A new form as the profile command opens it, with a tool and a cut depth.
    std::unique_ptr<uiProfileMachineForm> NewForm(double cutDepth = 6.0, double stepdown = 2.0)
    {
        // The order matters: Open may bring back remembered values and a remembered tool, so the
        // tool and the cut depth are set after it.
        auto form = std::make_unique<uiProfileMachineForm>(*doc, nullptr, 0);
        form->Open();
        form->SetTool(EndMill(6.0, stepdown, "End Mill 6"));
        uiProfileFormFields f = form->GetFields();
        f.cutDepth = cutDepth;
        form->SetFields(f);
        // SetFields stores the depth, while this call works out the passes from it and the tool's
        // stepdown: 7.5 with 2.5 gives 2.5, 5 and 7.5.
        form->OnCutDepthChanged(cutDepth);
        return form;
    }

    vcCadContour* rectangle = nullptr;
    // Declared before the object that installs it, so it is built first and destroyed last, and
    // the program never holds a reference to dead options.
    SwapOption options;
    uiScopedMachiningOptions installed{options};
};
}  // namespace

TEST_F(ProfileForm, DepthsAreTakenAsAbsoluteValues)
{
    auto form = NewForm();
    uiProfileFormFields f = form->GetFields();
    f.startDepth = -1.5;
    f.cutDepth = -6.0;
    f.allowance = -0.5;
    form->SetFields(f);
    EXPECT_DOUBLE_EQ(form->Settings().record.m_startDepth, 1.5);
    EXPECT_DOUBLE_EQ(form->Settings().record.m_cutDepth, 6.0);
    EXPECT_DOUBLE_EQ(form->Settings().record.m_allowance, -0.5);  // the allowance keeps its sign
    // The start depth is held twice, in the record and in the list of passes, and both must get
    // the value without its sign.
    EXPECT_DOUBLE_EQ(form->Settings().depths.m_depths.GetStartDepth(), 1.5);
    // The change handler drops the sign as well: -4 is stored as 4, and a stepdown of 2 then gives
    // passes at 2 and 4.
    form->OnCutDepthChanged(-4.0);
    EXPECT_DOUBLE_EQ(form->Settings().record.m_cutDepth, 4.0);
    EXPECT_EQ(Passes(*form), (std::vector<double>{2, 4}));
}

TEST_F(ProfileForm, NewFormsProposeTheFirstFreeNumber)
{
    {
        CtrlHeld ctrl(true);
        auto first = NewForm();
        EXPECT_EQ(first->GetFields().name, L"Profile 1");
        // This toolpath takes the name Profile 1; a proposal alone would not have used it up.
        ASSERT_EQ(first->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    }
    // With the counter back at its start, the 2 can only come from finding Profile 1 in the
    // toolpath manager.
    uiProfileMachineForm::ResetNameCounter();
    uiProfileMachineForm second(*doc, nullptr, 0);
    uiProfileMachineForm third(*doc, nullptr, 0);
    EXPECT_EQ(second.GetFields().name, L"Profile 2");
    // Nothing was calculated with the second form, so the third proposes the same number.
    EXPECT_EQ(third.GetFields().name, L"Profile 2");
    uiProfileMachineForm inlay(*doc, nullptr, 1);
    // The inlay gets 2 although no Inlay 1 exists, since the modes share one counter.
    EXPECT_EQ(inlay.GetFields().name, L"Inlay 2");
}

TEST_F(ProfileForm, CtrlKeepsTheFormAndTheNextCalculateReplacesItsToolpath)
{
    auto form = NewForm();
    {
        CtrlHeld ctrl(true);
        ASSERT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        const UUID first = theToolpathManager.GetToolpath(0)->GetUUID();
        // After a successful Calculate the form is tied to its toolpath, and that is why the next
        // one replaces it under the same UUID.
        EXPECT_FALSE(form->IsNewToolpath());
        ASSERT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
        ASSERT_EQ(theToolpathManager.GetCount(), 1);
        EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), first);
        // The busy state that Calculate may set must be cleared again by the time it returns.
        EXPECT_FALSE(IsAppWorking());
    }
    // Without Ctrl (and the option on) the simulation takes the form's place.
    vcCadContour::SetStartPointDisplay(true);
    // When the form gives way to the simulation it also switches off the start points on the
    // drawing, which would otherwise stay visible with no form to hide them.
    EXPECT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcReplaced);
    EXPECT_FALSE(vcCadContour::IsStartPointDisplayOn());
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    // With the option off the form stays even without Ctrl.
    options.swap = false;
    // The option is read at each Calculate, so changing it takes effect on a form that is already
    // open.
    EXPECT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    options.swap = true;
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(ProfileForm, ANewToolKeepsHandEditedPassesOnlyWithTheSameStepdown)
{
    auto form = NewForm(6.0, 2.0);
    // Passes of 2, 4 and 6 are swapped for 1 and 6, which no stepdown would produce, so it is easy
    // to tell whether they were kept.
    form->Settings().depths.m_depths.Clear();
    for (double d : {1.0, 6.0})
        form->Settings().depths.m_depths.AddDepth(d);
    std::vector<std::unique_ptr<mcTool>> answers;
    // 2.0005 is only 0.0005 away from the old stepdown and counts as the same, so the edited
    // passes survive. The next tool's 3.0 is a real change and rebuilds them as 3 and 6.
    answers.push_back(EndMill(3.0, 2.0005));
    answers.push_back(EndMill(3.0, 3.0));
    answers.push_back(nullptr);
    ToolDialogScript script(std::move(answers));

    ASSERT_TRUE(form->SelectTool(nullptr));
    EXPECT_EQ(Passes(*form), (std::vector<double>{1, 6}));
    ASSERT_TRUE(form->EditTool(nullptr));
    EXPECT_EQ(Passes(*form), (std::vector<double>{3, 6}));
    // An empty answer means the dialog was cancelled: the call returns false and the tool from the
    // edit before it stays.
    EXPECT_FALSE(form->SelectTool(nullptr));  // cancelled: the tool stays
    EXPECT_NEAR(form->GetTool()->GetToolData().GetStepdown(), 3.0, 1e-9);

    ASSERT_EQ(script.asked.size(), 3u);
    // Choosing passes no tool to the dialog and editing passes the current one; the dialog tells
    // the two apart by this field.
    EXPECT_EQ(script.asked[0].editTool, nullptr);
    EXPECT_EQ(script.asked[0].allowedKinds, (std::vector<int>{1, 2, 3, 0, 4, 5}));
    EXPECT_NE(script.asked[1].editTool, nullptr);
    uiProfileMachineForm inlay(*doc, nullptr, 1);
    EXPECT_EQ(inlay.AllowedToolKinds(), (std::vector<int>{1}));
}

TEST_F(ProfileForm, SteppedInlayValuesAreCheckedBeforeBuilding)
{
    // All cases cut 6 deep. A step of 6 is refused just like one of 7, so the step has to be
    // shallower than the whole cut, and neither its depth nor its width may be 0.
    struct Case {
        double stepDepth, stepWidth;
        const wchar_t* message;
    } cases[] = {
        {6.0, 1.0, L"Step too deep"},
        {7.0, 1.0, L"Step too deep"},
        {0.0, 1.0, L"Step depth"},
        {2.0, 0.0, L"Step width"},
        // The step's rings at the tool's stepover (2.4 mm) are held to what a machine can run.
        {2.0, 100000.0, L"Too many step rings"},
    };
    for (const Case& c : cases) {
        // A new responder for each round starts with no messages, so the count of one below
        // belongs to this case alone.
        utScopedMessageResponder seen;
        // Built directly because NewForm opens mode 0, and the step values count only in mode 2.
        uiProfileMachineForm form(*doc, nullptr, 2);
        form.Open();
        form.SetTool(EndMill(6.0, 2.0));
        uiProfileFormFields f = form.GetFields();
        f.cutDepth = 6.0;
        f.inlayStepDepth = c.stepDepth;
        f.inlayStepWidth = c.stepWidth;
        form.SetFields(f);
        EXPECT_EQ(form.OnCalculate(), uiProfileMachineForm::CalcRefused) << c.message;
        ASSERT_EQ(seen.Shown().size(), 1u) << c.message;
        EXPECT_EQ(seen.Shown()[0].text, c.message);
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
    }
    // Outside mode 2 the inlay fields are cleared, whatever they held.
    auto plain = NewForm();
    // Written straight into the record, past the fields, to show that Calculate itself clears a
    // leftover step in the other modes.
    plain->Settings().record.m_inlayStepDepth = 9.0;
    CtrlHeld ctrl(true);
    EXPECT_EQ(plain->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    EXPECT_EQ(plain->Settings().record.m_inlayStepDepth, 0.0);
}

// A cut the program cannot hold whole is refused with its reason and no toolpath is kept: a
// profile whose moves would pass what one toolpath holds (it came out empty and was kept so), a
// tool too large to model (every toolpath lost it, and no G-code could be made).
TEST_F(ProfileForm, CutsTheProgramCannotHoldAreRefusedWithTheirReason)
{
    {
        utScopedMessageResponder seen;
        auto form = NewForm(6.0, 2.0);
        // The tool is swapped after the form is set up, so only its size can be the cause. The
        // refusal names the tool and gives the size with a thousands separator.
        form->SetTool(EndMill(100000.0, 2.0, "Huge"));
        EXPECT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcRefused);
        ASSERT_EQ(seen.Shown().size(), 1u);
        EXPECT_EQ(seen.Shown()[0].text, L"Tool Huge too large: 100,000 mm");
        EXPECT_EQ(theToolpathManager.GetCount(), 0);
    }
    // A zigzag of 100,000 lines cut on the vector in 800 passes: 80 million moves, 2.6 GB, only
    // measured.
    doc->DeselectAll();
    // The rectangle was deselected just before, so the zigzag is the only vector to cut. It is
    // 0.002 * 100000 = 200 wide and 0.01 high.
    auto* zigzag = new vdContour(1, 0.001);
    zigzag->MoveTo(10, 10);
    for (int i = 1; i <= 100000; ++i)
        zigzag->LineTo(10 + 0.002 * i, 10 + (i % 2) * 0.01);
    job.Select(zigzag);
    utScopedMessageResponder seen;
    auto form = NewForm(8.0, 0.01);
    // 8 / 0.01 gives the 800 passes. The check makes sure the case really is as large as the test
    // means it to be.
    ASSERT_EQ(Passes(*form).size(), 800u);
    uiProfileFormFields f = form->GetFields();
    f.profileType = 2;
    form->SetFields(f);
    CtrlHeld ctrl(true);
    // The result is CalcNotBuilt, not CalcRefused as for the tool: the form's values are accepted,
    // and it is the measured size of the toolpath that stops it.
    EXPECT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcNotBuilt);
    // Said once, for what it is: not as a toolpath that simply did not come out.
    ASSERT_EQ(seen.Shown().size(), 1u);
    EXPECT_EQ(seen.Shown()[0].text, L"Too many moves");
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

TEST_F(ProfileForm, WithoutAToolNothingIsCalculated)
{
    uiProfileMachineForm form(*doc, nullptr, 0);
    form.Open();
    // Open can bring back the tool of an earlier calculation, so it is taken away explicitly.
    form.SetTool(nullptr);
    const uiProfileFormState st = form.UpdateControls();
    EXPECT_FALSE(st.calculateEnabled);
    EXPECT_FALSE(st.editToolEnabled);
    EXPECT_EQ(st.toolName, L"No tool selected");
    // Calculate checks for a tool itself and does not rely on the disabled button.
    EXPECT_EQ(form.OnCalculate(), uiProfileMachineForm::CalcRefused);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

TEST_F(ProfileForm, ThePictureFollowsSideAndDirection)
{
    // Each pair of side and direction has its own picture. Type 2 cuts on the vector, where an
    // allowance to one side makes no sense, so that field is off.
    const struct {
        int type, direction, picture;
    } cases[] = {{0, 1, 295}, {0, 0, 296}, {1, 1, 297}, {1, 0, 298}, {2, 1, 293}, {2, 0, 294}};
    auto form = NewForm();
    for (const auto& c : cases) {
        form->SetProfileType(c.type);
        form->SetCutDirection(c.direction);
        const uiProfileFormState st = form->UpdateControls();
        EXPECT_EQ(st.picture, c.picture) << c.type << " " << c.direction;
        EXPECT_EQ(st.allowanceEnabled, c.type != 2);
    }
    uiProfileFormFields f = form->GetFields();
    f.useTabs = true;
    form->SetFields(f);
    EXPECT_TRUE(form->UpdateControls().tabFieldsEnabled);
    // The display of tabs is one switch for the whole program. The form turns it on along with its
    // tab option and has to turn it off when it is destroyed, or tabs would stay drawn without a
    // form.
    EXPECT_TRUE(vcToolpathTab::IsDisplayOn());
    form.reset();
    EXPECT_FALSE(vcToolpathTab::IsDisplayOn());
}

TEST_F(ProfileForm, ASuccessfulCalculateIsRememberedForTheNextNewForm)
{
    // The folder for the toolpath defaults is made beforehand; the call does no harm if it is
    // there already.
    std::filesystem::create_directories(utFsPath(utGetToolpathDefaultsFolder()));
    {
        auto form = NewForm(7.5, 2.5);
        uiProfileFormFields f = form->GetFields();
        f.profileType = 1;
        f.cutDirection = 1;
        f.allowance = 0.25;
        f.tabLength = 8.0;
        form->SetFields(f);
        CtrlHeld ctrl(true);
        ASSERT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    }
    // The allowance is stored like the other values, yet the next form ignores it and starts at 0,
    // so a forgotten allowance cannot spoil a new cut.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(uiProfileMachineForm::Section, L"Allowance", 0.0), 0.25);
    uiProfileMachineForm next(*doc, nullptr, 0);
    next.Open();
    const uiProfileFormFields f = next.GetFields();
    EXPECT_DOUBLE_EQ(f.cutDepth, 7.5);
    EXPECT_EQ(f.profileType, 1);
    EXPECT_EQ(f.cutDirection, 1);
    EXPECT_DOUBLE_EQ(f.allowance, 0.0);  // the allowance always starts at 0
    EXPECT_DOUBLE_EQ(f.tabLength, 8.0);
    EXPECT_TRUE(f.keepStartPoints);
    EXPECT_FALSE(f.useTabs);
    ASSERT_NE(next.GetTool(), nullptr);
    EXPECT_NEAR(next.GetTool()->GetToolData().GetStepdown(), 2.5, 1e-9);
    // The passes come from the remembered depth and the remembered tool together: 7.5 in steps of
    // 2.5.
    EXPECT_EQ(Passes(next), (std::vector<double>{2.5, 5, 7.5}));
}

TEST_F(ProfileForm, EditingAToolpathLoadsItAndReplacesIt)
{
    {
        auto form = NewForm(4.0, 2.0);
        uiProfileFormFields f = form->GetFields();
        f.name = L"Outline";
        f.profileType = 1;
        form->SetFields(f);
        CtrlHeld ctrl(true);
        ASSERT_EQ(form->OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    }
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    mcToolpath* toolpath = theToolpathManager.GetToolpath(0);
    const UUID id = toolpath->GetUUID();
    // LoadToolpath runs before Open, and Open then leaves the loaded name, type and depth alone
    // instead of proposing the remembered values of a new form.
    uiProfileMachineForm editor(*doc, nullptr, 0);
    // Deselected first, so the one object selected afterwards must come from LoadToolpath.
    doc->DeselectAll();
    ASSERT_TRUE(editor.LoadToolpath(toolpath));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);  // the form picks the toolpath's vectors
    editor.Open();
    EXPECT_FALSE(editor.IsNewToolpath());
    EXPECT_EQ(editor.GetFields().name, L"Outline");
    EXPECT_EQ(editor.GetFields().profileType, 1);
    EXPECT_DOUBLE_EQ(editor.GetFields().cutDepth, 4.0);
    ASSERT_NE(editor.GetTool(), nullptr);
    uiProfileFormFields f = editor.GetFields();
    f.cutDepth = 6.0;
    editor.SetFields(f);
    editor.OnCutDepthChanged(6.0);
    // No Ctrl is held in this part, so the option is switched off to keep the form open after
    // Calculate.
    options.swap = false;
    ASSERT_EQ(editor.OnCalculate(), uiProfileMachineForm::CalcKeptOpen);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // The same UUID with a count of 1 shows that the edited toolpath took the place of the old
    // one.
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), id);
    EXPECT_FALSE(editor.LoadToolpath(nullptr));
}

TEST_F(ProfileForm, TheSnapshotCarriesTheFormOverAndBackInOtherUnits)
{
    auto form = NewForm(6.0, 2.0);
    uiProfileFormFields f = form->GetFields();
    f.name = L"Round trip";
    f.startDepth = 0.5;
    f.useTabs = true;
    f.tabLength = 10.0;
    f.tabThickness = 2.0;
    form->SetFields(f);
    // The number of tabs is not among the form's fields, so it is set in the settings to see
    // whether the snapshot carries it too.
    form->Settings().tabs.m_numTabs = 4;
    std::unique_ptr<uiToolpathDialogData> snapshot = form->EditTabs();
    ASSERT_TRUE(snapshot);
    // The tool is handed over, not copied, so this form has none after EditTabs and the next form
    // receives it from the snapshot.
    EXPECT_EQ(form->GetTool(), nullptr);  // the tool went with the snapshot
    EXPECT_EQ(snapshot->GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
    // Read back in an inch job, the lengths follow.
    GetJobMaterialBlock().SetMetric(false);
    // The snapshot was taken in millimetres and is read in an inch job, so lengths are divided by
    // 25.4: a depth of 6 becomes about 0.236. The tab count is no length and stays 4.
    uiProfileMachineForm back(*doc, std::move(snapshot), 0);
    back.Open();
    const uiProfileFormFields g = back.GetFields();
    EXPECT_EQ(g.name, L"Round trip");
    EXPECT_NEAR(g.cutDepth, 6.0 / 25.4, 1e-9);
    EXPECT_NEAR(g.startDepth, 0.5 / 25.4, 1e-9);
    EXPECT_NEAR(g.tabLength, 10.0 / 25.4, 1e-9);
    EXPECT_TRUE(g.useTabs);
    EXPECT_EQ(back.Settings().tabs.m_numTabs, 4);
    ASSERT_NE(back.GetTool(), nullptr);
    EXPECT_EQ(back.GetTool()->GetName(), L"End Mill 6");

    // Nothing selected: 102, and no snapshot.
    GetJobMaterialBlock().SetMetric(true);
    doc->DeselectAll();
    // Without a selection there is nothing to place tabs on, so the call returns no snapshot and
    // shows one message.
    EXPECT_FALSE(back.EditTabs());
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Nothing selected");
}

}  // namespace uiProfileMachineForm_test

/*
 * Tests the form that edits the material block of a job, both for an existing job and for a new
 * one. Start loads the block into the fields; typing and some clicks request a timer, and OnTimer
 * or a direct click previews the values on the block and the drawing. OnCancel takes the previews
 * back, or leaves a new job empty, while OnOK checks the sizes, commits and posts the follow-up
 * commands to the shell. The job block, the panel manager, the profile and the units are shared
 * state, so the fixture and some tests set them again.
 */
#include "forms/SheetForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drawing/vcCadPolyline.h"
#include "drawing/RectangleEllipseShapes.h"
#include "forms/tests/FormFixtures.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {

// Records timer requests instead of running them. The tests call OnTimer themselves, so a preview
// happens at a known point and the requested delays can be checked.
struct TimerView : SheetFormView {
    std::vector<int> started;
    int stops = 0, focus = 0;
    void StartTimer(int ms) override { started.push_back(ms); }
    void StopTimer() override { ++stops; }
    void FocusWidth() override { ++focus; }
};

class JobSetup : public FormDocTest {
protected:
    // Runs before each test and resets the shared block. It uses EXPECT_TRUE because gtest's fatal
    // assertions return from the function and cannot be used in a constructor.
    JobSetup()
    {
        // A 100 x 50 x 10 mm block, datum bottom left at (0, 0), Z zero on the surface.
        EXPECT_TRUE(Block().Define(true, 100, 50, 10, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface));
    }
    static mcMaterialBlock& Block() { return GetJobMaterialBlock(); }
    vcCadObject* AddRectangle(double x0, double y0, double x1, double y1)
    {
        return Add(CreateRectangleObject(x1 - x0, y1 - y0, {x0, y0}, 0), false);
    }
    static void ExpectBox(vcCadObject* object, double x0, double y0, double x1, double y1, double tol = 1e-9)
    {
        const geBox2 b = object->GetBounds();
        EXPECT_NEAR(b.minX, x0, tol);
        EXPECT_NEAR(b.minY, y0, tol);
        EXPECT_NEAR(b.maxX, x1, tol);
        EXPECT_NEAR(b.maxY, y1, tol);
    }
    // Enters sizes as the window would: the field is set first and then its control's number is
    // reported, 1073 for the width and 1074 for the height, so OnEditChanged already finds the new
    // value.
    static void Type(SheetForm& form, double w, double h)
    {
        form.width = w;
        form.OnEditChanged(1073);
        form.height = h;
        form.OnEditChanged(1074);
    }
};

}  // namespace

TEST_F(JobSetup, ScaleAndCentreTheDrawingThenCancelPutsEverythingBack)
{
    vcCadObject* rect = AddRectangle(10, 10, 30, 20);
    vcCadObject* other = Add(CreateEllipseObject(7, 3, {12, 12}), false);
    const geBox2 otherBox = other->GetBounds();
    FormDocTest::view.SetClientSize(440, 440);
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    TimerView view;
    form.SetView(&view);
    form.Start();
    EXPECT_EQ(view.started, std::vector<int>{1000});
    EXPECT_TRUE(SheetForm::IsOpen());

    Type(form, 200, 200);
    EXPECT_EQ(view.started.back(), 500);
    form.scaleDrawing = true;
    form.OnTimer();
    EXPECT_EQ(view.focus, 1);
    // The width doubles from 100 to 200 and the height goes from 50 to 200, yet the drawing is
    // scaled by the smaller factor 2 in both directions, so x 10 to 30 becomes 20 to 60 and y 10
    // to 20 becomes 20 to 40.
    ExpectBox(rect, 20, 20, 60, 40);
    EXPECT_EQ(Block().GetWidth(), 200);
    // The view was fitted to the new material: 200 mm and 10 % across 440 pixels.
    EXPECT_NEAR(FormDocTest::view.GetScale(), 2.0, 1e-9);

    form.centreDrawing = true;
    form.OnFitClicked();
    // The ellipse lies inside the rectangle, so the rectangle alone sets the bounds of the
    // drawing. Its scaled size of 40 x 20 centred on a 200 x 200 block gives x 80 to 120 and y 90
    // to 110.
    ExpectBox(rect, 80, 90, 120, 110);
    // More previews: only the last one counts.
    Type(form, 300, 100);
    form.OnTimer();
    form.OnDatumClicked();
    // The first timer call moved the focus to the width field; later ones must leave it, or it
    // would jump while someone types.
    EXPECT_EQ(view.focus, 1);

    form.OnCancel();
    ExpectBox(rect, 10, 10, 30, 20);
    ExpectBox(other, otherBox.minX, otherBox.minY, otherBox.maxX, otherBox.maxY);
    EXPECT_EQ(Block().GetWidth(), 100);
    EXPECT_EQ(Block().GetHeight(), 50);
    EXPECT_EQ(shell.removed, std::vector<bool>{false});
    EXPECT_EQ(shell.toolbars, 1);
    EXPECT_TRUE(shell.posted.empty());
    form.SetView(nullptr);
}

TEST_F(JobSetup, InchesToMillimetresFromTheCommandScalesTheDrawing)
{
    ASSERT_TRUE(Block().Define(false, 12, 8, 0.5, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface));
    vcCadObject* square = AddRectangle(1, 1, 2, 2);
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    TimerView view;
    form.SetView(&view);
    form.Start();
    EXPECT_EQ(form.GetUnitLabelId(), 126u);
    // units is 1 for millimetres and 0 for inches, and the field has to be set before
    // OnUnitsClicked reads it.
    form.units = 1;
    form.OnUnitsClicked();
    EXPECT_NEAR(form.width, 304.8, 1e-9);
    EXPECT_NEAR(form.height, 203.2, 1e-9);
    EXPECT_EQ(form.GetUnitLabelId(), 125u);
    EXPECT_EQ(view.started.back(), 100);
    form.OnTimer();
    // The test does not tick scaleDrawing: the change of units alone multiplies the coordinates by
    // 25.4, so 1 to 2 inches becomes 25.4 to 50.8 mm and the square keeps its real size.
    ExpectBox(square, 25.4, 25.4, 50.8, 50.8);
    EXPECT_TRUE(GetAppServices().IsJobMetric());
    // Clicking the radio of the units the form is in changes nothing.
    const size_t timers = view.started.size();
    form.OnUnitsClicked();
    EXPECT_EQ(view.started.size(), timers);
    form.OnOK();
    EXPECT_EQ(shell.posted, std::vector<int>{SheetForm::CmdZoomExtents});
    EXPECT_TRUE(doc->IsModified());
    form.SetView(nullptr);
}

// A new job has no drawing whose numbers the units describe: choosing mm converts the inch
// starting sizes.
TEST_F(JobSetup, NewJobUnitsConvertTheNumbers)
{
    ASSERT_TRUE(Block().Define(false, 10, 10, 0.5, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface));
    SheetForm form(doc.get(), &Block(), SheetForm::ForNewJob());
    EXPECT_EQ(shell.plain, std::vector<bool>{false});
    form.Start();
    form.units = 1;
    form.OnUnitsClicked();
    EXPECT_NEAR(form.width, 254, 1e-9);
    EXPECT_NEAR(form.height, 254, 1e-9);
    EXPECT_NEAR(form.thickness, 12.7, 1e-9);
    EXPECT_TRUE(form.GetEditedBlock().IsMetric());
    EXPECT_NEAR(form.GetEditedBlock().GetWidth(), 254, 1e-9);
    // The job follows at once, before any size is typed: its units, and the view on its material.
    EXPECT_TRUE(Block().IsMetric());
    EXPECT_NEAR(Block().GetWidth(), 254, 1e-9);
    EXPECT_TRUE(GetAppServices().IsJobMetric());
}

TEST_F(JobSetup, NewJobOkKeepsTheBlockForTheNextJobAndSwitchesToTheWorkingLayout)
{
    doc->SetModifiedFlag(false);
    // The new job's position data come from the settings the position form keeps.
    utWriteProfileDouble(L"Material", L"SafeZGap", 7.5);
    // The value in memory differs from the one in the profile, so the check for 7.5 below shows
    // that the profile wins.
    GlobalToolpathPosData().m_safeZGap = 6.0;
    {
        SheetForm form(doc.get(), &Block(), SheetForm::ForNewJob());
        form.Start();
        Type(form, 600, 400);
        form.OnOK();
        EXPECT_EQ(Block().GetWidth(), 600);
    }
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 7.5);
    EXPECT_EQ(shell.plain, (std::vector<bool>{false, true}));
    EXPECT_FALSE(SheetForm::IsOpen());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(shell.removed, std::vector<bool>{true});
    EXPECT_EQ(shell.switches, std::vector<bool>{false});
    EXPECT_EQ(shell.posted, std::vector<int>{SheetForm::CmdRestoreLayout});
    // The accepted size is written to the profile, from where a later new job can start, and not
    // only to the job's block.
    EXPECT_EQ(utGetProfileDouble(L"NewFileMaterialBlock", L"MaxX", 0), 600);
    EXPECT_EQ(utGetProfileInt(L"uiSheetForm", L"PlateOrCylinder", -1), 0);
    EXPECT_EQ(doc->GetInt(L"PlateOrCylinder", -1), 0);
    EXPECT_TRUE(doc->HasSetUpFlag());
    // The sheets follow the material, as after reading the job from its file (a saved new job
    // and the same job read back and saved again store the same layout).
    const vcCadSheetManager& sheets = doc->GetLayers().GetSheetManager();
    EXPECT_EQ(sheets.GetOrigin().x, 0);
    EXPECT_EQ(sheets.GetOrigin().y, 0);
    EXPECT_EQ(sheets.GetWidth(), 600);
    EXPECT_EQ(sheets.GetHeight(), 400);
}

TEST_F(JobSetup, NewJobCancelLeavesNoJob)
{
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(doc->HasSetUpFlag());
    SheetForm form(doc.get(), &Block(), SheetForm::ForNewJob());
    form.Start();
    Type(form, 600, 400);
    form.OnTimer();
    form.OnCancel();
    // Unlike a cancelled setup of an existing job, which puts the old block back, this empties the
    // block; the 100 x 50 of the fixture does not return.
    EXPECT_TRUE(Block().IsEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->HasSetUpFlag());  // its window layout is neither saved nor restored
    EXPECT_EQ(shell.switches, std::vector<bool>{true});
    EXPECT_EQ(shell.posted, std::vector<int>{SheetForm::CmdCloseJob});
}

// A size of 0 or less greys OK and says why, for each of the three sizes alike; OK then takes
// nothing.
TEST_F(JobSetup, SizesNotAboveZeroAreRefusedWithTheirReason)
{
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    form.Start();
    struct Case {
        double width, height, thickness;
        unsigned reason;
    };
    // Each row has one bad size, so the reason can be matched to its field. The form is reused, so
    // all three sizes are entered again in every pass and a bad value from the row before cannot
    // linger.
    for (const Case& c : {Case{0, 50, 10, SheetForm::IdsMaterialWidthNotPositive},
                          Case{100, 0, 10, SheetForm::IdsMaterialHeightNotPositive},
                          Case{100, -5, 10, SheetForm::IdsMaterialHeightNotPositive},
                          Case{100, 50, 0, SheetForm::IdsMaterialThicknessNotPositive}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.thickness);
        Type(form, c.width, c.height);
        form.thickness = c.thickness;
        form.OnEditChanged(1050);
        EXPECT_FALSE(form.IsOkEnabled());
        EXPECT_EQ(form.GetProblem(), utGetString(c.reason));
        // OnOK is called although the button would be grey: it has to refuse by itself, leave the
        // block at 100 x 50 x 10 and post no command.
        form.OnOK();
        EXPECT_EQ(Block().GetWidth(), 100);
        EXPECT_EQ(Block().GetHeight(), 50);
        EXPECT_EQ(Block().GetThickness(), 10);
        EXPECT_TRUE(shell.posted.empty());
    }
}

// A size beyond any machine asks first: No keeps the form open on the old block, Yes takes it.
TEST_F(JobSetup, ASizeBeyondAnyMachineAsksBeforeItIsTaken)
{
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    form.Start();
    Type(form, 99999999999, 50);
    // No comes first because it leaves the form open with the typed size, so the same form can be
    // accepted with Yes in the second pass.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Created anew in each pass, so Shown holds just the boxes of this pass and the answer
        // applies only to it.
        utScopedMessageResponder boxes([answer](const utMessageRecord&) { return answer; });
        form.OnOK();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].style & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
        EXPECT_NE(boxes.Shown()[0].text.find(L"99,999,999,999 x 50 x 10 mm"), std::wstring::npos);
        EXPECT_EQ(Block().GetWidth(), answer == IDYES ? 99999999999.0 : 100.0);
        EXPECT_EQ(shell.posted.size(), answer == IDYES ? 1u : 0u);
    }
    // Within 100 m nothing is asked.
    ASSERT_TRUE(Block().Define(true, 100, 50, 10, mcMaterialBlock::XYBottomLeft, {0, 0}, mcMaterialBlock::ZSurface));
    SheetForm again(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    again.Start();
    // 100000 mm is exactly 100 m, so the limit itself passes without a question.
    Type(again, 100000, 50);
    utScopedMessageResponder boxes;
    again.OnOK();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Block().GetWidth(), 100000);
}

// OK on a changed setup is one undo step: undo puts the old material and the drawing back, redo
// the new.
TEST_F(JobSetup, AChangeOfTheSetupIsOneUndoStep)
{
    vcCadObject* square = AddRectangle(10, 10, 20, 20);
    const int before = doc->GetUndoManager().GetUndoCount();
    doc->SetModifiedFlag(false);  // as saved
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    form.Start();
    Type(form, 200, 100);
    form.scaleDrawing = true;
    // This previews the new size and scales the drawing by 2 before OK. The thickness is typed
    // afterwards, yet the preview and both edits must end up in one undo step.
    form.OnFitClicked();
    form.thickness = 18;
    form.OnEditChanged(1050);
    form.OnOK();
    EXPECT_EQ(Block().GetWidth(), 200);
    EXPECT_EQ(Block().GetThickness(), 18);
    ExpectBox(square, 20, 20, 40, 40);
    ASSERT_EQ(doc->GetUndoManager().GetUndoCount(), before + 1);
    std::wstring text;
    ASSERT_TRUE(doc->GetUndoManager().GetUndoDescription(text));
    EXPECT_NE(text.find(utGetString(SheetForm::IdsCaption)), std::wstring::npos) << std::string(text.begin(), text.end());

    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(doc->GetUndoManager().Undo(doc.get()));
    EXPECT_EQ(Block().GetWidth(), 100);
    EXPECT_EQ(Block().GetHeight(), 50);
    EXPECT_EQ(Block().GetThickness(), 10);
    ExpectBox(square, 10, 10, 20, 20, 1e-9);
    EXPECT_FALSE(doc->IsModified());  // back as saved
    ASSERT_TRUE(doc->GetUndoManager().Redo(doc.get()));
    EXPECT_EQ(Block().GetWidth(), 200);
    EXPECT_EQ(Block().GetThickness(), 18);
    ExpectBox(square, 20, 20, 40, 40, 1e-9);
    EXPECT_TRUE(doc->IsModified());
}

namespace {
// Number fields holding their text as the window writes it (3 decimals in mm, 4 in inches), so that
// the form reads back what the person sees, and the units radio.
struct FieldsView : SheetFormView {
    explicit FieldsView(SheetForm& f) : form(f) {}
    void ShowValues() override
    {
        const bool metric = form.GetEditedBlock().IsMetric();
        units = form.units;
        width = utEditDoubleText(form.width, metric, -1);
        height = utEditDoubleText(form.height, metric, -1);
        thickness = utEditDoubleText(form.thickness, metric, -1);
        offsetX = utEditDoubleText(form.offsetX, metric, -1);
        offsetY = utEditDoubleText(form.offsetY, metric, -1);
    }
    void ReadControls() override
    {
        form.units = units;
        // Parsing the displayed text loses the hidden digits: 0.7087 inches is all that is left of
        // 18 mm, and the form has to make up for that.
        form.width = utParseEditDouble(width);
        form.height = utParseEditDouble(height);
        form.thickness = utParseEditDouble(thickness);
        form.offsetX = utParseEditDouble(offsetX);
        form.offsetY = utParseEditDouble(offsetY);
    }
    SheetForm& form;
    int units = 1;
    std::wstring width, height, thickness, offsetX, offsetY;
};
}  // namespace

// Millimetres to inches and back gives the numbers the person had, not those the inch fields'
// four decimals round to (18 mm came back as 18.001 mm); a number typed in inches is converted.
TEST_F(JobSetup, UnitsThereAndBackGiveTheNumbersAsTheyWere)
{
    struct Case {
        const char* name;
        SheetForm::Options options;
    } cases[] = {{"job setup", SheetForm::ForJobSetupCommand()}, {"new job", SheetForm::ForNewJob()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Block().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {12.5, -3},
                                   mcMaterialBlock::ZSurface));
        SheetForm form(doc.get(), &Block(), c.options);
        FieldsView view(form);
        form.SetView(&view);
        form.Start();
        // A click sets the view's units, because the form reads its controls back, then lets the
        // timer step run at once so the next check sees a finished preview.
        auto click = [&](int units) {
            view.units = units;
            form.OnUnitsClicked();
            form.OnTimer();
        };
        click(0);
        // 18 / 25.4 = 0.70866 and 12.5 / 25.4 = 0.49213, both shown with four decimals.
        EXPECT_EQ(view.thickness, L"0.7087");
        EXPECT_EQ(view.offsetX, L"0.4921");
        click(1);
        EXPECT_EQ(view.thickness, L"18.0");
        EXPECT_EQ(view.offsetX, L"12.5");
        const mcMaterialBlock& edited = form.GetEditedBlock();
        EXPECT_TRUE(edited.IsMetric());
        // Compared exactly and not within a tolerance: 600 mm shows as 23.6220 inches, which would
        // convert back to 599.9988.
        EXPECT_EQ(edited.GetWidth(), 600);
        EXPECT_EQ(edited.GetHeight(), 400);
        EXPECT_EQ(edited.GetThickness(), 18);
        EXPECT_EQ(edited.GetXYOrigin().x, 12.5);
        EXPECT_EQ(edited.GetXYOrigin().y, -3);

        // Twice more, with a thickness typed in inches on the way.
        click(0);
        click(1);
        click(0);
        view.thickness = L"0.75";
        form.OnEditChanged(1050);
        click(1);
        // Only the typed thickness is converted, 0.75 x 25.4 = 19.05; the width beside it was not
        // typed and is still exactly 600.
        EXPECT_EQ(view.thickness, L"19.05");
        EXPECT_NEAR(form.GetEditedBlock().GetThickness(), 19.05, 1e-12);
        EXPECT_EQ(form.GetEditedBlock().GetWidth(), 600);
        form.OnCancel();
        // The view refers to the form and is destroyed before it, so the form must let go of the
        // view first.
        form.SetView(nullptr);
    }
}

TEST_F(JobSetup, UntypedSizesKeepTheirFullPrecision)
{
    ASSERT_TRUE(Block().Define(true, 100.123456789, 50.987654321, 10, 0, {0, 0}, 0));
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    form.Start();
    // The window shows three decimals; what it reads back is not typed.
    form.width = 100.123;
    form.SaveData();
    form.LoadData();
    EXPECT_EQ(form.GetEditedBlock().GetWidth(), 100.123456789);
    EXPECT_EQ(form.width, 100.123456789);
}

TEST_F(JobSetup, DatumOffsetFollowsTheBlock)
{
    {
        SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
        form.Start();
        EXPECT_FALSE(form.useOffset);
        EXPECT_EQ(form.offsetX, 0);
        form.useOffset = true;
        form.offsetX = 5;
        form.offsetY = -2;
        form.xyDatum = mcMaterialBlock::XYCentre;
        form.OnDatumClicked();
        EXPECT_EQ(Block().GetXYOrigin(), gePoint2(5, -2));
        form.OnOK();
    }
    SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
    form.Start();
    EXPECT_TRUE(form.useOffset);
    EXPECT_EQ(form.xyDatum, mcMaterialBlock::XYCentre);
    EXPECT_EQ(form.offsetX, 5);
    form.useOffset = false;
    form.OnOffsetClicked();
    EXPECT_EQ(form.offsetX, 0);
    EXPECT_EQ(form.offsetY, 0);
    form.OnSurfaceCentreClicked();
    // zZero is 0 for the surface and 1 for the table.
    EXPECT_EQ(form.zZero, 0);
    form.zZero = 1;
    form.OnZZeroClicked();
    EXPECT_EQ(form.GetZPicture(), SheetForm::PictureTable);
    EXPECT_EQ(form.GetEditedBlock().GetZOriginMode(), mcMaterialBlock::ZTable);
}

TEST_F(JobSetup, OkDropsTheTilingPanelsOnlyWhenSizeOrDatumChanged)
{
    struct Case { const char* what; void (*change)(SheetForm&); bool dropped; };
    const Case cases[] = {
        {"nothing", [](SheetForm&) {}, false},
        {"thickness", [](SheetForm& f) { f.thickness = 12; }, false},
        {"datum", [](SheetForm& f) { f.xyDatum = mcMaterialBlock::XYCentre; }, true},
        {"width", [](SheetForm& f) { Type(f, 120, 50); }, true},
    };
    // OK writes to the shared block and nothing resets it between rows, so each row starts from
    // the result of the one before: the width row begins with the centre datum already in place
    // and differs in width alone.
    for (const Case& c : cases) {
        // With true a panel manager is created when there is none, and with false it is only
        // looked up, so null after OK means it was dropped.
        ASSERT_TRUE(theToolpathManager.GetPanelManager(true));
        SheetForm form(doc.get(), &Block(), SheetForm::ForJobSetupCommand());
        form.Start();
        c.change(form);
        form.OnOK();
        EXPECT_EQ(theToolpathManager.GetPanelManager(false) == nullptr, c.dropped) << c.what;
    }
    theToolpathManager.DeletePanelManager();
}

TEST(SheetFormValuesTest, Comparisons)
{
    SheetFormValues a;
    a.valid = true;
    a.width = 100;
    a.height = 50;
    a.thickness = 10;
    a.offsetX = 3;
    // The flags are the expected results of SizeOrSetupDiffers, ZSetupDiffers and XYDatumDiffers.
    // A change of datum counts for the first as well, while thickness and Z zero touch only the
    // second.
    struct Case { const char* what; void (*change)(SheetFormValues&); bool size, z, datum; };
    const Case cases[] = {
        {"width", [](SheetFormValues& v) { v.width = 101; }, true, false, false},
        {"datum", [](SheetFormValues& v) { v.xyDatum = 4; }, true, false, true},
        {"unused offset", [](SheetFormValues& v) { v.offsetX = 9; }, false, false, false},
        {"offset flag", [](SheetFormValues& v) { v.useOffset = true; }, true, false, true},
        {"units", [](SheetFormValues& v) { v.metric = true; }, true, false, false},
        {"centre", [](SheetFormValues& v) { v.centreDrawing = true; }, true, false, false},
        {"thickness", [](SheetFormValues& v) { v.thickness = 12; }, false, true, false},
        {"z zero", [](SheetFormValues& v) { v.zOnSurface = false; }, false, true, false},
    };
    for (const Case& c : cases) {
        SheetFormValues b = a;
        c.change(b);
        EXPECT_EQ(b.SizeOrSetupDiffers(a), c.size) << c.what;
        EXPECT_EQ(b.ZSetupDiffers(a), c.z) << c.what;
        EXPECT_EQ(b.XYDatumDiffers(a), c.datum) << c.what;
    }
    SheetFormValues used = a;
    // With the offset in use on both sides, the offset values count, unlike in the unused offset
    // row above.
    used.useOffset = true;
    SheetFormValues moved = used;
    moved.offsetY = 1;
    EXPECT_TRUE(moved.XYDatumDiffers(used));
}

TEST(SheetFormWithoutJob, StepsWorkOnTheBlockAlone)
{
    // The test holds only without an active document, so a document left by another test is caught
    // here and not in a confusing failure later.
    ASSERT_EQ(GetActiveCadDoc(), nullptr);
    mcMaterialBlock block;
    ASSERT_TRUE(block.Define(true, 100, 50, 10, 0, {0, 0}, 0));
    SheetForm form(nullptr, &block, SheetForm::ForJobSetupCommand());
    form.Start();
    form.width = 120;
    form.OnEditChanged(1073);
    // There is no drawing to scale, so the preview must skip that part and change the block only.
    form.scaleDrawing = true;
    form.OnTimer();
    EXPECT_EQ(block.GetWidth(), 120);
    form.OnFitClicked();
    form.OnCancel();
    EXPECT_EQ(block.GetWidth(), 100);
    EXPECT_FALSE(SheetForm::IsBusy());
}

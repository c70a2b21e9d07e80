// The imported toolpath form without a window: the start depth it shows in the job's units, what a
// changed start depth does to the cutting moves, and the check against the material.
#include "operations/uiImportedToolpathForm.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/BramlexCadDoc.h"
#include "operations/ToolpathPosForm.h"
#include "operations/tests/ImportedCut.h"
#include "operations/tests/MachiningFormTest.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

using move_test::RecordingSink;

namespace {
// A toolpath of the job's units brought in from elsewhere: a cut along X at depth below the
// surface, between rapids at the job's safe Z.
mcToolpath* Imported(double depth)
{
    // Depths count downwards from the surface while Z points up, hence the sign: a depth of 2 is
    // cut at Z -2.
    return ImportedCut(L"Imported", static_cast<float>(-depth));
}

// Gives the Z of the first feed move the toolpath puts out. Without a feed move it returns 1e9,
// far from each depth expected here, so the comparison fails.
double FeedZ(mcToolpath& toolpath)
{
    RecordingSink sink;
    EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
    for (const mcOutputMove& m : sink.full)
        if (m.kind == mcMoveFeed)
            return m.z;
    return 1e9;
}

class ImportedForm : public MachiningFormTest {
protected:
    // The texts are fixed here because the tests compare the unit label and the material question
    // word for word.
    ImportedForm() : MachiningFormTest({{125, L"mm"}, {126, L"inches"}, {127, L"Material %ls thick, cut %ls deep"}})
    {
    }
    static void Job(bool metric)
    {
        ASSERT_TRUE(GetJobMaterialBlock().Define(metric, 300, 200, metric ? 18 : 0.75, 0, {0, 0}, 0));
    }
    mcToolpath* Add(double depth)
    {
        mcToolpath* tp = Imported(depth);
        EXPECT_TRUE(theToolpathManager.AddToolpath(tp));
        return tp;
    }
};

TEST_F(ImportedForm, ANewStartDepthShiftsTheCutsAndIsWrittenEvenWhenTooSmallToShift)
{
    struct Case {
        double start;
        double feedZ;
    };
    // The cut starts at Z -2. A start depth of 1.5 lowers it to -3.5; one of 0.0005 leaves it at
    // -2, and the tolerance of 1e-5 is fine enough to notice if it moved.
    for (const Case& c : {Case{1.5, -3.5}, Case{0.0005, -2.0}}) {
        mcToolpath* tp = Add(2.0);
        uiImportedToolpathForm form(*doc);
        ASSERT_TRUE(form.LoadToolpath(tp));
        // The toolpath has no start depth stored yet, so the form shows 0 and counts the whole 2
        // as cut depth.
        EXPECT_EQ(form.GetStartDepth(), 0.0);
        EXPECT_NEAR(form.GetCutDepth(), 2.0, 1e-6);
        // Nothing changed: nothing to calculate.
        EXPECT_FALSE(form.GetControlState().calculate);
        form.ReadControls(c.start, form.GetCutDepth(), form.GetName());
        form.OnStartDepthChanged();
        EXPECT_TRUE(form.GetControlState().calculate);
        ASSERT_TRUE(form.Calculate()) << c.start;
        EXPECT_NEAR(FeedZ(*tp), c.feedZ, 1e-5) << c.start;
        // The exact value typed is stored, also when the moves were not shifted.
        EXPECT_EQ(tp->GetDouble(L"StartDepth", -1), c.start);
        EXPECT_TRUE(tp->GetBool(L"InMM", false));
        EXPECT_EQ(tp->GetString(L"EditingDialog", L""), L"uiImportedToolpathForm");
        // Empties the manager for the next case; tp must not be used after this.
        theToolpathManager.DeleteAll();
    }
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(ImportedForm, AStartDepthStoredInMillimetresShowsInAnInchJobAndUnchangedShiftsNothing)
{
    Job(false);
    mcToolpath* tp = Add(0.5);
    tp->SetBool(L"InMM", true);
    tp->SetDouble(L"StartDepth", 2.54);
    uiImportedToolpathForm form(*doc);
    ASSERT_TRUE(form.LoadToolpath(tp));
    // 2.54 mm / 25.4 is 0.1 inch. The cut lies 0.5 below the surface, which leaves 0.5 - 0.1 = 0.4
    // as cut depth.
    EXPECT_NEAR(form.GetStartDepth(), 0.1, 1e-9);
    EXPECT_NEAR(form.GetCutDepth(), 0.4, 1e-6);
    EXPECT_EQ(form.UnitLabel(), L"inches");
    form.OnNameChanged();
    form.ReadControls(form.GetStartDepth(), form.GetCutDepth(), L"Renamed");
    ASSERT_TRUE(form.Calculate());
    // The shift is the change from the stored start depth, here 0.1 - 0.1 = 0. Shifting by the
    // whole start depth would give -0.6.
    EXPECT_NEAR(FeedZ(*tp), -0.5, 1e-6);
    EXPECT_EQ(tp->GetName(), L"Renamed");
    // Value and unit flag are rewritten together in the job's units: 2.54 with InMM set becomes
    // 0.1 with it cleared.
    EXPECT_NEAR(tp->GetDouble(L"StartDepth", -1), 0.1, 1e-9);
    EXPECT_FALSE(tp->GetBool(L"InMM", true));
}

TEST_F(ImportedForm, CuttingDeeperThanTheMaterialAsksAndCancelLeavesTheToolpath)
{
    mcToolpath* tp = Add(2.0);
    uiImportedToolpathForm form(*doc);
    ASSERT_TRUE(form.LoadToolpath(tp));
    // A start of 17 and a cut depth of 2 reach 19, which is 1 more than the material's 18.
    form.ReadControls(17.0, form.GetCutDepth(), form.GetName());
    form.OnStartDepthChanged();
    responder.SetResponder([](const utMessageRecord&) { return IDCANCEL; });
    EXPECT_FALSE(form.Calculate());
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Material 18.000 thick, cut 19.000 deep");
    // The question comes before any change: after Cancel neither the moves nor the parameters have
    // been touched.
    EXPECT_NEAR(FeedZ(*tp), -2.0, 1e-6);
    EXPECT_FALSE(tp->HasParameter(L"EditingDialog", utParamString));
    // OK goes on.
    responder.SetResponder([](const utMessageRecord&) { return IDOK; });
    // The values are not entered again: the form keeps the start depth through the cancelled try,
    // and -2 - 17 gives -19.
    EXPECT_TRUE(form.Calculate());
    EXPECT_NEAR(FeedZ(*tp), -19.0, 1e-5);
}
}  // namespace

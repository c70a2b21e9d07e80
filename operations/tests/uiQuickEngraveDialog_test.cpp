// The quick engrave form without a window: its proposed names, its values, Calculate replacing its
// own toolpath until a name is typed, and Save writing that toolpath straight to a machine file.
#include "operations/uiQuickEngraveDialog.h"

#include <optional>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "operations/tests/MachiningJob.h"
#include "post/tests/mcSaverTestKit.h"
#include "geometry/mcToolpathShowOptions.h"
#include "util/utUuid.h"
#include "util/utFilePaths.h"

namespace uiQuickEngraveDialog_test {

using namespace saver_test;

namespace {
class QuickEngraveForm : public SaverTest {
protected:
    void SetUp() override
    {
        SaverTest::SetUp();
        services.manager = &theToolpathManager;
        job.emplace();
        uiQuickEngraveDialog::ResetNameCounter();
        job->Select(Rectangle(100, 75, 100, 50));
    }
    void TearDown() override
    {
        job.reset();
        SaverTest::TearDown();
    }
    std::unique_ptr<uiQuickEngraveDialog> Open()
    {
        auto form = std::make_unique<uiQuickEngraveDialog>(*job->doc, nullptr, true, services);
        form->OnInitDialog();
        form->SetTool(VBit90());
        uiQuickEngraveDialog::Values v = form->GetValues();
        v.cutDepth = 1.0;
        v.outline = true;
        form->ReadControls(v);
        messages.Clear();
        return form;
    }
    std::optional<MachiningJob> job;
};

TEST_F(QuickEngraveForm, ProposesTheFirstFreeNameOfTheRunAndKeepsItsValuesInBounds)
{
    theToolpathManager.AddToolpath(MakeCut(L"Quick Engrave 1", 1, 10));
    theToolpathManager.AddToolpath(MakeCut(L"Quick Engrave 2", 1, 10));
    {
        auto form = Open();
        EXPECT_EQ(form->Record().m_toolpathName, L"Quick Engrave 3");
        // Passes typed as 0 are kept as 1; the spin stays within 1 and 100.
        uiQuickEngraveDialog::Values v = form->GetValues();
        v.noseConePasses = 0;
        v.cutDepth = -2.5;
        form->ReadControls(v);
        EXPECT_EQ(form->Record().m_numNoseConePasses, 1);
        EXPECT_EQ(form->Record().m_cutDepth, 2.5);
        EXPECT_EQ(form->SpinPasses(-1), 1);
        for (int i = 0; i < 120; ++i)
            form->SpinPasses(1);
        EXPECT_EQ(form->Record().m_numNoseConePasses, 100);
        // The link moves are hidden while the form is open.
        EXPECT_FALSE(mcGetToolpathShowOptions().showRapids);
    }
    EXPECT_TRUE(mcGetToolpathShowOptions().showRapids);
    EXPECT_TRUE(mcGetToolpathShowOptions().showPlunges);
    EXPECT_TRUE(mcGetToolpathShowOptions().showRetracts);
    // The counter lives for the run: the next form starts where the last one stopped.
    theToolpathManager.AddToolpath(MakeCut(L"Quick Engrave 3", 1, 10));
    EXPECT_EQ(Open()->Record().m_toolpathName, L"Quick Engrave 4");
}

TEST_F(QuickEngraveForm, CalculateReplacesItsToolpathUntilANameIsTyped)
{
    auto form = Open();
    uiQuickEngraveDialog::ControlState state = form->GetControlState();
    EXPECT_TRUE(state.calculate);
    EXPECT_EQ(state.outlinePicture, 1);
    EXPECT_FALSE(state.fillControls);
    mcToolpath* first = form->Calculate();
    ASSERT_TRUE(first);
    EXPECT_EQ(form->Record().m_toolpathId, first->GetUUID());
    form->Calculate();
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    // Opened for editing, the form picks the toolpath's vectors.
    job->doc->DeselectAll();
    auto editing = Open();
    ASSERT_TRUE(editing->LoadToolpath(theToolpathManager.GetToolpath(0)));
    EXPECT_EQ(job->doc->GetSelectionList().GetCount(), 1);
    editing.reset();
    // A typed name makes the next Calculate add a second toolpath.
    form->OnNameChanged();
    uiQuickEngraveDialog::Values v = form->GetValues();
    v.name = L"Second";
    form->ReadControls(v);
    ASSERT_TRUE(form->Calculate());
    ASSERT_EQ(theToolpathManager.GetCount(), 2);
    EXPECT_EQ(theToolpathManager.GetToolpath(1)->GetName(), L"Second");
    EXPECT_TRUE(messages.Shown().empty());

    // The remembered values come back in the next form.
    v.cutDepth = 1.25;
    v.outline = false;
    v.rasterFill = true;
    form->ReadControls(v);
    form->SaveDefaults();
    form.reset();
    auto next = Open();
    next->LoadDefaults();
    EXPECT_EQ(next->Record().m_cutDepth, 1.25);
    EXPECT_FALSE(next->IsOutline());
    EXPECT_TRUE(next->Record().m_doRaster);
    ASSERT_TRUE(next->GetTool());
    EXPECT_EQ(next->GetTool()->GetName(), L"V-bit 90");
    state = next->GetControlState();
    EXPECT_EQ(state.rasterPicture, 1);
    EXPECT_TRUE(state.rasterControls);
}

TEST_F(QuickEngraveForm, SaveCalculatesFirstAndWritesOnlyTheFormsOwnToolpath)
{
    UsePosts({{"a.pp", PlainPost("G-code (mm)")}}, L"G-code (mm)");
    auto form = Open();
    dialogs.answer = utWidePath(out() / "engrave.tap");
    form->Save();
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(form->Record().m_toolpathId, theToolpathManager.GetToolpath(0)->GetUUID());
    const std::string text = ReadFile(out() / "engrave.tap");
    EXPECT_NE(text.find("G1X200.000Y75.000Z-1.000"), std::string::npos) << text;
    EXPECT_TRUE(messages.Shown().empty());

    // Another toolpath made current: message 498 and nothing written.
    theToolpathManager.AddToolpath(MakeCut(L"Other", 1, 10));
    theToolpathManager.SetCurrentToolpath(1, false);
    dialogs.answer = utWidePath(out() / "other.tap");
    form->Save();
    EXPECT_FALSE(fs::exists(out() / "other.tap"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, utGetString(uiQuickEngraveDialog::IdsOtherToolpathCurrent));
}
}  // namespace

}  // namespace uiQuickEngraveDialog_test

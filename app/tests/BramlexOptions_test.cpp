/*
 * Exercises the options dialog at two levels: its model, which copies the program's defaults when
 * it is made and writes them back through their setters, and the real window, whose property grid
 * edits that copy. The fixture points the settings at an empty temporary folder and resets the
 * defaults held in memory, so what a test reads back from the profile was put there by the test.
 * The last test also runs the dialog modally, with a queued call that edits an item and presses
 * OK.
 */
#include "app/BramlexOptions.h"

#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/propgrid/propgrid.h>

#include "app/BramlexAppDefaults.h"
#include "app/tests/FrameCapture.h"
#include "tools/mcMaterialBlock.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
class OptionsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the folder, then the variable that names
    // it, then a copy of the material block taken before the body changes its unit.
    OptionsTest() : m_config("XDG_CONFIG_HOME", m_tmp.Path().string()), m_savedBlock(GetJobMaterialBlock())
    {
        // The tolerances are kept for each unit and read in the job's: these tests read them in
        // inches, the units of the program's block before any job, whatever job a test before left.
        GetJobMaterialBlock().SetMetric(false);
        // XDG_CONFIG_HOME already points at the temporary folder here, so the profile chosen by
        // this name lies inside it.
        utSetProfileName(L"ZentuV1");
        ResetAppDefaults();
        // The dialog's layout and texts come from the shipped bundle, whatever an earlier test
        // installed.
        LoadTestLanguageBundle();
    }
    ~OptionsTest() override
    {
        // Runs before the members are destroyed, so the profile is let go while its folder still
        // exists.
        utSetProfileName(L"");
        GetJobMaterialBlock() = m_savedBlock;
    }
    // The fallback of -1 keeps an entry that was never written apart from a stored 0 or false.
    int Stored(const wchar_t* name) { return utGetProfileInt(L"AppDefaults", name, -1); }

    utTempFolder m_tmp;
    utScopedEnv m_config;
    mcMaterialBlock m_savedBlock;
};
}  // namespace

TEST_F(OptionsTest, ClosingTheDialogAppliesItsCopyThroughTheSetters)
{
    // Written straight to the profile, past the setter, so the model can show 9999 until
    // ApplyOptions sends it through the clamp.
    utWriteProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 9999);
    LoadAppDefaults();
    BramlexOptionsModel model;
    EXPECT_EQ(model.timeout, 9999);
    model.preserveDialogs = true;
    model.topColour = 0x00102030;
    // Editing changes only the copy.
    EXPECT_FALSE(GetWindowPreserveDialogLayout());
    model.ApplyOptions();
    EXPECT_EQ(Stored(L"ToolpathGeometryFixingTimeout"), 60);  // clamped by the setter
    EXPECT_EQ(Stored(L"WindowPreserveDialogLayout"), 1);
    EXPECT_EQ(Get3dViewTopShadedBackgroundColour(), 0x00102030u);
}

TEST_F(OptionsTest, TheDialogCarriesTheToleranceItemsAndWritesAllThreeTolerances)
{
    // Items 760 and 762; the 3D tolerance is kept but has no item.
    std::vector<unsigned> tolerances;
    for (const auto& item : BramlexOptionsModel::Items())
        if (item.kind == BramlexOptionsModel::Kind::Real)
            tolerances.push_back(item.caption);
    EXPECT_EQ(tolerances, (std::vector<unsigned>{760, 762}));

    // Set before the model is made, so the model's copy holds it and ApplyOptions must write it
    // back unchanged.
    SetDefaultTolerance3d(0.001);
    BramlexOptionsModel model;
    model.tolerance2d = 0.0005;
    // The job's unit is inches here, so 1.0 is brought down to 0.02.
    model.toleranceTessak = 1.0;  // above the largest allowed
    model.ApplyOptions();
    EXPECT_NEAR(GetDefaultTolerance2d(), 0.0005, 1e-12);
    EXPECT_NEAR(GetDefaultToleranceTessak(), 0.02, 1e-12);
    EXPECT_NEAR(GetDefaultTolerance3d(), 0.001, 1e-12);
}

TEST_F(OptionsTest, ResetWritesTheDefaultsEvenWhenTheDialogIsThenClosed)
{
    // Both options are moved off their defaults first, so the stored 0 and 60 below can only come
    // from Reset, with no call to ApplyOptions.
    SetWindowPreserveTabLayout(true);
    SetToolpathGeometryFixingTimeout(300);
    BramlexOptionsModel model;
    model.Reset();
    EXPECT_EQ(Stored(L"WindowPreserveTabLayout"), 0);
    EXPECT_EQ(Stored(L"ToolpathGeometryFixingTimeout"), 60);
    EXPECT_FALSE(model.preserveTabs);
    EXPECT_EQ(model.timeout, 60);
}

TEST_F(OptionsTest, TheGridShowsEveryOptionFromTheBundleAndEditsOnlyTheCopy)
{
    // Must come before the dialog is made, because the dialog's model takes its copy then.
    SetSwapTo3dWhenCalcToolpath(true);
    BramlexOptions dialog(nullptr);
    wxPropertyGrid* grid = dialog.GetGrid();
    ASSERT_EQ(dialog.FindWindow(BramlexOptions::GridId), grid);
    ASSERT_NE(dialog.FindWindow(BramlexOptions::ResetId), nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Program Options");

    int items = 0, categories = 0;
    // wxPG_ITERATE_ALL visits the category rows as well as the items, so each row is counted in
    // one or the other.
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        ((*it)->IsCategory() ? categories : items)++;
    EXPECT_EQ(categories, 4);
    EXPECT_EQ(items, static_cast<int>(BramlexOptionsModel::Items().size()));
    wxPGProperty* swap = grid->GetPropertyByLabel("Show 3D after calculating");
    ASSERT_NE(swap, nullptr);
    EXPECT_TRUE(swap->GetValue().GetBool());

    // Changes the value as if the user had typed it, so the dialog's change handling runs and
    // updates the model.
    grid->ChangePropertyValue(swap, wxVariant(false));
    EXPECT_FALSE(dialog.GetModel().swapTo3d);
    EXPECT_TRUE(GetSwapTo3dWhenCalcToolpath());
    wxPGProperty* top = grid->GetPropertyByLabel("Top background colour");
    ASSERT_NE(top, nullptr);
    wxVariant red;
    red << wxColour(255, 0, 0);
    grid->ChangePropertyValue(top, red);
    // Red sits in the lowest byte: (255, 0, 0) becomes 0x000000FF.
    EXPECT_EQ(dialog.GetModel().topColour, 0x000000FFu);

    dialog.OnReset();
    EXPECT_TRUE(dialog.GetModel().swapTo3d);
    EXPECT_TRUE(swap->GetValue().GetBool());
    // By the same byte order this is red 180, green 180, blue 255.
    EXPECT_EQ(dialog.GetModel().topColour, 0x00FFB4B4u);
}

TEST_F(OptionsTest, TheDialogComesFromItsLayoutAndOkClosesItWithTheEditsApplied)
{
    // Starts as true so that the false written by the modal run below is a visible change.
    SetCreate2dToolpathPreviews(true);
    {
        BramlexOptions dialog(nullptr);
        utTaskPanelDlg* form = dialog.GetForm();
        ASSERT_NE(form, nullptr);
        wxPropertyGrid* grid = dialog.GetGrid();
        EXPECT_EQ(grid->GetParent(), form);
        wxWindow* placeholder = form->FindWindow(BramlexOptions::PlaceholderId);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_FALSE(placeholder->IsShown());
        // Each control must be a direct child of the form; one that is not found gives nullptr and
        // fails with its id.
        for (int id : {BramlexOptions::OkId, BramlexOptions::ResetId, BramlexOptions::NoteId})
            EXPECT_EQ(form->FindWindow(id) ? form->FindWindow(id)->GetParent() : nullptr, form) << id;
        dialog.SetSize(560, 620);
        dialog.Show();
        RunPendingEvents();
        // The grid fills the width above the note and the buttons, which sit centred below it.
        const wxRect gridRect = grid->GetRect();
        const wxRect ok = form->FindWindow(BramlexOptions::OkId)->GetRect();
        const wxRect reset = form->FindWindow(BramlexOptions::ResetId)->GetRect();
        // Allows up to 20 pixels of margin in all beside the grid.
        EXPECT_GT(gridRect.width, form->GetClientSize().x - 20);
        EXPECT_LT(gridRect.GetBottom(), ok.y);
        // Compares the middle of the button pair with the middle of the form: OK starting at 180
        // and Reset ending at 380 give 280, right for a client width of 560.
        EXPECT_NEAR((ok.x + reset.GetRight()) / 2.0, form->GetClientSize().x / 2.0, 8.0);
        CaptureFrame(&dialog, "app_options_dialog.png");
        dialog.Hide();
    }

    // Run as command 33251 does: OK ends it and what was edited is applied.
    bool clicked = false;
    // Queued beforehand because RunOptionsDialog does not return until the dialog closes; the call
    // then runs inside the modal event loop.
    wxTheApp->CallAfter([&clicked] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* options = dynamic_cast<BramlexOptions*>(w); options && options->IsModal()) {
                // The label is looked up by its string number, so it matches whatever text the
                // bundle gives that item.
                wxPGProperty* previews = options->GetGrid()->GetPropertyByLabel(wxString(utGetString(754)));
                if (previews)
                    options->GetGrid()->ChangePropertyValue(previews, wxVariant(false));
                ClickControl(options, BramlexOptions::OkId);
                clicked = true;
            }
    });
    RunOptionsDialog(nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(GetCreate2dToolpathPreviews());
    EXPECT_EQ(Stored(L"Create2dToolpathPreviews"), 0);
}

#include "app/BramlexOptions.h"

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>

#include "app/BramlexAppDefaults.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/utProfile.h"

namespace {
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() : m_config("XDG_CONFIG_HOME", m_tmp.Path().string())
    {
        utSetProfileName(L"ZentuV1");
        ResetAppDefaults();
    }
    ~OptionsTest() override { utSetProfileName(L""); }
    int Stored(const wchar_t* name) { return utGetProfileInt(L"AppDefaults", name, -1); }

    utTempFolder m_tmp;
    utScopedEnv m_config;
};
}  // namespace

TEST_F(OptionsTest, ClosingTheDialogAppliesItsCopyThroughTheSetters)
{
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

TEST_F(OptionsTest, ResetWritesTheDefaultsEvenWhenTheDialogIsThenClosed)
{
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
    SetSwapTo3dWhenCalcToolpath(true);
    BramlexOptions dialog(nullptr);
    wxPropertyGrid* grid = dialog.GetGrid();
    ASSERT_EQ(dialog.FindWindow(BramlexOptions::GridId), grid);
    ASSERT_NE(dialog.FindWindow(BramlexOptions::ResetId), nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Program Options");

    int items = 0, categories = 0;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        ((*it)->IsCategory() ? categories : items)++;
    EXPECT_EQ(categories, 4);
    EXPECT_EQ(items, static_cast<int>(BramlexOptionsModel::Items().size()));
    wxPGProperty* swap = grid->GetPropertyByLabel("Show 3D after calculating");
    ASSERT_NE(swap, nullptr);
    EXPECT_TRUE(swap->GetValue().GetBool());

    grid->ChangePropertyValue(swap, wxVariant(false));
    EXPECT_FALSE(dialog.GetModel().swapTo3d);
    EXPECT_TRUE(GetSwapTo3dWhenCalcToolpath());
    wxPGProperty* top = grid->GetPropertyByLabel("Top background colour");
    ASSERT_NE(top, nullptr);
    wxVariant red;
    red << wxColour(255, 0, 0);
    grid->ChangePropertyValue(top, red);
    EXPECT_EQ(dialog.GetModel().topColour, 0x000000FFu);

    dialog.OnReset();
    EXPECT_TRUE(dialog.GetModel().swapTo3d);
    EXPECT_TRUE(swap->GetValue().GetBool());
    EXPECT_EQ(dialog.GetModel().topColour, 0x00FFB4B4u);
}

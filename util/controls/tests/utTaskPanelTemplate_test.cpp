#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "util/controls/CCalcEdit.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utXPGroupBox.h"
#include "util/controls/utLanguageBundle.h"

namespace {
// Swaps in the test bundle with its form layout for the test's length.
class LayoutBundle {
public:
    LayoutBundle() : m_previous(utLanguageBundle::Current())
    {
        std::wstring error;
        auto bundle = utLanguageBundle::Open(wxString(ZENTU_TEST_LAYOUT_BUNDLE).ToStdWstring(), &error);
        EXPECT_TRUE(bundle) << wxString(error);
        utLanguageBundle::Install(bundle);
    }
    ~LayoutBundle() { utLanguageBundle::Install(m_previous); }

private:
    std::shared_ptr<utLanguageBundle> m_previous;
};
}  // namespace

TEST(utTaskPanelDlg, FormsComeFromTheLayoutsOfTheBundle)
{
    LayoutBundle bundle;
    StandInFrame frame;
    utTaskPanelDlg form;
    ASSERT_TRUE(form.CreateFromTemplate(&frame, 900));
    // All-digit names are the program's control ids.
    EXPECT_TRUE(dynamic_cast<wxStaticText*>(form.FindWindow(1100)));
    auto* depth = dynamic_cast<CCalcEdit*>(form.FindWindow(1087));
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->GetValue(), "6.0");
    EXPECT_TRUE(form.FindWindow(1));
    // The group box and the picture are the form's now.
    ASSERT_EQ(form.GetGroupBoxes().size(), 1u);
    EXPECT_EQ(form.GetGroupBoxes()[0]->box->GetStyle(), utXPGroupBox::StyleWindow);
    ASSERT_TRUE(form.FindImage(199));
    EXPECT_TRUE(form.FindImage(199)->insideGroupBox);

    utTaskPanelDlg missing;
    EXPECT_FALSE(missing.CreateFromTemplate(&frame, 901));
}

/*
 * Places tabs on a 315 by 200 rectangle through the tab form and checks where they land, how many
 * there are and what the user is told. The fixture selects the rectangle, and Place opens a fresh
 * form, sets its fields and adds the tabs, so consecutive calls share the drawing and the
 * remembered settings but no form object. Later tests cover groups, an empty selection and a
 * document that goes away. The last one follows a profile form's settings into the tab form and
 * back again.
 */
#include "operations/uiTabForm.h"

#include <gtest/gtest.h>

#include <memory>

#include "operations/tests/MachiningFormTest.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/vdContour.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiToolpathDialogData.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace uiTabForm_test {

namespace {
// A closed rectangle as a drawing object (315 by 200 is 1030 long).
vcCadContour* RectangleObject(double x0, double y0, double w, double h)
{
    return new vcCadContour(Rectangle(x0, y0, w, h));
}

// A tab gives its point only together with the contour it lies on, so the positions are worked out
// here in the order the contour holds its tabs.
std::vector<gePoint2> TabPoints(vcCadContour& contour)
{
    std::vector<gePoint2> points;
    for (const vcToolpathTab* tab : contour.GetTabs())
        points.push_back(tab->GetPoint(contour.GetContour()));
    return points;
}

class TabForm : public MachiningFormTest {
protected:
    // Only these strings are supplied, so the message checks compare against texts known here
    // instead of the shipped ones.
    TabForm()
        : MachiningFormTest({{102, L"Nothing selected"}, {346, L"%d objects take no tabs"}, {354, L"Profile %d"}}, 400,
                            300)
    {
        contour = job.Select(Rectangle(0, 0, 315, 200));
    }
    // Places tabs through a form opened by the command with these fields.
    void Place(uiTabFormFields fields)
    {
        // A null snapshot means the form was opened by its command and not from a profile form.
        uiTabForm form(*doc, nullptr);
        form.Open();
        form.SetFields(fields);
        form.AddTabs();
    }

    vcCadContour* contour = nullptr;
};
}  // namespace

TEST_F(TabForm, ANumberPerVectorIsKeptWithinOneToAHundred)
{
    // Placement 0 goes by number and ignores the distance, so the row with 50.0 still gives 4
    // tabs. Placement 1 goes by distance, but a distance of 0 or less falls back to the number: 3
    // stays 3, and -2 is raised to 1.
    const struct {
        int placement;
        int number;
        double distance;
        int tabs;
    } cases[] = {{0, 0, 0.0, 1}, {0, 250, 0.0, 100}, {0, 4, 50.0, 4}, {1, 3, 0.0, 3}, {1, -2, -5.0, 1}};
    for (const auto& c : cases) {
        uiTabFormFields f;
        f.placement = c.placement;
        f.number = c.number;
        f.distance = c.distance;
        f.minimum = 7;  // not used by number
        f.maximum = 9;
        Place(f);
        // The contour is the same for every row, so this also shows that adding replaces the
        // earlier tabs: the row after the 100 leaves 4, not 104.
        EXPECT_EQ(contour->GetTabCount(), c.tabs) << c.number;
    }
    EXPECT_TRUE(responder.Shown().empty());
}

TEST_F(TabForm, ByDistanceTheCountIsRoundedAndKeptWithinTheLimits)
{
    uiTabFormFields f;
    f.placement = 1;
    f.distance = 100.0;
    f.minimum = 2;
    f.maximum = 8;
    f.tabAtStart = false;
    Place(f);
    std::vector<gePoint2> points = TabPoints(*contour);
    ASSERT_EQ(points.size(), 8u);  // 1030 / 100 rounds to 10, lowered to 8
    // Eight tabs on a length of 1030 are 128.75 apart. Without a tab at the start the first one
    // sits half a step in, at 64.375.
    EXPECT_NEAR(points[0].x, 64.375, 1e-6);
    EXPECT_NEAR(points[0].y, 0.0, 1e-6);
    EXPECT_NEAR(points[1].x, 64.375 + 128.75, 1e-6);
    EXPECT_NEAR(points[2].x, 315.0, 1e-6);  // 321.875 along: 6.875 up the second side
    EXPECT_NEAR(points[2].y, 6.875, 1e-6);

    // With a tab at the start the spacing stays 128.75, but the row begins at the contour's first
    // point, so the second tab is one full step along the bottom side.
    f.tabAtStart = true;
    Place(f);
    points = TabPoints(*contour);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[0].x, 0.0, 1e-6);
    EXPECT_NEAR(points[1].x, 128.75, 1e-6);

    // A minimum above the maximum is used for both.
    f.minimum = 5;
    f.maximum = 3;
    Place(f);
    EXPECT_EQ(contour->GetTabCount(), 5);
    // 1030 / 1000 rounds to 1, which is raised to the minimum of 5. Before this the count of 10
    // was above both limits, so the two calls reach 5 from opposite sides.
    f.distance = 1000.0;
    Place(f);
    EXPECT_EQ(contour->GetTabCount(), 5);
}

TEST_F(TabForm, DeletingReachesIntoGroupsAndReportsWhatTakesNoTabs)
{
    auto* group = new vcCadObjectGroup();
    vcCadContour* inner = RectangleObject(20, 20, 50, 50);
    group->AddObject(inner);
    doc->GetLayers().GetActiveLayer()->AddObject(group, true);
    // The group joins the rectangle the fixture already selected, so the next Place has to serve a
    // plain contour and a grouped one together.
    doc->GetSelectionList().Add(group, true, false);
    uiTabFormFields f;
    f.number = 3;
    Place(f);
    EXPECT_EQ(contour->GetTabCount(), 3);
    EXPECT_EQ(inner->GetTabCount(), 3);
    EXPECT_TRUE(doc->SelectionHasTabs());

    uiTabForm form(*doc, nullptr);
    form.Open();
    ASSERT_TRUE(form.DeleteAllTabs());
    EXPECT_EQ(contour->GetTabCount(), 0);
    EXPECT_EQ(inner->GetTabCount(), 0);
    EXPECT_TRUE(responder.Shown().empty());

    // An empty contour in a group takes no tabs: counted and reported once.
    group->AddObject(new vcCadContour(new vdContour(1, 0.001)));
    Place(f);
    // The 1 counts the empty contour alone, not the group that holds it nor the other contours
    // that were selected.
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"1 objects take no tabs");

    doc->DeselectAll();
    // This form was opened while objects were still selected. AddTabs looks at the selection when
    // it is called, so it returns false and shows string 102.
    EXPECT_FALSE(form.AddTabs());
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[1].text, L"Nothing selected");
}

TEST_F(TabForm, SettingsAreRememberedAndControlsFollowThePlacement)
{
    uiTabFormFields f;
    f.placement = 1;
    f.distance = 75.5;
    f.minimum = 3;
    f.maximum = 6;
    f.tabAtStart = false;
    Place(f);
    // The form inside Place is already gone, so the values below can only come from what it left
    // behind for the next form.
    uiTabForm next(*doc, nullptr);
    next.Open();
    const uiTabFormFields g = next.GetFields();
    EXPECT_EQ(g.placement, 1);
    EXPECT_DOUBLE_EQ(g.distance, 75.5);
    EXPECT_EQ(g.minimum, 3);
    EXPECT_EQ(g.maximum, 6);
    EXPECT_FALSE(g.tabAtStart);
    uiTabFormState st = next.UpdateControls();
    // Placement 1 turns the distance on and the number off. Add is available because the rectangle
    // is still selected.
    EXPECT_TRUE(st.distanceEnabled);
    EXPECT_FALSE(st.numberEnabled);
    EXPECT_TRUE(st.addEnabled);

    EXPECT_EQ(uiTabForm::SpinNumber(100, true), 100);
    EXPECT_EQ(uiTabForm::SpinNumber(1, false), 1);
    // The arguments are the current value, the opposite limit and the direction, with true meaning
    // up. The minimum may go down to 0 and the maximum up to 100.
    EXPECT_EQ(uiTabForm::SpinMinimum(4, 4, true), 4);  // never above the maximum
    EXPECT_EQ(uiTabForm::SpinMinimum(0, 4, false), 0);
    EXPECT_EQ(uiTabForm::SpinMaximum(4, 4, false), 4);  // never below the minimum
    EXPECT_EQ(uiTabForm::SpinMaximum(0, 100, true), 100);

    // The form outlives its document here. Both calls must notice that and report nothing to do
    // instead of reaching for the drawing.
    doc.reset();
    st = next.UpdateControls();
    EXPECT_FALSE(st.addEnabled);
    EXPECT_FALSE(next.AddTabs());
}

TEST_F(TabForm, ClosingGivesTheProfileFormBackAsItWas)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6.0);
    data.SetStepdown(2.0);
    data.SetName("Tabbing tool");
    auto profile = std::make_unique<uiProfileMachineForm>(*doc, nullptr, 0);
    profile->Open();
    profile->SetTool(std::make_unique<mcEndMillTool>(data));
    uiProfileFormFields pf = profile->GetFields();
    pf.cutDepth = 9.0;
    pf.profileType = 1;
    pf.useTabs = true;
    pf.tabLength = 12.0;
    profile->SetFields(pf);
    UUID id{};
    utCreateUuid(id);
    // The id marks which toolpath is being edited. It has to survive the round trip, or the
    // returning form would no longer refer to the same toolpath.
    profile->Settings().record.m_toolpathId = id;
    std::unique_ptr<uiToolpathDialogData> snapshot = profile->EditTabs();
    ASSERT_TRUE(snapshot);
    // The profile form is destroyed before the tab form opens, so everything checked later must
    // have travelled in the snapshot.
    profile.reset();

    uiTabForm tabs(*doc, std::move(snapshot));
    tabs.Open();
    EXPECT_TRUE(tabs.IsFromProfileForm());
    uiTabFormFields f = tabs.GetFields();
    f.placement = 0;
    f.number = 6;
    tabs.SetFields(f);
    ASSERT_TRUE(tabs.AddTabs());

    // Taking the form hands it to the caller and ends the link: afterwards the tab form no longer
    // counts as opened from a profile form.
    std::unique_ptr<uiProfileMachineForm> back = tabs.TakeProfileForm();
    ASSERT_TRUE(back);
    back->Open();
    EXPECT_FALSE(tabs.IsFromProfileForm());
    EXPECT_EQ(back->Settings().record.m_toolpathId, id);
    const uiProfileFormFields g = back->GetFields();
    EXPECT_DOUBLE_EQ(g.cutDepth, 9.0);
    EXPECT_EQ(g.profileType, 1);
    EXPECT_TRUE(g.useTabs);
    EXPECT_DOUBLE_EQ(g.tabLength, 12.0);
    // The tab form's choices come back with the profile settings: number 6 as m_numTabs and
    // placement 0 as m_autoType.
    EXPECT_EQ(back->Settings().tabs.m_numTabs, 6);
    EXPECT_EQ(back->Settings().tabs.m_autoType, 0);
    ASSERT_NE(back->GetTool(), nullptr);
    EXPECT_EQ(back->GetTool()->GetName(), L"Tabbing tool");

    // A form opened by its command holds no snapshot, so there is nothing to give back and the
    // result is null.
    uiTabForm byCommand(*doc, nullptr);
    EXPECT_FALSE(byCommand.TakeProfileForm());
}

}  // namespace uiTabForm_test

// The geometry selector without its window, over a real job: the live selection with its message,
// the enabling rules and the layer rows.
#include <gtest/gtest.h>

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcGeometryFilter.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiGeometrySelectorPresenter.h"
#include "geometry/vdContour.h"

namespace {

// A base class of its own because bases are built in the order listed: the texts are in place
// before FormDocTest is constructed and stay until after it is destroyed.
struct SelectorStrings {
    utScopedStrings strings{{{318, L"Layer 1"}, {635, L"Untitled"}, {806, L"nothing"}, {807, L"%d: %d closed, %d open"}}};
};

class SelectorTest : private SelectorStrings, public FormDocTest {
protected:
    SelectorTest() : FormDocTest(true) {}
    // Closing is done with a last line back to the first point, so four points give four lines.
    // The list must hold at least one point.
    vcCadContour* Contour(vcCadLayer& layer, std::initializer_list<gePoint2> points, bool close)
    {
        auto* c = new vdContour(-1, 0.001);
        auto it = points.begin();
        c->MoveTo(*it);
        for (++it; it != points.end(); ++it)
            c->LineTo(*it);
        if (close)
            c->LineTo(*points.begin());
        auto* object = new vcCadContour(c);
        layer.AddObject(object, true);
        return object;
    }
    // Two closed squares and an open line on the job's layer.
    void Drawing()
    {
        Contour(Layer(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
        Contour(Layer(), {{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true);
        Contour(Layer(), {{0, 20}, {30, 25}}, false);
    }
};

TEST_F(SelectorTest, TheSelectionFollowsTheFilterWithItsMessage)
{
    Drawing();
    vcGeometryFilter filter;
    // The selector works on this filter itself, not on a copy: the changes made below reach it
    // without another call.
    uiGeometrySelectorPresenter selector(filter, true, doc.get());
    // Neither open nor closed chosen: nothing, and the caller's option is closed.
    doc->GetSelectionList().Add(doc->GetLayers().GetActiveLayer()->GetObjects().GetHead(), true, false);
    // An object was selected beforehand, so the count of 0 shows that the old selection is
    // replaced and not added to.
    EXPECT_EQ(selector.UpdateSelection(), L"nothing");
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    EXPECT_FALSE(selector.IsOptionEnabled());

    filter.m_selectOpen = filter.m_selectClosed = true;
    // The first figure is the total: 2 squares + 1 line = 3.
    EXPECT_EQ(selector.UpdateSelection(), L"3: 2 closed, 1 open");
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 3);
    EXPECT_TRUE(selector.IsOptionEnabled());

    filter.m_selectOpen = false;
    EXPECT_EQ(selector.UpdateSelection(), L"2: 2 closed, 0 open");
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
}

TEST_F(SelectorTest, ControlsOpenAsTheChoicesAllow)
{
    vcGeometryFilter filter;
    uiGeometrySelectorPresenter selector(filter, false, doc.get());
    // The answer is a snapshot, so it is fetched again after the filter changes.
    auto e = selector.GetEnabling();
    EXPECT_TRUE(e.selectOpen);
    EXPECT_FALSE(e.shapeChoice);
    EXPECT_FALSE(e.layerChoice);  // nothing can be selected at all
    filter.m_selectClosed = true;
    filter.m_selectCircles = true;
    e = selector.GetEnabling();
    EXPECT_TRUE(e.shapeChoice && e.anyDiameter && e.givenDiameter && e.layerChoice);
    EXPECT_FALSE(e.toolDiameter);  // no tool diameter known
    EXPECT_FALSE(e.diameterFields);  // any diameter is on
    EXPECT_FALSE(e.layerList);
    filter.m_circleMatchAll = false;
    filter.m_allowToolDia = true;
    filter.m_onlyOnLayers = true;
    // Allowing a tool diameter, giving up any diameter and limiting the search to layers each open
    // one control.
    e = selector.GetEnabling();
    EXPECT_TRUE(e.toolDiameter && e.diameterFields && e.layerList);
    filter.m_allowOpen = false;
    EXPECT_FALSE(selector.GetEnabling().selectOpen);
}

TEST_F(SelectorTest, LayerRowsAndTheirMarksLeaveHiddenLayersAlone)
{
    vcCadLayer* second = new vcCadLayer(L"Holes");
    // -1 adds at the end, so row 0 is the job's own layer, row 1 Holes and row 2 Hidden.
    doc->GetLayers().InsertLayer(second, -1);
    vcCadLayer* hidden = new vcCadLayer(L"Hidden");
    hidden->SetVisible(false);
    hidden->SetLocked(true);
    doc->GetLayers().InsertLayer(hidden, -1);
    vcGeometryFilter filter;
    filter.m_onlyOnLayers = true;
    uiGeometrySelectorPresenter selector(filter, false, doc.get());
    auto rows = selector.GetLayerRows();
    ASSERT_EQ(rows.size(), 3u);  // the system layer is not listed
    EXPECT_EQ(rows[1].name, L"Holes");
    EXPECT_FALSE(rows[1].checked);
    EXPECT_EQ(rows[2].image, uiGeometrySelectorPresenter::ImageLockedHidden);

    EXPECT_TRUE(selector.SetLayerChecked(second, true));
    // Checking twice still succeeds: the result tells whether the layer may be marked, not whether
    // something changed.
    EXPECT_TRUE(selector.SetLayerChecked(second, true));  // not named twice
    EXPECT_EQ(filter.m_layerNames, std::vector<std::wstring>{L"Holes"});
    EXPECT_TRUE(selector.GetLayerRows()[1].checked);
    // The hidden layer is refused and its name kept out of the filter, so the one name is still
    // Holes.
    EXPECT_FALSE(selector.SetLayerChecked(hidden, true));
    EXPECT_EQ(filter.m_layerNames.size(), 1u);
    // Unchecking takes the name out of the filter again, which leaves the list empty.
    EXPECT_TRUE(selector.SetLayerChecked(second, false));
    EXPECT_TRUE(filter.m_layerNames.empty());
}

}  // namespace

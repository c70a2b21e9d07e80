// The machining form base: the filter's tool width and its "used" mark against the selection.
#include "operations/uiMachiningTemplateDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "platform/vcKeyState.h"
#include "drawing/CircleShapes.h"
#include "geometry/vdContour.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "util/utMessagePresenter.h"

namespace {
// A form without controls: the test sets the tool and depth that the base asks for through
// GetTool. The form owns the tool and hands out a plain pointer, null until a test sets one.
class Form : public uiMachiningTemplateDialog {
public:
    explicit Form(BramlexCadDoc* doc) : uiMachiningTemplateDialog(doc, true) {}
    const mcTool* GetTool(double& cutDepth) override
    {
        // The depth is filled in even when there is no tool.
        cutDepth = depth;
        return tool.get();
    }
    std::unique_ptr<mcTool> tool;
    double depth = 0.0;
};

// A new millimetre job with its view.
class MachiningTemplateDialog : public ::testing::Test {
protected:
    MachiningTemplateDialog()
    {
        // Units are set on both sides of OnNewDocument, so the job is metric while the document is
        // made and also afterwards.
        GetJobMaterialBlock().SetMetric(true);
        doc.SetView(&view);
        doc.OnNewDocument();
        GetJobMaterialBlock().SetMetric(true);
    }
    utScopedMessageResponder boxes;
    // Declared before doc and so destroyed after it, because doc is given a pointer to the view.
    vcCadView view;
    BramlexCadDoc doc;
};

TEST_F(MachiningTemplateDialog, FilterTakesTheToolWidthAndSelectingByHandClearsItsMark)
{
    Form form(&doc);

    EXPECT_EQ(form.PrepareFilterForTool(), 0.0);  // no tool
    EXPECT_FALSE(form.GetFilter().m_allowToolDia);
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(12.0);
    form.tool = std::make_unique<mcVBitTool>(90.0, data);  // shaped down to 6 deep
    form.depth = 2.0;
    // The sides of a 90 degree V open by twice the depth: 2 deep gives a width of 4.
    EXPECT_NEAR(form.PrepareFilterForTool(), 4.0, 1e-4);
    form.depth = 9.0;  // below the cone: the full width
    // The cone reaches its full 12 at a depth of 6, so at 9 the width stays 12 instead of growing
    // to 18.
    EXPECT_NEAR(form.PrepareFilterForTool(), 12.0, 1e-4);
    EXPECT_TRUE(form.GetFilter().m_allowToolDia);
    EXPECT_TRUE(form.GetFilter().m_allowOpen);

    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    c->LineTo(10, 0);
    auto* object = new vcCadContour(c);
    doc.GetLayers().GetActiveLayer()->AddObject(object, true);

    form.GetFilter().m_filterUsed = true;
    // The switch is static, not part of one form, so it has to be turned off again or later
    // changes by hand would go unnoticed.
    uiMachiningTemplateDialog::SetSelectionChangeSuppressed(true);
    doc.GetSelectionList().Add(object, true, false);
    uiMachiningTemplateDialog::SetSelectionChangeSuppressed(false);
    EXPECT_TRUE(form.GetFilter().m_filterUsed);  // the form's own change
    // Made with the switch off, so it counts as a change by the user and clears the mark.
    doc.GetSelectionList().Clear();
    EXPECT_FALSE(form.GetFilter().m_filterUsed);  // by hand
}

TEST_F(MachiningTemplateDialog, SelectingByTheFilterPicksTheToolsHolesAndKeepsItsMark)
{
    vcCadLayer* layer = doc.GetLayers().GetActiveLayer();
    vcCadObject* hole = CreateCircleObject(4.0, {10, 10});
    vcCadObject* other = CreateCircleObject(8.0, {30, 10});
    layer->AddObject(hole, true);
    layer->AddObject(other, true);
    // The wrong circle is selected first, so the test also shows that the filter's result replaces
    // the old selection.
    doc.GetSelectionList().Add(other, true, false);
    auto selected = [this] { return doc.GetSelectionList().ToVector(); };

    Form form(&doc);
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(4.0);
    form.tool = std::make_unique<mcEndMillTool>(data);
    int shown = 0;
    bool choice = true;
    // The runner captures width by reference, so its check follows the change to 5 further down.
    double width = 4.0;
    uiGeometrySelectorRunner old =
        uiSetGeometrySelectorRunner([&](vcViewHost&, vcGeometryFilter& filter, bool* useFilter) {
            ++shown;
            EXPECT_TRUE(uiMachiningTemplateDialog::IsSelectionChangeSuppressed());
            EXPECT_NEAR(filter.m_toolDia, width, 1e-9);
            // These settings pick only circles of the tool's diameter. They stay in the form's
            // filter, and the Ctrl run below, which never reaches this runner, selects by them
            // again.
            filter.m_selectClosed = true;
            filter.m_selectCircles = true;
            filter.m_circleMatchAll = false;
            filter.m_matchToolDia = true;
            EXPECT_TRUE(useFilter);  // the forms offer the use-filter box
            if (useFilter)
                *useFilter = choice;
            return true;
        });
    form.SelectVectorsByFilter();
    EXPECT_EQ(shown, 1);
    // Of the circles of 4 and 8, only the first matches the 4 mm tool.
    EXPECT_EQ(selected(), std::vector<vcCadObject*>{hole});
    EXPECT_TRUE(form.GetFilter().m_filterUsed);  // its own selection keeps the mark

    // With Ctrl held the dialog is skipped and the mark keeps its value.
    doc.GetSelectionList().Clear();
    // The key source is global; the old one is put back right after the call so that Ctrl does not
    // seem held for the rest.
    vcKeyStateSource keys = vcSetKeyStateSource([](int key) { return key == VK_CONTROL; });
    form.GetFilter().m_filterUsed = false;
    form.SelectVectorsByFilter();
    vcSetKeyStateSource(keys);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(selected(), std::vector<vcCadObject*>{hole});
    EXPECT_FALSE(form.GetFilter().m_filterUsed);

    // Nothing of the tool's size: the selection stays and the mark is cleared.
    form.GetFilter().m_filterUsed = true;
    // Changes the tool and the width the runner expects in one go. No circle measures 5, so the
    // filter finds nothing.
    data.SetToolDia(width = 5.0);
    form.tool = std::make_unique<mcEndMillTool>(data);
    form.SelectVectorsByFilter();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(selected(), std::vector<vcCadObject*>{hole});
    EXPECT_FALSE(form.GetFilter().m_filterUsed);
    // The runner refers to locals of this test and must not stay installed after they are gone.
    uiSetGeometrySelectorRunner(old);
}

TEST_F(MachiningTemplateDialog, AFormWhoseJobHasGoneSelectsNothingInTheNextJob)
{
    auto first = std::make_unique<BramlexCadDoc>();
    Form form(first.get());
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(4.0);
    form.tool = std::make_unique<mcEndMillTool>(data);
    // The form outlives its document here and must not use the pointer it was made with.
    first.reset();

    // The next job has a hole of the form's tool.
    vcCadView nextView;
    BramlexCadDoc next;
    next.SetView(&nextView);
    next.OnNewDocument();
    // This circle fits the form's tool and the filter set below, so a form that turned to the new
    // document would select it.
    next.GetLayers().GetActiveLayer()->AddObject(CreateCircleObject(4.0, {10, 10}), true);
    int shown = 0;
    uiGeometrySelectorRunner old = uiSetGeometrySelectorRunner([&](vcViewHost&, vcGeometryFilter& filter, bool*) {
        ++shown;
        filter.m_selectClosed = true;
        filter.m_selectCircles = true;
        filter.m_matchToolDia = true;
        return true;
    });
    form.SelectVectorsByFilter();
    uiSetGeometrySelectorRunner(old);
    // The form gives up before the dialog is even offered, not just when it comes to selecting.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(next.GetSelectionList().ToVector().empty());
}
}  // namespace

// The machining form base: the filter's tool width and its "used" mark against the selection.
#include "operations/uiMachiningTemplateDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/BramlexApp.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadView.h"
#include "geometry/vdContour.h"
#include "tools/mcVBitTool.h"
#include "util/utMessagePresenter.h"

namespace {
class Form : public uiMachiningTemplateDialog {
public:
    Form() : uiMachiningTemplateDialog(true) {}
    const mcTool* GetTool(double& cutDepth) override
    {
        cutDepth = depth;
        return tool.get();
    }
    std::unique_ptr<mcTool> tool;
    double depth = 0.0;
};

TEST(MachiningTemplateDialog, FilterTakesTheToolWidthAndSelectingByHandClearsItsMark)
{
    utScopedMessageResponder boxes;
    GetJobMaterialBlock().SetMetric(true);
    vcCadView view;
    BramlexCadDoc doc;
    doc.SetView(&view);
    doc.OnNewDocument();
    GetJobMaterialBlock().SetMetric(true);
    Form form;

    EXPECT_EQ(form.PrepareFilterForTool(), 0.0);  // no tool
    EXPECT_FALSE(form.GetFilter().m_allowToolDia);
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(12.0);
    form.tool = std::make_unique<mcVBitTool>(90.0, data);  // shaped down to 6 deep
    form.depth = 2.0;
    EXPECT_NEAR(form.PrepareFilterForTool(), 4.0, 1e-4);
    form.depth = 9.0;  // below the cone: the full width
    EXPECT_NEAR(form.PrepareFilterForTool(), 12.0, 1e-4);
    EXPECT_TRUE(form.GetFilter().m_allowToolDia);
    EXPECT_TRUE(form.GetFilter().m_allowOpen);

    auto* c = new vdContour(1, 0.001);
    c->MoveTo(0, 0);
    c->LineTo(10, 0);
    auto* object = new vcCadContour(c);
    doc.GetLayers().GetActiveLayer()->AddObject(object, true);

    form.GetFilter().m_filterUsed = true;
    uiMachiningTemplateDialog::SetSelectionChangeSuppressed(true);
    doc.GetSelectionList().Add(object, true, false);
    uiMachiningTemplateDialog::SetSelectionChangeSuppressed(false);
    EXPECT_TRUE(form.GetFilter().m_filterUsed);  // the form's own change
    doc.GetSelectionList().Clear();
    EXPECT_FALSE(form.GetFilter().m_filterUsed);  // by hand
}
}  // namespace

/*
 * Fills a job's tool list and paints its layers in a fixed stacking order. The two functions share
 * no state: one runs when the list is set up, the other at each painting of the layers. Both
 * depend on order, the first for which tool comes first, the second for what covers what.
 */
#include "drawing/vcDrawingTools.h"

#include "drawing/vcArcTool.h"
#include "drawing/vcBitmapSelectTool.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcDrawCircleTool.h"
#include "drawing/vcDrawEllipseTool.h"
#include "drawing/vcDrawPolylineTool.h"
#include "drawing/vcDrawRectangleTool.h"
#include "drawing/vcHandleEditTool.h"
#include "drawing/vcMeasureTool.h"
#include "drawing/vcPanTool.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcToolpathTabTool.h"
#include "drawing/vcTxtEntryTool.h"
#include "drawing/vcZoomTool.h"

void vcAddDrawingTools(vcCadToolList& tools, const vcToolRoles& roles, vcCadTool* textEditTool)
{
    // Snapping is switched on before the tool goes into the list, while the local pointer is the
    // only one to it.
    auto* select = new vcSelectTool(L"vcSelectTool", roles, false, true);
    select->EnableSnapping(true);
    tools.AddTool(select);
    tools.AddTool(new vcHandleEditTool(L"vcHandleEditTool", roles));
    tools.AddTool(new vcDrawRectangleTool(L"vcDrawRectangleTool", roles, 319));
    tools.AddTool(new vcDrawEllipseTool(L"vcDrawEllipseTool", roles, 320));
    tools.AddTool(new vcDrawCircleTool(L"vcDrawCircleTool", roles, 321));
    tools.AddTool(new vcTxtEntryTool(L"vcTxtEntryTool", roles));
    if (textEditTool)
        tools.AddTool(textEditTool);
    tools.AddTool(new vcToolpathTabTool(L"vcToolpathTabTool", roles));
    tools.AddTool(new vcZoomTool(L"vcZoomTool", roles, 325));
    tools.AddTool(new vcPanTool(L"vcPanTool", roles, 326));
    // One class serves both polyline tools; the name, the numbers and the last flag set them
    // apart.
    tools.AddTool(new vcDrawPolylineTool(L"vcDrawPolylineTool", roles, 257, 327, false));
    tools.AddTool(new vcDrawPolylineTool(L"vcDrawSmoothPolylineTool", roles, 256, 328, true));
    tools.AddTool(new vcBitmapSelectTool(L"vcBitmapSelectTool", roles));
    tools.AddTool(new vcMeasureTool(L"vcMeasureTool", roles));
    tools.AddTool(new vcArcTool(L"vcArcTool", roles, 2078));
}

void vcDrawLayerPasses(vcCadView* view, const vcCadLayerManager& layers, bool anySelected)
{
    // The pass is the outer loop, so all layers finish one pass before the next starts. With
    // layers A and B the order is A previews, B previews, A pictures, B pictures, and so on; with
    // the loops swapped, B's pictures would cover A's unselected objects.
    for (const auto pass : {vcCadLayer::DrawPass::ComponentPreviews, vcCadLayer::DrawPass::Pictures,
                            vcCadLayer::DrawPass::Unselected})
        for (auto* layer : layers.GetLayers())
            layer->Draw(view, pass);
    if (anySelected)
        for (auto* layer : layers.GetLayers())
            layer->Draw(view, vcCadLayer::DrawPass::Selected);
}

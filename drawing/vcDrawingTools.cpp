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

void vcAddDrawingTools(vcCadToolList& tools, vcDrawingHost* host, vcCadTool* textEditTool)
{
    auto* select = new vcSelectTool(L"vcSelectTool", host, false, true);
    select->EnableSnapping(true);
    tools.AddTool(select);
    tools.AddTool(new vcHandleEditTool(L"vcHandleEditTool", host));
    tools.AddTool(new vcDrawRectangleTool(L"vcDrawRectangleTool", host, 319));
    tools.AddTool(new vcDrawEllipseTool(L"vcDrawEllipseTool", host, 320));
    tools.AddTool(new vcDrawCircleTool(L"vcDrawCircleTool", host, 321));
    tools.AddTool(new vcTxtEntryTool(L"vcTxtEntryTool", host));
    if (textEditTool)
        tools.AddTool(textEditTool);
    tools.AddTool(new vcToolpathTabTool(L"vcToolpathTabTool", host));
    tools.AddTool(new vcZoomTool(L"vcZoomTool", host, 325));
    tools.AddTool(new vcPanTool(L"vcPanTool", host, 326));
    tools.AddTool(new vcDrawPolylineTool(L"vcDrawPolylineTool", host, 257, 327, false));
    tools.AddTool(new vcDrawPolylineTool(L"vcDrawSmoothPolylineTool", host, 256, 328, true));
    tools.AddTool(new vcBitmapSelectTool(L"vcBitmapSelectTool", host));
    tools.AddTool(new vcMeasureTool(L"vcMeasureTool", host));
    tools.AddTool(new vcArcTool(L"vcArcTool", host, 2078));
}

void vcDrawLayerPasses(vcCadView* view, const vcCadLayerManager& layers, bool anySelected)
{
    for (const auto pass : {vcCadLayer::DrawPass::ComponentPreviews, vcCadLayer::DrawPass::Pictures,
                            vcCadLayer::DrawPass::Unselected})
        for (auto* layer : layers.GetLayers())
            layer->Draw(view, pass);
    if (anySelected)
        for (auto* layer : layers.GetLayers())
            layer->Draw(view, vcCadLayer::DrawPass::Selected);
}

/*
 * Gives the pan tool its construction and key handling, and the runtime class information of the
 * tools that have only a least form or a small one.
 */
#include "drawing/vcLeastTools.h"

#include "document/BramlexCadDoc.h"
#include "platform/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcToolpathTabTool, vcSelectTool)
IMPLEMENT_DYNAMIC(vcBitmapSelectTool, vcSelectTool)
IMPLEMENT_DYNAMIC(vcMeasureTool, vcSelectTool)
IMPLEMENT_DYNAMIC(vcZoomTool, vcDrawTool)
IMPLEMENT_DYNAMIC(vcPanTool, vcCadTool)

namespace {
// Does nothing for a tool without a document.
void EscapeToSelectTool(vcCadTool& tool, int key)
{
    if (key == VK_ESCAPE && tool.GetDocument())
        tool.GetDocument()->ActivateSelectTool(true, false);
}
}  // namespace

vcPanTool::vcPanTool(const std::wstring& name, BramlexCadDoc* document, int cursorId)
    : vcCadTool(name, document), m_cursorId(cursorId)
{
}

void vcPanTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    EscapeToSelectTool(*this, key);
}

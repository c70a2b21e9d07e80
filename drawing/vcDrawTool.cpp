#include "drawing/vcDrawTool.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcDrawTool, vcCadTool)

vcDrawTool::vcDrawTool(const std::wstring& name, BramlexCadDoc* document, int cursorId)
    : vcCadTool(name, document), m_cursorId(cursorId)
{
    EnableSnapping(true);
}

void vcDrawTool::OnKeyDown(vcCadView*, int key, int, unsigned, vcPixel, gePoint2)
{
    if (key == VK_ESCAPE && GetDocument())
        GetDocument()->ActivateSelectTool(true, false);
}

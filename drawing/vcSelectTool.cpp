#include "drawing/vcSelectTool.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcKeyState.h"

IMPLEMENT_DYNAMIC(vcSelectTool, vcCadTool)

vcSelectTool::vcSelectTool(const std::wstring& name, BramlexCadDoc* document, int handleMode, bool sticky)
    : vcCadTool(name, document), m_handleMode(handleMode), m_sticky(sticky)
{
}

void vcSelectTool::EndOnEscape(int key)
{
    if (key == VK_ESCAPE && GetDocument())
        GetDocument()->ActivateSelectTool(true, false);
}

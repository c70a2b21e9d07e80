/*
 * Answers questions about the current tool by asking the tool list afresh each time, so no state
 * is kept here. A missing current tool counts as not active.
 */
#include "drawing/vcToolHost.h"

#include "drawing/vcCadTool.h"
#include "drawing/vcCadToolList.h"
#include "drawing/vcSelectTool.h"

vcCadTool* vcToolHost::GetCurrentTool() const
{
    return GetToolList().GetCurrentTool();
}

bool vcToolHost::IsToolActive(const std::wstring& name) const
{
    const vcCadTool* tool = GetCurrentTool();
    return tool && tool->IsNamed(name);
}

bool vcToolHost::IsSelectToolActive(int* mode) const
{
    if (!IsToolActive(L"vcSelectTool"))
        return false;
    // mode is written only when the cast succeeds; otherwise it keeps the caller's value.
    if (auto* select = dynamic_cast<const vcSelectTool*>(GetCurrentTool()); select && mode)
        *mode = select->GetHandleMode();
    return true;
}

bool vcToolHost::IsHandleEditToolActive() const
{
    return IsToolActive(L"vcHandleEditTool");
}

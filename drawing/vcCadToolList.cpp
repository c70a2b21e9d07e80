/*
 * Owns the tools and switches between them by name, ignoring case; the first match in the order
 * added wins.
 */
#include "drawing/vcCadToolList.h"

#include "drawing/vcCadTool.h"

vcCadToolList::~vcCadToolList()
{
    m_current = nullptr;
    for (auto* tool : m_tools)
        delete tool;
}

void vcCadToolList::AddTool(vcCadTool* tool)
{
    if (!tool)
        return;
    m_tools.push_back(tool);
    if (!m_current)
        m_current = tool;
}

vcCadTool* vcCadToolList::FindTool(const std::wstring& name) const
{
    for (auto* tool : m_tools)
        if (tool->IsNamed(name))
            return tool;
    return nullptr;
}

bool vcCadToolList::ActivateTool(const std::wstring& name, vcCadView* view)
{
    vcCadTool* tool = FindTool(name);
    if (!tool)
        return false;
    if (m_current)
        m_current->Deactivate(view);
    // Set before Activate, so the tool is already current while it starts. Naming the current tool
    // deactivates and reactivates it.
    m_current = tool;
    tool->Activate(view);
    return true;
}

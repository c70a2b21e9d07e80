/*
 * Carries a form's values and its tool to another form, owning the tool until TakeTool hands it
 * over.
 */
#include "operations/uiToolpathDialogData.h"

#include "tools/mcTool.h"

uiToolpathDialogData::uiToolpathDialogData(const UUID& toolpathId, const std::wstring& name, mcTool* tool,
                                           int32_t value)
    : m_toolpathId(toolpathId), m_toolpathName(name), m_value(value), m_tool(tool)
{
}

// Defined here because deleting the tool needs the complete mcTool.
uiToolpathDialogData::~uiToolpathDialogData() = default;

mcTool* uiToolpathDialogData::TakeTool()
{
    return m_tool.release();
}

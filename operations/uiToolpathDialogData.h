// What a machining form hands to a form that takes its place in the toolbox for a while: its
// values as named parameters, the toolpath it edits, its name, its tool and one number (the
// profile form's mode).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "util/utParameterObject.h"
#include "util/utUuid.h"

class mcTool;

class uiToolpathDialogData : public utParameterObject {
public:
    // Takes the tool over.
    uiToolpathDialogData(const UUID& toolpathId, const std::wstring& name, mcTool* tool, int32_t value);
    ~uiToolpathDialogData() override;
    uiToolpathDialogData(const uiToolpathDialogData&) = delete;
    uiToolpathDialogData& operator=(const uiToolpathDialogData&) = delete;

    // The tool passes to the caller; the snapshot keeps none.
    mcTool* TakeTool();
    const mcTool* GetTool() const { return m_tool.get(); }

    UUID m_toolpathId{};
    std::wstring m_toolpathName;
    int32_t m_value = 0;

private:
    std::unique_ptr<mcTool> m_tool;
};

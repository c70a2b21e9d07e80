// The job's interactive tools, one of them current, activated with the job's view.
#pragma once
#include <string>

class vcCadTool;
class vcCadToolList;

class vcToolHost {
public:
    virtual ~vcToolHost() = default;
    virtual vcCadToolList& GetToolList() = 0;
    virtual const vcCadToolList& GetToolList() const = 0;
    vcCadTool* GetCurrentTool() const;
    // The current tool has that name (whatever its case).
    bool IsToolActive(const std::wstring& name) const;
    // True when the named tool was current already (nothing restarted), false when activated.
    virtual bool ActivateTool(const std::wstring& name) = 0;
    // The select tool current, its handles shown or not (the view redrawn when that changed).
    virtual void ActivateSelectTool(bool handlesShown, bool sticky) = 0;
    // Activates the node-editing tool, even when it is current.
    virtual void ActivateHandleEditTool() = 0;
    // The select tool is current; its handle mode written to mode when given.
    bool IsSelectToolActive(int* mode = nullptr) const;
    bool IsHandleEditToolActive() const;
};

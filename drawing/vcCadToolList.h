// The document's tools in the order added (owned) and the current one.
#pragma once
#include <list>
#include <string>

class vcCadTool;
class vcCadView;

class vcCadToolList {
public:
    vcCadToolList() = default;
    ~vcCadToolList();
    vcCadToolList(const vcCadToolList&) = delete;
    vcCadToolList& operator=(const vcCadToolList&) = delete;

    // Takes the tool; the first one added becomes current.
    void AddTool(vcCadTool* tool);
    vcCadTool* FindTool(const std::wstring& name) const;
    // False (nothing changed) for an unknown name; otherwise the current tool is deactivated, the
    // named one made current and activated, and true whatever it answered.
    bool ActivateTool(const std::wstring& name, vcCadView* view);
    vcCadTool* GetCurrentTool() const { return m_current; }
    const std::list<vcCadTool*>& GetTools() const { return m_tools; }

private:
    std::list<vcCadTool*> m_tools;
    vcCadTool* m_current = nullptr;
};

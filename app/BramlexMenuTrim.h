// Taking the product's removed commands out of the menu bar, once per run when the first drawing
// view opens. The rule walks any command bar through CommandBar, so that it is the same for the
// menu bar and for the plain model the tests use.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BramlexMenuTrim {
// The commands this product leaves out of its menus (their toolbar buttons and toolbox icons stay).
bool IsRemovedCommand(int command);
// The removed commands, each once.
std::vector<int> RemovedCommands();

// The Help menu's web pages (support page, forum, tutorials) whose address, asked of the setting
// by its name, is empty: the program has no address of its own for them, so without one kept in
// the settings they are not offered.
std::vector<int> WebCommandsWithoutAddress(const std::function<std::wstring(const wchar_t* setting)>& address);

// A command bar as the rule sees it: its controls by index.
class CommandBar {
public:
    virtual ~CommandBar() = default;
    virtual int GetCount() const = 0;
    virtual bool IsPopup(int index) const = 0;
    // The popup's own bar; null for a popup without one.
    virtual std::unique_ptr<CommandBar> GetPopupBar(int index) = 0;
    virtual int GetCommand(int index) const = 0;
    virtual void Remove(int index) = 0;
};

// Walks the controls by index: a popup is trimmed first and removed when it has no controls left
// (a popup without a bar stays); any other control goes when its command is removed. After a
// removal the walk goes on at the same index. The commands in alsoRemoved go as the removed
// commands do.
void TrimCommandBars(CommandBar& bar, const std::vector<int>& alsoRemoved = {});

// A plain bar for tests and for building menus before they become windows.
struct Control {
    int command = 0;  // 0 for a popup
    bool popup = false;
    bool hasBar = true;
    std::vector<Control> children;
};
class ControlList : public CommandBar {
public:
    explicit ControlList(std::vector<Control>& controls) : m_controls(controls) {}
    int GetCount() const override { return static_cast<int>(m_controls.size()); }
    bool IsPopup(int index) const override { return m_controls[static_cast<size_t>(index)].popup; }
    std::unique_ptr<CommandBar> GetPopupBar(int index) override;
    int GetCommand(int index) const override { return m_controls[static_cast<size_t>(index)].command; }
    void Remove(int index) override { m_controls.erase(m_controls.begin() + index); }

private:
    std::vector<Control>& m_controls;
};
}  // namespace BramlexMenuTrim

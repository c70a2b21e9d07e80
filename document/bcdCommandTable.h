// The document's command table: for each command id it handles, the handler and the rule that
// updates the command's menu item or button. The main frame routes commands through it after the
// active view.
#pragma once
#include <functional>
#include <string>
#include <vector>

class BramlexCadDoc;

// A command's interface item as an update rule sees it.
class bcdCommandUI {
public:
    virtual ~bcdCommandUI() = default;
    virtual void Enable(bool on) = 0;
    virtual void SetCheck(bool on) = 0;
    virtual void SetText(const std::wstring& text) = 0;
};

struct bcdCommandEntry {
    int id = 0;
    std::function<void(BramlexCadDoc&)> handler;
    // None: the item stays as the frame left it.
    std::function<void(BramlexCadDoc&, bcdCommandUI&)> update;
};

class bcdCommandTable {
public:
    static const bcdCommandTable& Get();
    const bcdCommandEntry* Find(int id) const;
    const std::vector<bcdCommandEntry>& GetEntries() const { return m_entries; }

private:
    bcdCommandTable();
    std::vector<bcdCommandEntry> m_entries;
};

// The common conditions of the update rules.
bool bcdNotWorking();
bool bcdNoJobSetup();

// Tests of the routing: sees each command the document is about to run (one it has a handler
// for); true keeps the handler from running. None (the default): every handler runs.
using bcdCommandProbe = std::function<bool(int id)>;
void bcdSetCommandProbe(bcdCommandProbe probe);
bool bcdProbeCommand(int id);

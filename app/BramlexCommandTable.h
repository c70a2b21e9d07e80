// The application's commands as the main frame routes them after the view, the document and the
// frame: for each id (or range of ids) its handler, its enable rule and whether it is refused
// while the program is working. An id with no entry is not offered here; its menu item and
// button show disabled. Other parts of the shell add their commands with Add.
#pragma once
#include <functional>
#include <vector>

class BramlexCommandTable {
public:
    using Handler = std::function<void(int id)>;
    using Enabler = std::function<bool(int id)>;
    using Checker = std::function<bool(int id)>;

    struct Entry {
        int first = 0;
        int last = 0;
        Handler handler;
        Enabler enabled;  // none: always enabled
        Checker checked;  // none: no check mark
        bool refusedWhileWorking = false;
    };

    // The command id or range [first, last]; a later entry for an id replaces the earlier one.
    void Add(int id, Handler handler, Enabler enabled = {}, bool refusedWhileWorking = false, Checker checked = {});
    void AddRange(int first, int last, Handler handler, Enabler enabled = {}, bool refusedWhileWorking = false,
                  Checker checked = {});

    const Entry* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    // Runs the command: false when the table has no entry for it. A command refused while the
    // program works returns at once (true: it was handled by doing nothing).
    bool Dispatch(int id, bool working) const;
    // The enable rule; false for an id with no entry.
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;

private:
    std::vector<Entry> m_entries;
};

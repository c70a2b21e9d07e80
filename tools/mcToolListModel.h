// The tool database dialog's list without a window: the entries in file order (tools and group
// markers), their group spans, and the list commands (delete, copy, new group, move by drag and
// drop), the entry selected at opening, and whether OK may write the list back.
#pragma once
#include <memory>
#include <vector>

#include "tools/mcToolDatabaseFile.h"

class mcToolListModel {
public:
    mcToolListModel() = default;
    explicit mcToolListModel(mcToolList entries) : m_entries(std::move(entries)) {}

    // Reads the database; a read that failed part-way, left damaged entries out or met a
    // later-version file makes the list read-only, so that OK never overwrites the database with
    // a fragment.
    mcToolFileRead Load(const std::wstring& path, bool canEdit, utWindowHandle* owner = nullptr);
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    mcToolList& Entries() { return m_entries; }
    const mcToolList& Entries() const { return m_entries; }
    size_t Size() const { return m_entries.size(); }
    mcTool* At(size_t index) const { return index < m_entries.size() ? m_entries[index].get() : nullptr; }
    // Index of the entry, -1 when it is not in the list.
    int IndexOf(const mcTool* entry) const;

    // The start marker's index through its matching end marker; the entry alone for anything
    // else. Empty for an end marker or a start marker that is never closed.
    std::pair<size_t, size_t> GroupSpan(size_t index) const;
    // The innermost group start marker that encloses the entry; -1 at the top level.
    int ParentGroup(size_t index) const;
    // Whether the entry at inner lies inside the group that starts at group.
    bool IsInsideGroup(size_t group, size_t inner) const;

    // Removes the entry's group span and hands it over in order (empty when nothing was removed).
    mcToolList Remove(size_t index);
    // Inserts entries at reference's index (+1 with after; index 0 without a reference). Answers
    // the index of the first inserted entry, -1 when nothing was inserted (the reference is gone
    // or an entry is already in the list).
    int Insert(mcToolList entries, const mcTool* reference, bool after);

    // Copy: the span cloned with new UUIDs and unlocked, inserted after the entry, or for a group
    // as its first member when it is expanded and before it when it is collapsed. Each copied
    // tool takes a name and a tool number no other tool of the list carries, so that two cutters
    // never share a number in the G-code.
    int Copy(size_t index);

    // The names and tool numbers the list's tools carry (group markers aside).
    struct Taken {
        std::vector<std::wstring> names;
        std::vector<int> numbers;
    };
    Taken TakenNamesAndNumbers() const;
    // Those of every tool but entry (the entry being edited: its own name is no clash).
    Taken TakenNamesAndNumbers(const mcTool* except) const;
    // name when no tool carries it, else the first of "name 2", "name 3"... that none carries. A
    // name that is already such a numbered copy of a carried name counts on from its base:
    // "End Mill (6 mm) 2" gives "End Mill (6 mm) 3". Names are compared as a person reads them
    // (utSameName): "END MILL" is carried when "End Mill" is.
    static std::wstring FreeName(const std::wstring& name, const std::vector<std::wstring>& taken);
    // The first tool number from number on (at least 1) that no tool carries.
    static int FreeNumber(int number, const std::vector<int>& taken);
    // Whether name is one of the taken names, as a person reads them.
    static bool IsNameTaken(const std::wstring& name, const std::vector<std::wstring>& taken);

    // A tool of incoming given a name or tool number of its own because the list (or an incoming
    // tool before it) carried its own.
    struct Renamed {
        std::wstring oldName, newName;
        int oldNumber = 0, newNumber = 0;
    };
    // Gives every tool of incoming (group markers aside) a name and a tool number that neither
    // the list nor an incoming tool before it carries, as Copy does; what changed, in order.
    std::vector<Renamed> GiveFreeNamesAndNumbers(mcToolList& incoming) const;

    // The tools of a list (group markers aside) whose name reads as name (utSameName), in order.
    static std::vector<const mcTool*> ToolsNamed(const mcToolList& entries, const std::wstring& name);

    // The entry of the database at path that is this tool (the same UUID, kept by an edit that
    // is applied there), as a copy in its own units; null when the database does not hold it.
    // Read without a word: a database that cannot be read gives null.
    static std::unique_ptr<mcTool> DatabaseCopyOf(const mcTool& tool, const std::wstring& path);
    // Counts the writes of the database in this run (Save), so that whoever holds a copy of one
    // of its tools can tell whether it may have changed since.
    static unsigned long SavedCount();
    // A new empty group named name, inserted at the selection (see the insertion rules).
    int NewGroup(const mcTool* selected, const std::wstring& name);
    // Drag and drop of dragged onto target, above or below its middle. False when nothing moved
    // (the same entry, or a group dropped onto its own member).
    bool Drop(size_t dragged, size_t target, bool above);
    // Move spin: swaps the entry with its neighbour; the new index, or -1.
    int MoveBy(size_t index, int step);

    // The entry selected at opening: the first with the preselect tool's UUID that is the same
    // tool, else the first tool of an allowed kind in the job's units, else the first entry of an
    // allowed kind, else 0; -1 for an empty list. Without a preselect tool, a tool of the
    // preferred kind (the operation's own: a drill for drilling) comes before the other kinds.
    int InitialSelection(const mcTool* preselect, const std::vector<int>& allowedKinds, bool jobMetric = true,
                         int preferredKind = -1) const;
    static bool IsKindAllowed(int kind, const std::vector<int>& allowedKinds);
    // Whether an entry's item can be selected in the tree: groups always, tools of allowed kinds.
    static bool IsSelectable(const mcTool& entry, const std::vector<int>& allowedKinds);

    // OK in browse mode: writes the list unless it is read-only. False (the dialog stays open
    // with its edits) when the write failed.
    bool Save(const std::wstring& path, utWindowHandle* owner = nullptr) const;

private:
    mcToolList m_entries;
    bool m_readOnly = false;
};

// What a toolbox pane holds, apart from any window: its icon groups (found by their caption's
// string id, commands in display order across every icon set added to them, visibility) and
// whether it shows a form, with the rules for removing one. The toolbox window
// (BramlexAppToolbox) keeps one of these and mirrors it on screen.
#pragma once
#include <string>
#include <vector>

class BramlexToolboxModel {
public:
    struct Group {
        int key = 0;        // the caption's string id
        int toolbarId = 0;  // the toolbar of its first icon set
        std::vector<int> commands;  // display order; 0 and -1 are gaps
        bool visible = true;
        bool expanded = true;
    };

    // The command ids an icon set adds to its group. withIcons: the ids the icon set has icons
    // for, in the order it lists them. Without a command list, those ids last to first; with a
    // list, each listed id that has an icon and each listed gap (0 or -1), in list order; listed
    // ids without an icon are left out.
    static std::vector<int> IdsToShow(const std::vector<int>& withIcons, const std::vector<int>* list);
    static bool IsGap(int id) { return id == 0 || id == -1; }

    // Appends ids to the group with key, making the group (after the others) when it is new.
    Group& AddToGroup(int key, int toolbarId, const std::vector<int>& ids, bool* isNew = nullptr);
    Group* FindGroup(int key);
    const Group* FindGroup(int key) const;
    // Forgets a group that could not be made on screen.
    void RemoveGroup(int key);
    void Clear() { m_groups.clear(); }
    bool HasNoGroups() const { return m_groups.empty(); }
    const std::vector<Group>& GetGroups() const { return m_groups; }

    // Every group expanded and visible, or collapsed and hidden; false for an unknown key.
    void ShowAllGroups();
    void CollapseAllGroups();
    bool HideGroup(int key);

    // The form state: none, or one form with its full-height flag and width.
    bool HasForm() const { return m_hasForm; }
    bool IsFormFullHeight() const { return m_hasForm && m_formFullHeight; }
    int GetFormWidth() const { return m_formWidth; }
    void SetForm(bool fullHeight, int width);

    enum class Removal {
        NoForm,   // nothing to remove: success
        Refused,  // the program is working: the form stays
        Removed,  // the form is gone
    };
    // Removes the form unless the program is working.
    Removal RemoveForm(bool working);
    // The message shown when a form cannot be removed because the program is working.
    static const wchar_t* const RemoveWhileWorkingText;

private:
    std::vector<Group> m_groups;
    bool m_hasForm = false;
    bool m_formFullHeight = false;
    int m_formWidth = 0;
};

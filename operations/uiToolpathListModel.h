// What the toolpath list panel and the toolpath management window show and do, without a
// window: one row per toolpath of the manager in its order (name, tool icon, visibility, own
// colour, tool name), the move buttons' rule, the reaction to a row becoming selected or its check
// box changing, the show/hide menu, the all-visible check box, the current toolpath's details and
// renaming. The views set the busy flag (Guard) while they rewrite their list themselves, and hand
// list notifications on only while it is clear.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "util/controls/utCommandIds.h"

class mcToolpath;
class mcToolpathManager;

class uiToolpathListModel {
public:
    // The icons of the image list, by image index (tool kind + 1; index 0 without a tool).
    static constexpr std::array<int, 12> IconIds{280, 280, 281, 282, 283, 284, 285, 286, 287, 288, 352, 285};
    static constexpr int ColumnHeading = 247;
    // The show/hide menu with the duplicate command (menu 669).
    static constexpr int MenuId = 669;
    enum : int {
        CmdShowAll = cmd::ShowAllToolpaths,
        CmdShowThis = cmd::ShowThisToolpath,
        CmdHideThis = cmd::HideThisToolpath,
        CmdHideAll = cmd::HideAllToolpaths,
        CmdShowOnlyThis = cmd::ShowOnlyThisToolpath,
        CmdShowAllButThis = cmd::ShowAllButThisToolpath,
        CmdDuplicate = cmd::DuplicateToolpath
    };

    struct Row {
        std::wstring name;
        int image = 0;
        bool checked = false;
        bool ownColour = false;
        uint32_t colour = 0;  // 0xRRGGBB (the toolpath stores 0xBBGGRR)
        std::wstring toolName;
    };

    explicit uiToolpathListModel(mcToolpathManager& manager) : m_manager(manager) {}

    mcToolpathManager& GetManager() const { return m_manager; }
    int GetCount() const;
    static int ImageOf(const mcToolpath& toolpath);
    // Row of the toolpath at index; an empty row past the end.
    Row GetRow(int index) const;
    std::vector<Row> GetRows() const;
    int GetCurrentIndex() const;

    // The move buttons: with fewer than two toolpaths both off; up above the first, down above
    // the last.
    struct MoveButtons {
        bool up = false;
        bool down = false;
    };
    MoveButtons GetMoveButtons() const;

    // Set while a view rewrites its own list; list notifications are then ignored.
    bool IsBusy() const { return m_busy; }
    class Guard {
    public:
        explicit Guard(uiToolpathListModel& model) : m_model(model), m_was(model.m_busy) { model.m_busy = true; }
        ~Guard() { m_model.m_busy = m_was; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        uiToolpathListModel& m_model;
        bool m_was;
    };

    // A list notification of row: it became selected (the toolpath becomes current, its vectors
    // selected only when the left mouse button is down, so moving with the keys leaves them) and
    // or its check box changed (show or hide the toolpath). Ignored while busy or for no row.
    void OnItemChanged(int row, bool becameSelected, bool checkChanged, bool checked, bool leftButtonDown);
    // A double click: the row's toolpath becomes current without selecting its vectors and the
    // application's edit command opens it in its form.
    void OnDoubleClick(int row);
    // One of the menu's commands on row (duplicating it is ignored while the program works); false
    // for another command or no row.
    bool RunMenuCommand(int command, int row);

    // The all-visible check box: 0 none visible, 1 all, 2 some (an empty list shows 0).
    int GetAllVisibleState() const;
    // With one toolpath it flips; otherwise all are shown while fewer than half (rounded down)
    // are visible, else all are hidden.
    void ToggleAllVisible();

    // The current toolpath's details.
    struct Details {
        bool hasCurrent = false;
        std::wstring name;
        std::wstring notes;
    };
    Details GetDetails() const;
    // Whether Apply may be pressed after the name field changed to typed: a name, trimmed, that
    // no toolpath has yet (letter case aside).
    bool CanApplyName(const std::wstring& typed) const;
    // Apply: stores the notes and renames the current toolpath (also its base name when it has
    // one), unless the trimmed name is empty (the notes are then left as they were) or already
    // taken regardless of case. Answers what the name field shows afterwards: the old name when
    // the new one was refused. Nothing happens without a current toolpath (answers typed).
    std::wstring RenameCurrent(const std::wstring& typed, const std::wstring& notes);

    static std::wstring Trim(const std::wstring& text);

    // Whether the 2D previews draw the width of the cut; off when the program starts.
    static bool IsPreviewCutWidthShown();
    static void SetPreviewCutWidthShown(bool on);

private:
    mcToolpathManager& m_manager;
    bool m_busy = false;
};

// The application's edit command on the current toolpath: opens it in the form that made it.
// Ignored while the program works; false when no job is open (the caller beeps).
bool EditSelectedToolpath(mcToolpathManager& manager);

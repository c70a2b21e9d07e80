/*
 * Presents the toolpaths of the manager as list rows and carries list events, menu commands and
 * renames back to it. Rows, counts and states are read from the manager at each call and not kept,
 * so they are only as current as the last read. While a change runs, a Guard marks the model busy,
 * and OnItemChanged ignores whatever the list reports in that time. Editing goes through
 * EditSelectedToolpath, which works on the manager's current toolpath, so the selection has to be
 * set first.
 */
#include "operations/uiToolpathListModel.h"

#include "util/utAppServices.h"
#include "tools/mcTool.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utParameterList.h"

namespace {
// One setting for all list models; it starts off and is not stored here.
bool g_previewCutWidth = false;
}  // namespace

int uiToolpathListModel::GetCount() const
{
    return m_manager.GetCount();
}

// Image 0 stands for no tool, so a tool's kind is moved up by one: kind 2 shows image 3. A kind
// beyond the icons also falls back to 0, which keeps the index valid for IconIds.
int uiToolpathListModel::ImageOf(const mcToolpath& toolpath)
{
    const mcTool* tool = toolpath.GetTool();
    if (!tool)
        return 0;
    const int image = tool->GetKind() + 1;
    return image >= 0 && image < static_cast<int>(IconIds.size()) ? image : 0;
}

uiToolpathListModel::Row uiToolpathListModel::GetRow(int index) const
{
    Row row;
    // An index without a toolpath gives a default row instead of failing.
    const mcToolpath* tp = m_manager.GetToolpath(index);
    if (!tp)
        return row;
    row.name = tp->GetName();
    row.image = ImageOf(*tp);
    row.checked = tp->IsShown();
    row.ownColour = tp->UsesOwnColour();
    // The toolpath keeps its colour the desktop's way round (red in the low byte).
    const uint32_t c = tp->GetColour();
    // Swaps the low and the third byte and keeps the middle one: 0x112233 becomes 0x332211. The
    // top byte is dropped.
    row.colour = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    if (const mcTool* tool = tp->GetTool())
        row.toolName = tool->GetName();
    return row;
}

std::vector<uiToolpathListModel::Row> uiToolpathListModel::GetRows() const
{
    std::vector<Row> rows;
    for (int i = 0; i < GetCount(); ++i)
        rows.push_back(GetRow(i));
    return rows;
}

int uiToolpathListModel::GetCurrentIndex() const
{
    return m_manager.GetCurrentToolpath() ? m_manager.GetCurrentIndex() : -1;
}

// With three toolpaths, index 0 can only go down, index 2 only up and index 1 both ways. A
// negative index fails both tests, so nothing can be moved without a current toolpath.
uiToolpathListModel::MoveButtons uiToolpathListModel::GetMoveButtons() const
{
    MoveButtons buttons;
    const int count = GetCount();
    if (count < 2)
        return buttons;
    const int current = m_manager.GetCurrentIndex();
    buttons.up = current > 0 && current < count;
    buttons.down = current >= 0 && current < count - 1;
    return buttons;
}

void uiToolpathListModel::OnItemChanged(int row, bool becameSelected, bool checkChanged, bool checked,
                                        bool leftButtonDown)
{
    if (m_busy || row < 0 || row >= GetCount())
        return;
    // Setting the current toolpath or its visibility can make the list report changes again; the
    // guard stops those from running this method a second time. One event may carry both changes.
    Guard guard(*this);
    if (becameSelected)
        m_manager.SetCurrentToolpath(row, leftButtonDown);
    if (checkChanged)
        m_manager.SetToolpathVisible(row, checked, true);
}

void uiToolpathListModel::OnDoubleClick(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    {
        // The guard ends before the edit starts, so the model is not left busy while the toolpath
        // is being edited.
        Guard guard(*this);
        m_manager.SetCurrentToolpath(row, false);
    }
    EditSelectedToolpath(m_manager);
}

bool uiToolpathListModel::RunMenuCommand(int command, int row)
{
    if (row < 0 || row >= GetCount())
        return false;
    // The last argument of SetAllVisible singles out one toolpath by its row, and -1 singles out
    // none. Duplicating is refused with false while the application works; an unknown command also
    // answers false.
    switch (command) {
    case CmdShowAll: m_manager.SetAllVisible(true, true, -1); return true;
    case CmdShowThis: m_manager.SetToolpathVisible(row, true, true); return true;
    case CmdHideThis: m_manager.SetToolpathVisible(row, false, true); return true;
    case CmdHideAll: m_manager.SetAllVisible(false, true, -1); return true;
    case CmdShowOnlyThis: m_manager.SetAllVisible(false, true, row); return true;
    case CmdShowAllButThis: m_manager.SetAllVisible(true, true, row); return true;
    case CmdDuplicate:
        if (IsAppWorking())
            return false;
        m_manager.DuplicateToolpathAt(row);
        return true;
    default: return false;
    }
}

// Answers 0 for none visible, 1 for all and 2 for some, so 3 of 5 gives 2. Testing for none first
// makes an empty list 0 and not 1.
int uiToolpathListModel::GetAllVisibleState() const
{
    const int visible = m_manager.CountVisibleToolpaths();
    if (visible == 0)
        return 0;
    return visible == GetCount() ? 1 : 2;
}

// Shows all when fewer than half are visible, else hides all. The half is rounded down: of 5
// toolpaths, 1 visible shows all and 2 visible hides all. A single toolpath needs its own case,
// because its half is 0 and the comparison could never show it.
void uiToolpathListModel::ToggleAllVisible()
{
    const int count = GetCount();
    if (count == 0)
        return;
    const int visible = m_manager.CountVisibleToolpaths();
    if (count == 1)
        m_manager.SetAllVisible(visible == 0, true, -1);
    else
        m_manager.SetAllVisible(visible < count / 2, true, -1);
}

uiToolpathListModel::Details uiToolpathListModel::GetDetails() const
{
    Details details;
    if (const mcToolpath* tp = m_manager.GetCurrentToolpath()) {
        details.hasCurrent = true;
        details.name = tp->GetName();
        details.notes = tp->GetNotes();
    }
    return details;
}

std::wstring uiToolpathListModel::Trim(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return {};
    // For two blanks, "Pocket" and one blank, first is 2 and the last letter is at 7, so 7 - 2 + 1
    // keeps six characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool uiToolpathListModel::CanApplyName(const std::wstring& typed) const
{
    const std::wstring name = Trim(typed);
    return !name.empty() && !m_manager.IsToolpathNameUsed(name);
}

// Answers the name to go on showing: the typed text without a current toolpath, the old name when
// the typed one is blank or taken, else the new name. Notes are stored even if the name is then
// refused as taken, but not if it is blank.
std::wstring uiToolpathListModel::RenameCurrent(const std::wstring& typed, const std::wstring& notes)
{
    mcToolpath* tp = m_manager.GetCurrentToolpath();
    if (!tp)
        return typed;
    const std::wstring name = Trim(typed);
    const std::wstring old = Trim(tp->GetName());
    if (name.empty())
        return old;
    const UUID uuid = tp->GetUUID();
    m_manager.SetToolpathNotes(uuid, notes);
    // Tested before the search for used names, which would otherwise find the toolpath's own name
    // and take it for a clash.
    if (name == old)
        return name;
    if (m_manager.IsToolpathNameUsed(name))
        return old;
    m_manager.SetToolpathName(uuid, name);
    // The toolpath is looked up again by its id after the rename instead of going on with tp. Its
    // base name parameter follows the new name only where it has one.
    if (mcToolpath* renamed = m_manager.FindToolpath(uuid))
        if (utParameter* base = renamed->GetParameterList().FindParameter(L"mcBaseToolpathName", utParamString))
            base->SetString(name);
    return name;
}

bool uiToolpathListModel::IsPreviewCutWidthShown()
{
    return g_previewCutWidth;
}

void uiToolpathListModel::SetPreviewCutWidthShown(bool on)
{
    g_previewCutWidth = on;
}

// Answers false only when no job is open. While the application is working it answers true without
// starting an edit.
bool EditSelectedToolpath(mcToolpathManager& manager)
{
    if (IsAppWorking())
        return true;
    // The toolpath list edits from the application's own panels, with no document in hand: the
    // application says whether a job is open.
    if (!GetAppServices().HasOpenCadDoc())
        return false;
    manager.EditToolpath(manager.GetCurrentIndex());
    return true;
}

// The tool database dialog's tree: an item for every entry but group end markers, under the item
// of its group, and the moves of entries by drag and drop.
#include "tools/windows/mcToolDatabaseDialog.h"

#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolType.h"

#include <wx/settings.h>

namespace {

// Mirrors the flat entry list of m_model, where a group is a start marker, its members and an end
// marker, as nested tree items. An item holds a plain pointer to its entry, which ItemOf and
// EntryOf use to go from one side to the other. Tree events change the model through RenameItem
// and DropItem, and a drop rebuilds the tree, so item ids held from before it are dead. m_updating
// mutes the selection and folding handlers during a rebuild. A drag runs from OnTreeBeginDrag
// through the motion and timer handlers to EndDrag.
class EntryData : public wxTreeItemData {
public:
    explicit EntryData(mcTool* entry) : m_entry(entry) {}
    mcTool* m_entry;
};

}  // namespace

// The tree ---------------------------------------------------------------------------------------

wxTreeItemId mcToolDatabaseDialog::ItemOf(const mcTool* entry) const
{
    // A null entry must stop here: the root carries no data, so EntryOf gives null for it and the
    // root would match.
    if (!m_tree || !entry)
        return {};
    std::vector<wxTreeItemId> stack{m_tree->GetRootItem()};
    while (!stack.empty()) {
        const wxTreeItemId at = stack.back();
        stack.pop_back();
        if (!at.IsOk())
            continue;
        if (EntryOf(at) == entry)
            return at;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = m_tree->GetFirstChild(at, cookie); c.IsOk(); c = m_tree->GetNextChild(at, cookie))
            stack.push_back(c);
    }
    return {};
}

mcTool* mcToolDatabaseDialog::EntryOf(const wxTreeItemId& item) const
{
    if (!m_tree || !item.IsOk())
        return nullptr;
    auto* data = dynamic_cast<EntryData*>(m_tree->GetItemData(item));
    return data ? data->m_entry : nullptr;
}

bool mcToolDatabaseDialog::IsItemGreyed(const wxTreeItemId& item) const
{
    return m_tree && item.IsOk() && m_tree->GetItemTextColour(item) == wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

// Needs the parent group and the earlier siblings in the tree already, so entries are added in
// ascending index order.
wxTreeItemId mcToolDatabaseDialog::AddItem(size_t index)
{
    mcTool* entry = m_model.At(index);
    const int parentIndex = m_model.ParentGroup(index);
    const wxTreeItemId parent = parentIndex >= 0 ? ItemOf(m_model.At(static_cast<size_t>(parentIndex)))
                                                 : m_tree->GetRootItem();
    wxTreeItemId after;
    // An entry right behind its group's start marker, or at index 0, has no earlier sibling; after
    // stays invalid and the item is prepended.
    if (index > 0 && static_cast<int>(index - 1) != parentIndex) {
        size_t previous = index - 1;
        if (IsGroupEnd(m_model.At(previous))) {
            // After the group that closed just before: its start marker's item.
            int depth = 0;
            // Walks back from the end marker, counting nested groups. With Ball 3, Mills, End 6,
            // Ball 6, end, Carving, adding Carving (5) starts at 4 with depth 1 and reaches 0 at
            // Mills (1), so Carving goes after Mills.
            for (size_t i = previous + 1; i-- > 0;) {
                if (IsGroupEnd(m_model.At(i)))
                    ++depth;
                else if (IsGroupStart(m_model.At(i)) && --depth == 0) {
                    previous = i;
                    break;
                }
            }
        }
        after = ItemOf(m_model.At(previous));
    }
    const wxString text(entry->GetName());
    auto* data = new EntryData(entry);
    const wxTreeItemId item = after.IsOk() ? m_tree->InsertItem(parent, after, text, -1, -1, data)
                                           : m_tree->PrependItem(parent, text, -1, -1, data);
    if (IsGroupStart(entry))
        m_tree->SetItemBold(item, true);
    else if (!IsAllowed(entry->GetKind()))
        m_tree->SetItemTextColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    return item;
}

void mcToolDatabaseDialog::BuildTree()
{
    if (!m_tree)
        return;
    m_updating = true;
    m_tree->DeleteAllItems();
    m_tree->AddRoot(wxEmptyString);
    for (size_t i = 0; i < m_model.Size(); ++i)
        if (!IsGroupEnd(m_model.At(i)))
            AddItem(i);
    // A second pass, since a group can only unfold once its children are in the tree.
    for (size_t i = 0; i < m_model.Size(); ++i)
        if (IsGroupStart(m_model.At(i))) {
            const wxTreeItemId item = ItemOf(m_model.At(i));
            const auto* marker = dynamic_cast<const mcToolGroupMarker*>(m_model.At(i));
            if (marker && marker->IsExpanded())
                m_tree->Expand(item);
            else
                m_tree->Collapse(item);
        }
    m_updating = false;
}

bool mcToolDatabaseDialog::SelectEntry(size_t index)
{
    const wxTreeItemId item = ItemOf(m_model.At(index));
    if (!item.IsOk())
        return false;
    // Its groups unfolded first: GTK selects no row inside a folded group.
    m_tree->EnsureVisible(item);
    m_tree->SelectItem(item);
    // The selection handler may veto a greyed entry, so success is read back from the tree.
    return m_tree->GetSelection() == item;
}


// Changes the entry, not the item's label: after a label edit the control sets that itself, unless
// false makes the handler veto it.
bool mcToolDatabaseDialog::RenameItem(const wxTreeItemId& item, const wxString& text)
{
    if (text.IsEmpty())
        return false;
    mcTool* entry = EntryOf(item);
    if (!entry)
        return false;
    // Groups may share a name; tools may not.
    if (!IsGroupStart(entry) && RefusesTakenName(text.ToStdWstring(), entry))
        return false;
    entry->SetName(text.ToStdWstring());
    if (static_cast<int>(m_model.IndexOf(entry)) == m_current)
        if (wxTextCtrl* e = Edit(IdName))
            e->ChangeValue(text);
    // Members store the path of their group, which a renamed group changes.
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    return true;
}

bool mcToolDatabaseDialog::DropItem(const wxTreeItemId& dragged, const wxTreeItemId& target, bool above)
{
    mcTool* p = EntryOf(dragged);
    mcTool* q = EntryOf(target);
    if (!p || !q || p == q)
        return false;
    // A move shifts indexes, so the current entry is remembered by pointer: if entry 0 moves to
    // the end, the one at 2 becomes 1.
    const mcTool* current = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    if (!m_model.Drop(static_cast<size_t>(m_model.IndexOf(p)), static_cast<size_t>(m_model.IndexOf(q)), above))
        return false;
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    // Set before selecting: if the moved entry is greyed and its selection vetoed, m_current still
    // points at the earlier entry.
    m_current = current ? m_model.IndexOf(current) : -1;
    SelectEntry(static_cast<size_t>(m_model.IndexOf(p)));
    return true;
}


void mcToolDatabaseDialog::BindTreeEvents()
{
    if (!m_tree)
        return;
    m_tree->Bind(wxEVT_TREE_SEL_CHANGING, [this](wxTreeEvent& e) {
        if (m_updating)
            return;
        const mcTool* entry = EntryOf(e.GetItem());
        if (entry && !mcToolListModel::IsSelectable(*entry, m_allowed))
            e.Veto();
    });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
        if (m_updating)
            return;
        if (const mcTool* entry = EntryOf(e.GetItem()); entry && m_model.IndexOf(entry) >= 0) {
            m_current = m_model.IndexOf(entry);
            LoadEntry(*entry);
        }
        SetCommandButtons();
    });
    m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
        if (e.IsEditCancelled() || !RenameItem(e.GetItem(), e.GetLabel()))
            e.Veto();
    });
    auto expanded = [this](wxTreeEvent& e, bool open) {
        if (m_updating)
            return;
        if (auto* marker = dynamic_cast<mcToolGroupMarker*>(EntryOf(e.GetItem())))
            marker->SetExpanded(open);
    };
    // The lambda is captured by copy because the local one is gone when the event comes.
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDED, [expanded](wxTreeEvent& e) { expanded(e, true); });
    m_tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, [expanded](wxTreeEvent& e) { expanded(e, false); });
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OnOKCommand(); });
    m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, &mcToolDatabaseDialog::OnTreeBeginDrag, this);
    Bind(wxEVT_TIMER, &mcToolDatabaseDialog::OnDragTimer, this, 1);
}


// The event is not allowed, so wxWidgets starts no drag of its own; captured mouse events carry
// this one. Greyed entries can be dragged too, though not selected.
void mcToolDatabaseDialog::OnTreeBeginDrag(wxTreeEvent& event)
{
    if (!EntryOf(event.GetItem()))
        return;
    m_dragItem = event.GetItem();
    m_tree->SelectItem(m_dragItem);
    m_dragging = true;
    m_tree->Bind(wxEVT_MOTION, &mcToolDatabaseDialog::OnDragMotion, this);
    m_tree->Bind(wxEVT_LEFT_UP, &mcToolDatabaseDialog::OnDragEnd, this);
    m_tree->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { EndDrag(); });
    m_tree->CaptureMouse();
}

void mcToolDatabaseDialog::OnDragMotion(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    int flags = 0;
    const wxTreeItemId target = m_tree->HitTest(event.GetPosition(), flags);
    if (m_dropItem.IsOk() && m_dropItem != target)
        m_tree->SetItemDropHighlight(m_dropItem, false);
    m_dropItem = target;
    if (m_dropItem.IsOk())
        m_tree->SetItemDropHighlight(m_dropItem, true);
    const int y = event.GetPosition().y;
    const int height = m_tree->GetClientSize().y;
    // Within 20 pixels of an edge, or below the tree, scrolling starts after half a second. With a
    // height of 300 that is y from 0 to 20 and from 280 on.
    if (y >= 0 && (y <= 20 || y >= height - 20)) {
        // Restarting a running timer at each mouse move would put off the scrolling again and
        // again.
        if (!m_scrollTimer.IsRunning())
            m_scrollTimer.StartOnce(500);
    } else {
        m_scrollTimer.Stop();
    }
}

void mcToolDatabaseDialog::OnDragTimer(wxTimerEvent&)
{
    if (!m_dragging)
        return;
    // Turns the single first shot into a repeat every 100 ms.
    m_scrollTimer.Start(100);
    // Asks for the pointer's place, as a mouse held still sends no motion events.
    const wxPoint at = m_tree->ScreenToClient(wxGetMousePosition());
    const int height = m_tree->GetClientSize().y;
    const wxTreeItemId firstBefore = m_tree->GetFirstVisibleItem();
    if (at.y <= 20)
        m_tree->ScrollLines(-1);
    else if (at.y >= height - 20)
        m_tree->ScrollLines(1);
    else
        return;
    // The first row did not change, so the end of the list is reached.
    if (m_tree->GetFirstVisibleItem() == firstBefore)
        m_scrollTimer.Stop();
}

// Shared by a released button and a lost capture.
void mcToolDatabaseDialog::EndDrag()
{
    m_scrollTimer.Stop();
    m_dragging = false;
    m_tree->Unbind(wxEVT_MOTION, &mcToolDatabaseDialog::OnDragMotion, this);
    m_tree->Unbind(wxEVT_LEFT_UP, &mcToolDatabaseDialog::OnDragEnd, this);
    // After a lost capture there is nothing to release, and wxWidgets asserts on releasing a mouse
    // that is not captured.
    if (m_tree->HasCapture())
        m_tree->ReleaseMouse();
    if (m_dropItem.IsOk())
        m_tree->SetItemDropHighlight(m_dropItem, false);
}

void mcToolDatabaseDialog::OnDragEnd(wxMouseEvent& event)
{
    if (!m_dragging)
        return;
    // Copied first, so that the drag is fully ended before DropItem rebuilds the tree.
    const wxTreeItemId dragged = m_dragItem;
    const wxTreeItemId target = m_dropItem;
    EndDrag();
    m_dropItem = wxTreeItemId();
    if (!target.IsOk() || target == dragged)
        return;
    wxRect rect;
    m_tree->GetBoundingRect(target, rect);
    // The upper half of the row means above it. For a row at y 40 with height 18, 48 is above and
    // 49 is below.
    const bool above = event.GetPosition().y < rect.y + rect.height / 2;
    DropItem(dragged, target, above);
}

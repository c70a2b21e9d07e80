/*
 * Stacks groups in a scrolled window and passes on the commands of their links. Adding or removing
 * a group changes only the list; Reposition then gives the groups their places and sets the scroll
 * height, and a resize runs it as well. Links are drawn from a cache of enabled states that the
 * idle pass refreshes, while a click asks the command's rule afresh. Painting here covers the
 * background only, through the theme.
 */
#include "app/BramlexTaskPanel.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "app/BramlexApp.h"
#include "app/BramlexTaskPanelGroup.h"
#include "util/controls/CSkinProgress.h"
#include "util/utStringTable.h"

BramlexTaskPanel::BramlexTaskPanel(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, parent ? parent->GetClientSize() : wxDefaultSize,
                       wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      m_theme(std::make_unique<BramlexTaskPanelPaintManager>())
{
    // wxAutoBufferedPaintDC in OnPaint needs this style; it also stops the system from erasing the
    // background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Zero turns sideways scrolling off; the panel scrolls vertically in steps of 10 pixels.
    SetScrollRate(0, 10);
    Bind(wxEVT_PAINT, &BramlexTaskPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &BramlexTaskPanel::OnSize, this);
    // Links follow their commands' update rules while the program idles, not while a long
    // operation lets the window catch up (its commands are refused meanwhile anyway).
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        if (!CSkinProgress::IsPumping())
            RefreshCommandStates();
        event.Skip();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        OnBackgroundDoubleClick();
        event.Skip();
    });
}

BramlexTaskPanel::~BramlexTaskPanel() = default;

// The id doubles as the string id when no caption is given. The new group has no place until the
// next Reposition.
BramlexTaskPanelGroup* BramlexTaskPanel::AddGroup(int id, const wxString* caption)
{
    const wxString text = caption ? *caption : wxString(utGetString(static_cast<unsigned>(id)));
    auto* group = new BramlexTaskPanelGroup(this, id, text);
    m_groups.push_back(group);
    return group;
}

void BramlexTaskPanel::RemoveGroup(BramlexTaskPanelGroup* group)
{
    // Matches by pointer, so a group that is not in the list, or null, is left alone.
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end())
        return;
    // Taken out of the list before it is destroyed, so m_groups never holds a pointer to a dead
    // window.
    m_groups.erase(it);
    group->Destroy();
}

void BramlexTaskPanel::RemoveAllGroups()
{
    for (BramlexTaskPanelGroup* group : m_groups)
        group->Destroy();
    m_groups.clear();
}

bool BramlexTaskPanel::HasGroup(const BramlexTaskPanelGroup* group) const
{
    return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
}

void BramlexTaskPanel::SetMargins(int left, int top, int right, int bottom, int between)
{
    // The rectangle is only a holder for four margins: its width and height fields are the right
    // and bottom margins, not a size.
    m_margins = wxRect(left, top, right, bottom);
    m_between = between;
}

void BramlexTaskPanel::Reposition()
{
    const int width = GetClientSize().x;
    int y = m_margins.y;
    for (BramlexTaskPanelGroup* group : m_groups) {
        // Brings back a group that the branch below hid, once it is expanded again.
        if (!group->IsShown() && group->IsExpanded())
            group->Show();
        if (!group->IsExpanded() && !group->IsExpandable()) {
            // Collapsed and not expandable: hidden.
            group->Hide();
            continue;
        }
        int left = m_margins.x;
        // With a client width of 300 and margins of 8 this gives 284; a very narrow panel still
        // gives 20, never a negative width.
        int groupWidth = std::max(20, width - m_margins.x - m_margins.width);
        const int formWidth = group->IsFormGroup() ? group->GetFormWidth() : 0;
        if (formWidth > 0) {
            // A form keeps its own width and is centred.
            groupWidth = formWidth + 2;
            // A form 200 wide in a panel of 300 becomes 202 and starts at 49. A form wider than
            // the panel starts at 0.
            left = std::max(0, (width - groupWidth) / 2);
        }
        const int height = group->LayoutFor(groupWidth);
        // y counts from the top of the content, but child windows are placed relative to the
        // visible area, so the scroll offset must be taken off.
        const wxPoint at = CalcScrolledPosition(wxPoint(left, y));
        group->SetSize(at.x, at.y, groupWidth, height);
        group->Refresh(false);
        y += height + m_between;
    }
    // The last group added a gap that nothing follows, so it comes off again: one group 100 high
    // with the default margins gives 118 - 10 + 8 = 116.
    SetVirtualSize(width, y - m_between + m_margins.height);
    Refresh(false);
}

const wxBitmap* BramlexTaskPanel::GetPicture(int id) const
{
    auto it = m_pictures.find(id);
    return it == m_pictures.end() ? nullptr : &it->second;
}

void BramlexTaskPanel::SetTheme(std::unique_ptr<BramlexTaskPanelPaintManager> theme)
{
    // A null theme keeps the present one, so m_theme can be dereferenced without a check.
    if (theme)
        m_theme = std::move(theme);
    Refresh(false);
}

void BramlexTaskPanel::OnItemClicked(int id)
{
    // Asks the rule itself, not the cached state, which may be out of date since the last idle
    // pass. Ids 0 and -1 carry no command.
    if (IsAppWorking() || id == 0 || id == -1 || !IsCommandEnabled(id))
        return;
    if (m_commandHandler)
        m_commandHandler(id);
}

void BramlexTaskPanel::OnBackgroundDoubleClick()
{
    if (m_doubleClickCommand != 0 && !IsAppWorking() && m_commandHandler)
        m_commandHandler(m_doubleClickCommand);
}

bool BramlexTaskPanel::IsCommandShownEnabled(int id)
{
    if (!m_commandEnabler)
        return true;
    auto it = m_enabledStates.find(id);
    if (it == m_enabledStates.end())
        it = m_enabledStates.emplace(id, m_commandEnabler(id)).first;
    return it->second;
}

void BramlexTaskPanel::RefreshCommandStates()
{
    if (!m_commandEnabler)
        return;
    bool changed = false;
    for (BramlexTaskPanelGroup* group : m_groups)
        for (const auto& item : group->GetItems())
            if (item.kind == BramlexTaskPanelGroup::ItemKind::Link && item.id != 0 && item.id != -1) {
                const bool enabled = m_commandEnabler(item.id);
                // emplace leaves an existing entry as it was, so the old state can still be
                // compared with the new one.
                auto [it, added] = m_enabledStates.emplace(item.id, enabled);
                if (added || it->second != enabled) {
                    it->second = enabled;
                    changed = true;
                }
            }
    if (changed)
        for (BramlexTaskPanelGroup* group : m_groups)
            group->Refresh(false);
}

void BramlexTaskPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    const wxSize client = GetClientSize();
    const wxSize virt = GetVirtualSize();
    // Fills the whole content height, or the client height when the content is shorter, in the
    // scrolled coordinates that DoPrepareDC set up.
    m_theme->FillPanel(dc, *this, wxRect(0, 0, client.x, std::max(client.y, virt.y)));
}

void BramlexTaskPanel::OnSize(wxSizeEvent& event)
{
    Reposition();
    event.Skip();
}

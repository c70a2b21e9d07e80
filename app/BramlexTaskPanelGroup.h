// One group of a task panel: an optional caption bar with a picture, then its items: command
// links (an icon, with or without a caption; a click posts the command), plain texts, empty gaps
// and at most one control item, the window of a form. The panel places the groups; each group
// places its own items.
#pragma once
#include <wx/panel.h>

#include <string>
#include <vector>

#include "util/controls/utTaskPanelDlg.h"

class BramlexTaskPanel;

class BramlexTaskPanelGroup : public wxPanel, public utTaskPanelGroup {
public:
    enum class ItemKind { Link, Text, Control };
    struct Item {
        ItemKind kind = ItemKind::Link;
        int id = 0;  // command id of a link; 0 and -1: an empty gap
        wxString caption;
        wxString tooltip;
        int picture = 0;
        wxWindow* window = nullptr;  // the control item's window
        int height = 0;              // the control item's height
        wxRect rect;                 // placed by Layout, group coordinates
    };

    BramlexTaskPanelGroup(BramlexTaskPanel* panel, int id, const wxString& caption);

    int GetGroupId() const { return m_groupId; }
    BramlexTaskPanel* GetPanel() const { return m_panel; }
    const wxString& GetCaption() const { return m_caption; }
    void SetCaption(const wxString& caption) { m_caption = caption; }
    int GetPicture() const { return m_picture; }
    void SetPicture(int picture) { m_picture = picture; }
    // A group that holds a form: its caption bar and client area are drawn by the form rules.
    bool IsFormGroup() const { return m_formGroup; }
    void SetFormGroup(bool on) { m_formGroup = on; }
    // The form inside asked for a frame; its width centres the group.
    bool IsFramedForm() const;
    int GetFormWidth() const;
    bool IsSpecial() const { return m_special; }
    void SetSpecial(bool on) { m_special = on; }
    // Icons without captions, flowing in rows.
    bool IsIconsOnly() const { return m_iconsOnly; }
    void SetIconsOnly(bool on) { m_iconsOnly = on; }
    wxSize GetIconSize() const { return m_iconSize; }
    void SetIconSize(const wxSize& size) { m_iconSize = size; }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool on) { m_expanded = on; }
    bool IsExpandable() const { return m_expandable; }
    void SetExpandable(bool on) { m_expandable = on; }

    void AddLinkItem(int id, const wxString& caption, const wxString& tooltip, int picture);
    void AddTextItem(const wxString& text);
    // The window becomes a child of the group, shown under its caption.
    void AddControlItem(wxWindow* window, int height);
    void SetControlItemHeight(int height);
    // Takes the control item out (its window stays alive, unparented from the layout).
    void RemoveControlItem();
    void RemoveAllItems();
    const std::vector<Item>& GetItems() const { return m_items; }
    // The link item under the point (group coordinates), or null.
    const Item* HitItem(const wxPoint& point) const;

    // Places the items for the width; the group's height.
    int LayoutFor(int width);

    // utTaskPanelGroup: the colour forms fill their background with.
    wxColour GetBackColour() const override;

private:
    void OnPaint(wxPaintEvent&);
    void OnMotion(wxMouseEvent&);
    void OnLeave(wxMouseEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnLeftDClick(wxMouseEvent&);
    int CellSize() const;

    BramlexTaskPanel* m_panel;
    int m_groupId;
    wxString m_caption;
    int m_picture = 0;
    bool m_formGroup = false;
    bool m_special = false;
    bool m_iconsOnly = false;
    bool m_expanded = true;
    bool m_expandable = true;
    wxSize m_iconSize{16, 16};
    std::vector<Item> m_items;
    int m_hot = -1;      // index of the link under the mouse
    int m_pressed = -1;  // index of the link pressed
};

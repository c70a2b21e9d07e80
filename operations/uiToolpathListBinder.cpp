/*
 * Puts a toolpath list control where the layout has a placeholder, fills it from the list model
 * and turns its notifications into calls on that model. Create comes first; until it succeeds the
 * filling and selecting methods do nothing. Writing to the list raises the same notifications as a
 * user's click, so each write holds the model's Guard and OnNotify drops item changes while the
 * model is busy. The mouse button source and the menu runner are shared by all binders.
 */
#include "operations/uiToolpathListBinder.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "util/controls/utLanguageBundle.h"
#include "util/utStringTable.h"

namespace {
uiToolpathListBinder::ButtonSource& LeftButton()
{
    static uiToolpathListBinder::ButtonSource source = [] { return wxGetMouseState().LeftIsDown(); };
    return source;
}

uiToolpathListBinder::MenuRunner& Runner()
{
    static uiToolpathListBinder::MenuRunner runner;
    return runner;
}

constexpr int IconSize = 16;

// The first submenu of the bundle's menu 669: its items' commands (0 for a separator) and labels,
// in order. Items are named "cmd" and their command.
std::vector<std::pair<int, wxString>> MenuItems()
{
    std::vector<std::pair<int, wxString>> items;
    auto bundle = utLanguageBundle::Current();
    std::string xml;
    if (!bundle || !bundle->ReadEntry(L"menus/" + std::to_wstring(uiToolpathListModel::MenuId) + L".xrc", xml))
        return items;
    const size_t menu = xml.find("class=\"wxMenu\"");
    if (menu == std::string::npos)
        return items;
    const size_t end = xml.find("</object>\n  </object>", menu);
    for (size_t at = menu; at < end;) {
        const size_t item = xml.find("name=\"cmd", at);
        const size_t separator = xml.find("class=\"separator\"", at);
        if (separator < item && separator < end) {
            items.emplace_back(0, wxString());
            at = separator + 1;
            continue;
        }
        if (item >= end)
            break;
        // The 9 skips name="cmd, so atoi starts at the digits and stops at the closing quote:
        // name="cmd120" gives 120.
        const int command = std::atoi(xml.c_str() + item + 9);
        const size_t open = xml.find("<label>", item);
        const size_t close = xml.find("</label>", open);
        if (command > 0 && open != std::string::npos && close != std::string::npos) {
            wxString label = wxString::FromUTF8(xml.substr(open + 7, close - open - 7));
            label.Replace("&amp;", "&");
            items.emplace_back(command, label);
        }
        // One character past this match is enough for the next search to find the following item.
        at = item + 1;
    }
    return items;
}
}  // namespace

uiToolpathListBinder::uiToolpathListBinder(uiToolpathListModel& model, wxWindow* owner, int listId)
    : m_model(model), m_owner(owner), m_listId(listId)
{
}

// The binder owns the images and the list only points at them, so the list lets go before m_images
// is destroyed.
uiToolpathListBinder::~uiToolpathListBinder()
{
    if (m_list)
        m_list->SetImageList(nullptr, LVSIL_SMALL);
}

bool uiToolpathListBinder::Create(int placeholderId)
{
    wxWindow* placeholder = m_owner->FindWindow(placeholderId);
    if (!placeholder)
        return false;
    // The position has to be read before the placeholder is destroyed.
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    m_list = new CToolListCtrlEx(m_owner, m_listId, rect.GetPosition(), rect.GetSize(), m_model);
    m_images = std::make_unique<wxImageList>(IconSize, IconSize, true, static_cast<int>(uiToolpathListModel::IconIds.size()));
    for (int icon : uiToolpathListModel::IconIds) {
        wxImage image;
        if (!utLoadPicture(static_cast<unsigned>(icon), image) || !image.IsOk()) {
            // A picture that does not load is replaced by a fully transparent one. Skipping it
            // would move all later images down by one, and a row's image number is a position in
            // IconIds.
            image.Create(IconSize, IconSize);
            image.InitAlpha();
            memset(image.GetAlpha(), 0, IconSize * IconSize);
        }
        if (image.GetWidth() != IconSize || image.GetHeight() != IconSize)
            image.Rescale(IconSize, IconSize, wxIMAGE_QUALITY_HIGH);
        m_images->Add(wxBitmap(image));
    }
    m_list->SetImageList(m_images.get(), LVSIL_SMALL);
    m_list->InsertColumn(0, utGetString(uiToolpathListModel::ColumnHeading), LVCFMT_LEFT, rect.width);
    m_owner->Bind(EVT_LISTEX_NOTIFY, &uiToolpathListBinder::OnNotify, this, m_listId);
    m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Fitting waits until the size event has been handled, because the rows window may not
        // have its new size yet. Skip lets the list's own size handling run as well.
        m_list->CallAfter([this] { FitColumn(); });
    });
    FitColumn();
    return true;
}

void uiToolpathListBinder::FitColumn()
{
    if (m_list && m_list->GetRowsWindow())
        m_list->SetColumnWidth(0, std::max(0, m_list->GetRowsWindow()->GetClientSize().x));
}

void uiToolpathListBinder::Fill()
{
    if (!m_list)
        return;
    {
        // The guard covers only this block. It must be released before SelectRow below, which
        // returns at once while the model is busy and would leave the current toolpath unselected.
        uiToolpathListModel::Guard guard(m_model);
        m_list->DeleteAllItems();
        const std::vector<uiToolpathListModel::Row> rows = m_model.GetRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const int item = m_list->InsertItem(static_cast<int>(i), rows[i].name, rows[i].image);
            m_list->SetCheck(item, rows[i].checked);
        }
    }
    SelectRow(m_model.GetCurrentIndex());
}

// An index outside the list is ignored. The guard keeps SetCheck from coming back through OnNotify
// as if the user had changed the visibility.
void uiToolpathListBinder::UpdateRow(int index)
{
    if (!m_list || index < 0 || index >= m_list->GetItemCount())
        return;
    uiToolpathListModel::Guard guard(m_model);
    const uiToolpathListModel::Row row = m_model.GetRow(index);
    utLVItem item;
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.text = row.name;
    item.iImage = row.image;
    m_list->SetItem(item);
    m_list->SetCheck(index, row.checked);
    m_list->Refresh();
}

// Takes a guard of its own, so selecting a row from code does not make the model set the current
// toolpath again.
void uiToolpathListBinder::SelectRow(int index)
{
    if (m_model.IsBusy() || !m_list || index < 0 || index >= m_list->GetItemCount())
        return;
    uiToolpathListModel::Guard guard(m_model);
    m_list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list->EnsureVisible(index);
}

void uiToolpathListBinder::OnNotify(CListCtrlExEvent& event)
{
    const utLVNotify& n = event.GetNotify();
    switch (n.code) {
    case LVN_ITEMCHANGED: {
        if (!m_owner->IsShownOnScreen() || m_model.IsBusy() || !(n.uChanged & LVIF_STATE))
            return;
        // Only the change from unselected to selected counts; a row losing its selection or a mere
        // focus change is passed over.
        const bool selected = (n.uNewState & LVIS_SELECTED) && !(n.uOldState & LVIS_SELECTED);
        // The check box state sits in bits 12 to 15: 0 is no box yet, 1 unchecked, 2 checked. A
        // state going from 0x1000 to 0x2000 is 1 to 2, a real change, while 0 to 1 is a row just
        // getting its box and is not reported.
        const unsigned oldCheck = (n.uOldState & LVIS_STATEIMAGEMASK) >> 12;
        const unsigned newCheck = (n.uNewState & LVIS_STATEIMAGEMASK) >> 12;
        const bool checkChanged = oldCheck != 0 && newCheck != 0 && oldCheck != newCheck;
        if (!selected && !checkChanged)
            return;
        // The mouse is asked only for a new selection; it tells the model a click from a selection
        // made by keyboard.
        m_model.OnItemChanged(n.iItem, selected, checkChanged, newCheck == 2, selected && LeftButton() && LeftButton()());
        if (m_after)
            m_after();
        break;
    }
    case NM_DBLCLK: {
        // A double click off the rows falls back to the selected row. With none selected this is
        // -1, which OnDoubleClick ignores.
        const int row = n.iItem >= 0 ? n.iItem : m_list->GetNextItem(-1, LVNI_SELECTED);
        m_model.OnDoubleClick(row);
        break;
    }
    case NM_RCLICK: {
        if (!m_owner->IsShownOnScreen() || n.iItem < 0 || n.iItem >= m_model.GetCount())
            return;
        const int row = n.iItem;
        const wxPoint at(n.x + 2, n.y + 2);
        // A runner answering 0 means nothing was chosen, and the model is not called.
        const int command = Runner() ? Runner()(m_list->GetRowsWindow(), at) : RunMenu(m_list->GetRowsWindow(), at);
        if (command)
            m_model.RunMenuCommand(command, row);
        break;
    }
    default: event.Skip(); break;
    }
}

// The ids run from wxID_HIGHEST + 1, so the first command comes back as index 0. A dismissed menu
// answers wxID_NONE, which turns negative here and gives 0. Separators take no id, so they do not
// shift the indices.
int uiToolpathListBinder::RunMenu(wxWindow* rows, const wxPoint& at)
{
    // Menu items cannot carry the commands' ids: each item gets a small id of its own.
    wxMenu menu;
    std::vector<int> commands;
    for (const auto& [command, label] : MenuItems()) {
        if (command == 0) {
            menu.AppendSeparator();
        } else {
            commands.push_back(command);
            menu.Append(wxID_HIGHEST + static_cast<int>(commands.size()), label);
        }
    }
    if (commands.empty())
        return 0;
    const int chosen = rows->GetPopupMenuSelectionFromUser(menu, at) - wxID_HIGHEST - 1;
    return chosen >= 0 && chosen < static_cast<int>(commands.size()) ? commands[chosen] : 0;
}

uiToolpathListBinder::ButtonSource uiToolpathListBinder::SetLeftButtonSource(ButtonSource source)
{
    ButtonSource old = LeftButton();
    // An empty source puts the real mouse state back, so OnNotify can go on asking.
    LeftButton() = source ? std::move(source) : [] { return wxGetMouseState().LeftIsDown(); };
    return old;
}

// An empty runner makes OnNotify use RunMenu again.
uiToolpathListBinder::MenuRunner uiToolpathListBinder::SetMenuRunner(MenuRunner runner)
{
    MenuRunner old = Runner();
    Runner() = std::move(runner);
    return old;
}

// The main frame's menu bar and toolbar: the menus from the language bundle with their items'
// commands, the machines and sample jobs added and the product's removed commands trimmed once,
// the recent jobs in the File menu, and the toolbar's icons.
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/BramlexAppToolbox.h"
#include "app/BramlexFrameLayout.h"
#include "app/BramlexMenuTrim.h"
#include "app/MainFrame.h"
#include "tools/mcMachineList.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
wxString MenuText(unsigned id)
{
    return wxString(utGetString(id));
}
}  // namespace

void MainFrame::CreateMenuAndToolbar()
{
    // Menu 128 from the bundle; commands keep their numeric ids through the items' names.
    if (auto bundle = utLanguageBundle::Current()) {
        std::string bytes;
        const std::wstring entry = L"menus/" + std::to_wstring(MenuResource) + L".xrc";
        if (bundle->ReadEntry(entry, bytes)) {
            static std::set<std::wstring> loaded;
            static const bool handlers = [] {
                wxXmlResource::Get()->AddHandler(new wxMenuBarXmlHandler);
                wxXmlResource::Get()->AddHandler(new wxMenuXmlHandler);
                return true;
            }();
            (void)handlers;
            const std::wstring location = bundle->EntryLocation(entry);
            if (loaded.count(location) || wxXmlResource::Get()->Load(location)) {
                loaded.insert(location);
                if (wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("%d", MenuResource))) {
                    // Menu items cannot carry ids above 32767: each item is named "cmd" and its
                    // command, and its events are given the command's id as they arrive.
                    const std::string xml(bytes);
                    for (size_t at = xml.find("name=\"cmd"); at != std::string::npos; at = xml.find("name=\"cmd", at + 1)) {
                        const size_t end = xml.find('"', at + 6);
                        const std::string name = xml.substr(at + 6, end - at - 6);
                        const int command = std::atoi(name.c_str() + 3);
                        if (command > 0)
                            m_menuCommands[wxXmlResource::GetXRCID(wxString(name))] = command;
                    }
                    // The placeholder product name becomes the program's title.
                    std::function<void(wxMenu*)> retitle = [&retitle](wxMenu* menu) {
                        for (wxMenuItem* item : menu->GetMenuItems()) {
                            if (item->GetSubMenu())
                                retitle(item->GetSubMenu());
                            wxString label = item->GetItemLabel();
                            if (label.Replace("Tessak Pro", wxString(GetApplicationTitle())) > 0)
                                item->SetItemLabel(label);
                        }
                    };
                    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                        retitle(bar->GetMenu(i));
                    SetMenuBar(bar);
                    // The menus take their one shape now, before any job, so that no item moves
                    // under the pointer when the first job opens.
                    AdaptMenuBar();
                }
            }
        }
    }

    // Toolbar 128: each icon grey until the mouse is over it.
    m_toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    std::vector<int> ids;
    std::vector<wxBitmap> icons;
    std::vector<int> order;
    if (BramlexAppToolbox::LoadToolbarIcons(ToolbarResource, ToolbarBitmap, ids, icons)) {
        size_t next = 0;
        // Separators from the toolbar resource, between the icons.
        std::vector<int> layout;
        BramlexAppToolbox::ReadToolbar(ToolbarResource, layout);
        for (int id : layout) {
            if (id == 0) {
                m_toolbar->AddSeparator();
                continue;
            }
            if (next >= ids.size() || ids[next] != id)
                continue;
            wxImage grey = icons[next].ConvertToImage();
            wxImage copy = grey.Copy();
            BramlexFrameLayout::GreyIcon(copy.GetData(), copy.GetWidth() * copy.GetHeight());
            wxString tooltip = MenuText(static_cast<unsigned>(id));
            tooltip = tooltip.AfterLast('\n');
            wxAuiToolBarItem* tool = m_toolbar->AddTool(id, tooltip, wxBitmap(copy), tooltip);
            if (tool)
                tool->SetHoverBitmap(icons[next]);
            ++next;
        }
    }
    m_toolbar->Realize();
    m_manager.AddPane(m_toolbar, wxAuiPaneInfo().Name("toolbar128").ToolbarPane().Top().Row(0).Gripper(false)
                                     .Floatable(false).Movable(false).CloseButton(false));
}

void MainFrame::AddMachinesMenu(wxMenuBar* bar)
{
    // Only a choice of machines needs a menu.
    const std::vector<std::wstring>& names = GetMachineList().GetMachineNames();
    if (names.size() <= 1)
        return;
    auto* machines = new wxMenu;
    for (size_t i = 0; i < names.size(); ++i)
        machines->AppendCheckItem(mcMachineList::kMachineCommandBase + static_cast<int>(i), wxString(names[i]));
    const int help = bar->FindMenu("&Help");
    const wxString caption = MenuText(mcMachineList::kMachinesMenuCaptionId);
    if (help == wxNOT_FOUND)
        bar->Append(machines, caption);
    else
        bar->Insert(static_cast<size_t>(help), machines, caption);
}

void MainFrame::FillRecentFilesMenu(wxMenu* menu)
{
    // The recent jobs stand in the File menu above Exit, numbered for the keyboard, as they do in
    // the start-up panel.
    for (wxMenuItem* item : m_recentMenuItems) {
        m_menuCommands.erase(item->GetId());
        menu->Destroy(item);
    }
    m_recentMenuItems.clear();
    const std::vector<std::wstring>& paths = GetBramlexApp().GetRecentFiles().GetPaths();
    size_t at = menu->GetMenuItemCount();
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i)
        if (m_menuCommands.count(menu->FindItemByPosition(i)->GetId()) &&
            m_menuCommands[menu->FindItemByPosition(i)->GetId()] == cmd::Exit)
            at = i;
    // Between the separator above Exit and a separator of their own.
    const size_t count = std::min(paths.size(), static_cast<size_t>(BramlexRecentFileList::LastCommand -
                                                                    BramlexRecentFileList::FirstCommand + 1));
    // The items' ids are taken once and used again each time the list changes.
    while (m_recentMenuIds.size() < count)
        m_recentMenuIds.push_back(wxWindow::NewControlId());
    for (size_t i = 0; i < count; ++i) {
        const wxString label = wxString::Format("&%zu %s", i + 1, wxFileName(wxString(paths[i])).GetFullName());
        wxMenuItem* item = menu->Insert(at++, m_recentMenuIds[i], label, wxString(paths[i]));
        m_menuCommands[item->GetId()] = BramlexRecentFileList::FirstCommand + static_cast<int>(i);
        m_recentMenuItems.push_back(item);
    }
    if (count > 0)
        m_recentMenuItems.push_back(menu->InsertSeparator(at));
}

void MainFrame::AddSampleFilesMenu(wxMenuBar* bar)
{
    // The sample jobs beside the program, under Open in the File menu, as the start-up panel lists
    // them; without any the submenu says so, so that the menu keeps its shape.
    wxMenu* file = bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!file)
        return;
    size_t at = 0;
    for (size_t i = 0; i < file->GetMenuItemCount(); ++i) {
        auto it = m_menuCommands.find(file->FindItemByPosition(i)->GetId());
        if (it != m_menuCommands.end() && it->second == CmdOpen)
            at = i + 1;
    }
    auto* samples = new wxMenu;
    const utFileList& files = GetBramlexApp().GetSampleFiles();
    for (int i = 0; i < files.GetSize(); ++i) {
        const utFFL_FileData& sample = files.GetAt(i);
        const int id = wxWindow::NewControlId();
        samples->Append(id, wxString(sample.m_title), wxString(sample.m_path));
        m_menuCommands[id] = sample.m_id;
    }
    // An item needs a text of its own: without one the toolkit looks for a stock text of its id.
    const auto text = [](unsigned id, const char* fallback) {
        const wxString shown = MenuText(id);
        return shown.empty() ? wxString(fallback) : shown;
    };
    if (files.GetSize() == 0)
        samples->Append(wxWindow::NewControlId(), text(SamplesNoneText, "(no sample jobs)"))->Enable(false);
    m_sampleMenu = file->Insert(at, wxWindow::NewControlId(), text(SamplesMenuText, "Open a sample job"), samples);
}

namespace {
// The menu bar and its menus as command bars: a menu of the bar is a popup with its own bar; in a
// menu an item with a submenu is a popup, a separator is a control of no command.
class MenuControls : public BramlexMenuTrim::CommandBar {
public:
    MenuControls(wxMenu* menu, const std::map<int, int>& commands) : m_menu(menu), m_commands(commands) {}
    int GetCount() const override { return static_cast<int>(m_menu->GetMenuItemCount()); }
    bool IsPopup(int index) const override { return Item(index)->GetSubMenu() != nullptr; }
    std::unique_ptr<CommandBar> GetPopupBar(int index) override
    {
        return std::make_unique<MenuControls>(Item(index)->GetSubMenu(), m_commands);
    }
    int GetCommand(int index) const override
    {
        const wxMenuItem* item = Item(index);
        if (item->IsSeparator())
            return 0;
        auto it = m_commands.find(item->GetId());
        return it == m_commands.end() ? item->GetId() : it->second;
    }
    void Remove(int index) override { m_menu->Destroy(Item(index)); }

private:
    wxMenuItem* Item(int index) const { return m_menu->FindItemByPosition(static_cast<size_t>(index)); }
    wxMenu* m_menu;
    const std::map<int, int>& m_commands;
};

class MenuBarControls : public BramlexMenuTrim::CommandBar {
public:
    MenuBarControls(wxMenuBar* bar, const std::map<int, int>& commands) : m_bar(bar), m_commands(commands) {}
    int GetCount() const override { return static_cast<int>(m_bar->GetMenuCount()); }
    bool IsPopup(int) const override { return true; }
    std::unique_ptr<CommandBar> GetPopupBar(int index) override
    {
        return std::make_unique<MenuControls>(m_bar->GetMenu(static_cast<size_t>(index)), m_commands);
    }
    int GetCommand(int) const override { return 0; }
    void Remove(int index) override { delete m_bar->Remove(static_cast<size_t>(index)); }

private:
    wxMenuBar* m_bar;
    const std::map<int, int>& m_commands;
};

// Separators left at either end of a menu or next to each other by the trimming go too.
void TidySeparators(wxMenu* menu)
{
    bool previousSeparator = true;  // a separator at the top goes
    for (size_t i = 0; i < menu->GetMenuItemCount();) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetSubMenu())
            TidySeparators(item->GetSubMenu());
        if (item->IsSeparator() && (previousSeparator || i + 1 == menu->GetMenuItemCount())) {
            menu->Destroy(item);
            if (i > 0 && i == menu->GetMenuItemCount())
                --i;  // the one before may now end the menu
            continue;
        }
        previousSeparator = item->IsSeparator();
        ++i;
    }
    while (menu->GetMenuItemCount() > 0 && menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->IsSeparator())
        menu->Destroy(menu->FindItemByPosition(menu->GetMenuItemCount() - 1));
}
}  // namespace

void MainFrame::AdaptMenuBar()
{
    if (m_menuAdapted)
        return;
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;  // tried again at the next drawing view
    AddMachinesMenu(bar);
    AddSampleFilesMenu(bar);
    MenuBarControls controls(bar, m_menuCommands);
    BramlexMenuTrim::TrimCommandBars(controls, BramlexMenuTrim::WebCommandsWithoutAddress([](const wchar_t* setting) {
                                         return utGetProfileString(L"Settings", setting, L"");
                                     }));
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        TidySeparators(bar->GetMenu(i));
    FillRecentFilesMenu(bar->GetMenu(0));
    bar->Refresh();
    m_menuAdapted = true;
}

wxMenuItem* MainFrame::FindMenuItem(int command) const
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return nullptr;
    for (const auto& [item, id] : m_menuCommands)
        if (id == command)
            return bar->FindItem(item);
    return bar->FindItem(command);  // items made in code keep their command ids
}

/*
 * Implements a toolbox pane that stacks groups of command icons and at most one form in a task
 * panel. Two structures run side by side and must change together: m_panel holds the visible
 * groups, m_model records which groups and commands there are and whether a form may be removed.
 * AddGroup reads the command ids and picture strip of a toolbar, then fills the panel and after it
 * the model. ShowForm first removes the form shown before, and RemoveForm refuses while the
 * application is working. Changes to the panel end with Reposition, which lays the groups out
 * again.
 */
#include "app/BramlexAppToolbox.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <sstream>

#include "util/controls/BramlexAccelerators.h"
#include "app/BramlexApp.h"
#include "app/BramlexProductOptions.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/controls/utCommandIds.h"

namespace {
bool ReadPng(const std::string& bytes, wxImage& image)
{
    if (bytes.empty())
        return false;
    // The stream reads the string's bytes in place, so the string must live until LoadFile is
    // done. The PNG handler of wxWidgets must be registered by then, or loading fails.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return image.LoadFile(stream, wxBITMAP_TYPE_PNG);
}

// The command ids of a toolbar resource, in order; 0 is a separator. Lines starting with '#' are
// notes.
bool ReadToolbarIds(int toolbarId, std::vector<int>& ids)
{
    auto bundle = utLanguageBundle::Current();
    std::string text;
    if (!bundle || !bundle->ReadEntry(L"toolbars/" + std::to_wstring(toolbarId) + L".txt", text))
        return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        std::istringstream words(line);
        long id = 0;
        while (words >> id)
            ids.push_back(static_cast<int>(id));
        // Reading stops at the end of the line or at something that is not a number. Only the
        // first is accepted: "100 0 101" gives three ids, while "100 x" makes the whole read fail,
        // with the ids found so far still in the list.
        if (!words.eof())
            return false;
    }
    return true;
}

// A command's link caption: the short name after the prompt's line break, else the whole text.
wxString CommandCaption(int id, wxString* tooltip)
{
    const wxString text = utGetString(static_cast<unsigned>(id));
    // With the text "Saves the job\nSave" the caption is "Save" and the tooltip "Saves the job".
    // Without a line break both are the whole text.
    const int cut = text.Find('\n');
    if (tooltip)
        *tooltip = cut == wxNOT_FOUND ? text : text.Left(cut);
    return cut == wxNOT_FOUND ? text : text.Mid(cut + 1);
}
}  // namespace

// Returns an empty bitmap for an id of 0 or below, a picture that cannot be read and one without
// an alpha channel, so callers have to test IsOk.
wxBitmap LoadBitmap32(int bitmapId, BramlexPictureSource source)
{
    if (bitmapId <= 0)
        return {};
    std::string png;
    if (source == BramlexPictureSource::ProductOptions) {
        if (!BramlexProductOptions::Get().GetPicture(static_cast<unsigned>(bitmapId), png))
            return {};
    } else {
        auto bundle = utLanguageBundle::Current();
        if (!bundle || !bundle->ReadEntry(L"bitmaps/" + std::to_wstring(bitmapId) + L".png", png))
            return {};
    }
    wxImage image;
    if (!ReadPng(png, image) || !image.HasAlpha())
        return {};
    return wxBitmap(image);
}

BramlexAppToolbox::BramlexAppToolbox(wxWindow* parent, bool iconsOnly)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 120), wxCLIP_CHILDREN), m_iconsOnly(iconsOnly)
{
    m_panel = new BramlexTaskPanel(this);
    m_panel->SetToolbox(this);
    ApplyMargins();
    Bind(wxEVT_SIZE, &BramlexAppToolbox::OnSize, this);
}

BramlexAppToolbox::~BramlexAppToolbox()
{
    // The form goes with the toolbox whatever the working state.
    if (m_form) {
        // The form must not keep a pointer to a group that is about to be destroyed with the
        // panel.
        m_form->SetTaskPanelGroup(nullptr);
        m_form = nullptr;
        m_formGroup = nullptr;
    }
}

void BramlexAppToolbox::ApplyMargins()
{
    if (m_iconsOnly)
        m_panel->SetMargins(4, 10, 4, 10, 10);
    else
        m_panel->SetMargins(8, 8, 8, 8, 10);
}

void BramlexAppToolbox::OnSize(wxSizeEvent& event)
{
    // No sizer is involved: the panel is stretched to the client area by hand and its groups are
    // then laid out for the new size. Skip lets the default handling run as well.
    m_panel->SetSize(GetClientSize());
    m_panel->Reposition();
    event.Skip();
}

void BramlexAppToolbox::SetCommandHandler(std::function<void(int)> handler)
{
    m_panel->SetCommandHandler(std::move(handler));
}

wxWindow* BramlexAppToolbox::GetFormParent()
{
    return m_panel;
}

// Returns the form's new group, or null if the form is not shown. On null the caller still has to
// dispose of the form, as ShowFormWindow does.
BramlexTaskPanelGroup* BramlexAppToolbox::ShowForm(utTaskPanelDlg* form, int templateId, int captionId, int pictureId)
{
    if (!form)
        return nullptr;
    std::wstring caption;
    if (captionId != 0)
        utLoadString(static_cast<unsigned>(captionId), caption);
    // Only one form at a time: if the old one may not go, it stays and the new one is turned down.
    if (m_form && !RemoveForm())
        return nullptr;

    const wxString captionText(caption);
    BramlexTaskPanelGroup* group = m_panel->AddGroup(templateId, &captionText);
    group->SetFormGroup(true);
    // A form that already has a window handle is used as it is. If creation fails, the empty group
    // is taken out again, but the form shown before is already gone.
    if (!form->GetHandle() && !form->CreateFromTemplate(group, templateId)) {
        m_panel->RemoveGroup(group);
        m_panel->Reposition();
        return nullptr;
    }
    m_form = form;
    m_formGroup = group;
    group->SetPicture(pictureId);

    wxSize size = form->GetSize();
    // A width or height under 20 is taken as a form not yet sized, so a 0 by 0 form gets its best
    // size. The final height becomes the height of its item in the group.
    if (size.x < 20 || size.y < 20)
        size = form->GetBestSize();
    form->SetSize(size);
    group->AddControlItem(form, size.y);
    form->Show();
    form->SetTaskPanelGroup(group);
    // The program's keys work from inside every form too (undo, the views, the panes); a form
    // shown again has them already.
    const std::vector<utAccelerator>& keys = form->GetAccelerators();
    // The TileHorizontally key serves as the mark of the whole standard set: if the form has it,
    // the set is not added a second time.
    if (std::none_of(keys.begin(), keys.end(),
                     [](const utAccelerator& key) { return key.commandId == cmd::TileHorizontally; }))
        AddStandardAccelerators(*form);
    m_model.SetForm(form->IsFullHeight(), size.x);

    group->SetExpanded(true);
    group->SetExpandable(true);
    group->SetSpecial(false);
    m_panel->Reposition();
    if (m_rowHost && form->IsFullHeight())
        m_rowHost->HideUpperRow();
    // Told last, when the form is laid out and the upper row has been dealt with.
    if (m_formShown)
        m_formShown();
    return group;
}

// Returns true when there is no form or it has been removed. After a refusal the user has seen a
// message and the form is still in place, so callers that need the space must check the result.
bool BramlexAppToolbox::RemoveForm()
{
    if (!m_form)
        return true;
    if (m_model.RemoveForm(IsAppWorking()) == BramlexToolboxModel::Removal::Refused) {
        utMessageBox(BramlexToolboxModel::RemoveWhileWorkingText, MB_OK);
        return false;
    }
    utTaskPanelDlg* form = m_form;
    BramlexTaskPanelGroup* group = m_formGroup;
    // Cleared before the windows are touched, so a call that comes back here during the removal
    // finds no form and returns at once.
    m_form = nullptr;
    m_formGroup = nullptr;
    if (!m_panel->HasGroup(group))
        return false;

    const bool fullHeight = form->IsFullHeight();
    group->RemoveControlItem();
    form->SetTaskPanelGroup(nullptr);
    // The form may be closing itself from one of its own handlers: it goes once the current
    // event is done, away from the group, which goes now.
    form->Hide();
    form->Reparent(this);
    wxTheApp->ScheduleForDestruction(form);
    m_panel->RemoveGroup(group);
    m_panel->Reposition();
    if (m_rowHost && fullHeight)
        m_rowHost->ShowUpperRow();
    return true;
}

// Empties the whole toolbox, icon groups included, not just the form. The groups are looked up by
// the model's keys, so the model may be cleared only after the loop.
void BramlexAppToolbox::CloseForm()
{
    if (m_form)
        RemoveForm();
    // A form that could not be removed keeps its group.
    for (const BramlexToolboxModel::Group& entry : m_model.GetGroups())
        if (BramlexTaskPanelGroup* group = FindPanelGroup(entry.key))
            m_panel->RemoveGroup(group);
    m_model.Clear();
    if (!m_form)
        m_panel->RemoveAllGroups();
    m_panel->Reposition();
}

BramlexTaskPanelGroup* BramlexAppToolbox::FindPanelGroup(int key) const
{
    for (BramlexTaskPanelGroup* group : m_panel->GetGroups())
        if (group->GetGroupId() == key && group != m_formGroup)
            return group;
    return nullptr;
}

bool BramlexAppToolbox::ReadToolbar(int toolbarId, std::vector<int>& ids)
{
    ids.clear();
    return ReadToolbarIds(toolbarId, ids);
}

// Pairs commands with square pictures cut from one strip. A bitmapId of 0 asks for no pictures and
// succeeds with both lists empty; -1 means that the strip has the toolbar's own id.
bool BramlexAppToolbox::LoadToolbarIcons(int toolbarId, int bitmapId, std::vector<int>& withIcons,
                                         std::vector<wxBitmap>& icons)
{
    withIcons.clear();
    icons.clear();
    if (bitmapId == 0)
        return true;
    std::vector<int> ids;
    if (!ReadToolbarIds(toolbarId, ids))
        return false;
    wxImage strip;
    if (!utLoadPicture(static_cast<unsigned>(bitmapId == -1 ? toolbarId : bitmapId), strip) || strip.GetHeight() <= 0)
        return false;
    // The height gives the side of a picture: a strip of 96 by 24 holds 96 / 24 = 4 pictures.
    const int side = strip.GetHeight();
    const int count = strip.GetWidth() / side;
    int index = 0;
    for (int id : ids) {
        // Separators have no picture in the strip, so index moves on only for real commands: ids
        // 100, 0, 101 use pictures 0 and 1. Commands beyond the last picture are left out.
        if (id == 0)
            continue;
        if (index >= count)
            break;
        withIcons.push_back(id);
        icons.emplace_back(strip.GetSubImage(wxRect(index * side, 0, side, side)));
        ++index;
    }
    return true;
}

bool BramlexAppToolbox::AddGroup(int toolbarId, int key, std::initializer_list<int> commands, wxSize iconSize,
                                 int bitmapId)
{
    // The list always reaches the other overload as a pointer, so even an empty list is not the
    // same as passing null.
    const std::vector<int> list(commands);
    return AddGroup(toolbarId, key, &list, iconSize, false, bitmapId);
}

bool BramlexAppToolbox::AddGroup(int toolbarId, int key, const std::vector<int>* commands, wxSize iconSize,
                                 bool special, int bitmapId)
{
    std::vector<int> withIcons;
    std::vector<wxBitmap> icons;
    const bool isNew = m_model.FindGroup(key) == nullptr;
    // Loaded before any group is made, so a missing toolbar or strip leaves panel and model
    // unchanged.
    if (!LoadToolbarIcons(toolbarId, bitmapId, withIcons, icons))
        return false;
    BramlexTaskPanelGroup* group = isNew ? nullptr : FindPanelGroup(key);
    // An existing key gets the new links added to its group. The special and icons-only settings
    // are made just once, when the group is created.
    if (isNew) {
        group = m_panel->AddGroup(key);
        if (!group)
            return false;
        group->SetSpecial(special);
        group->SetIconsOnly(m_iconsOnly);
    }
    if (!group)
        return false;
    group->SetIconSize(iconSize);

    const std::vector<int> ids = BramlexToolboxModel::IdsToShow(withIcons, commands);
    for (size_t i = 0; i < withIcons.size(); ++i) {
        wxBitmap icon = icons[i];
        // Pictures of another size are scaled to the one asked for, such as 32 by 32 down to 24 by
        // 24; matching ones are kept to avoid a needless loss of sharpness.
        if (icon.GetWidth() != iconSize.x || icon.GetHeight() != iconSize.y)
            icon = wxBitmap(icon.ConvertToImage().Scale(iconSize.x, iconSize.y, wxIMAGE_QUALITY_HIGH));
        m_panel->AddPicture(withIcons[i], icon);
    }
    for (int id : ids) {
        wxString tooltip;
        const wxString caption = BramlexToolboxModel::IsGap(id) ? wxString() : CommandCaption(id, &tooltip);
        // The command id is also the picture id, matching the AddPicture calls above. A gap gets
        // an empty caption and picture 0.
        group->AddLinkItem(id, caption, tooltip, BramlexToolboxModel::IsGap(id) ? 0 : id);
    }
    m_model.AddToGroup(key, toolbarId, ids);
    m_panel->Reposition();
    return true;
}

void BramlexAppToolbox::ShowAllGroups()
{
    // Undoes both CollapseAllGroups and HideGroup, in the model as well as in the panel.
    m_model.ShowAllGroups();
    for (BramlexTaskPanelGroup* group : m_panel->GetGroups()) {
        group->SetExpanded(true);
        group->SetExpandable(true);
        group->Show();
    }
    m_panel->Reposition();
}

void BramlexAppToolbox::CollapseAllGroups()
{
    m_model.CollapseAllGroups();
    for (BramlexTaskPanelGroup* group : m_panel->GetGroups())
        if (group != m_formGroup) {
            group->SetExpanded(false);
            group->SetExpandable(false);
        }
    m_panel->Reposition();
}

bool BramlexAppToolbox::HideGroup(int key)
{
    BramlexTaskPanelGroup* group = FindPanelGroup(key);
    // The panel is asked first, so the model is not changed for a key without a visible group. The
    // group is collapsed and locked, not removed, and ShowAllGroups can open it again.
    if (!group || !m_model.HideGroup(key))
        return false;
    group->SetExpanded(false);
    group->SetExpandable(false);
    m_panel->Reposition();
    return true;
}

// Unlike AddPicture32 this does not insist on an alpha channel. Both return false without touching
// the panel when the picture cannot be loaded.
bool BramlexAppToolbox::AddPicture(int bitmapId, int pictureId)
{
    wxImage image;
    if (!utLoadPicture(static_cast<unsigned>(bitmapId), image))
        return false;
    m_panel->AddPicture(pictureId, wxBitmap(image));
    return true;
}

bool BramlexAppToolbox::AddPicture32(int bitmapId, BramlexPictureSource source, int pictureId)
{
    wxBitmap bitmap = LoadBitmap32(bitmapId, source);
    if (!bitmap.IsOk())
        return false;
    m_panel->AddPicture(pictureId, bitmap);
    return true;
}

void BramlexAppToolbox::SetPanelTheme(std::unique_ptr<BramlexTaskPanelPaintManager> theme)
{
    // The panel takes over the theme, and the layout is redone after the change.
    m_panel->SetTheme(std::move(theme));
    m_panel->Reposition();
}

/*
 * Builds the wx widgets of the save form and keeps them matched to the saver's state. User actions
 * travel from wx events into the saver's handlers, and the state travels back through
 * ControlsChanged, which copies control records, list entries and selection onto the widgets. The
 * control ids are the shared key between a widget and its record, so both sides must use the same
 * ones.
 */
#include "post/mcToolpathSaverPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "util/controls/utTaskPanelButton.h"

mcToolpathSaverPanel::mcToolpathSaverPanel(wxWindow* parent, mcToolpathSaver& saver) : m_saver(saver)
{
    // The window has to exist before the children below can be given it as their parent.
    Create(parent);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* caption = new wxStaticText(this, mcToolpathSaver::IdPostCaption, "Post Processor");
    caption->SetFont(caption->GetFont().Bold());
    column->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_posts = new wxChoice(this, mcToolpathSaver::IdPostList);
    column->Add(m_posts, 0, wxEXPAND | wxALL, 8);
    m_tiling = new wxCheckBox(this, mcToolpathSaver::IdTiling, "Save one file per tile");
    column->Add(m_tiling, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_device = new wxCheckBox(this, mcToolpathSaver::IdOutputToDevice, "Output direct to machine");
    column->Add(m_device, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, mcToolpathSaver::IdDeviceLabel, "Device:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_deviceName = new wxStaticText(this, mcToolpathSaver::IdDeviceName, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_END);
    row->Add(m_deviceName, 1, wxALIGN_CENTER_VERTICAL);
    m_choose = new wxButton(this, mcToolpathSaver::IdChooseDevice, "...", wxDefaultPosition, wxSize(32, -1));
    row->Add(m_choose, 0, wxLEFT, 6);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_save = new utTaskPanelButton(this, mcToolpathSaver::IdSave, "Save Toolpath(s)");
    column->Add(m_save, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    // The handlers keep this and use the saver by reference, so the saver must outlive the panel.
    m_posts->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { m_saver.OnPostSelected(e.GetSelection()); });
    m_device->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_saver.OnOutputToDeviceClicked(e.IsChecked()); });
    m_tiling->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_saver.OnTilingClicked(); });
    m_choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_saver.OnChooseDevice(); });
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_saver.OnSaveToolpath(); });

    utTaskPanelDlg::OnInitDialog();
    // The view is set only once every widget exists, because ControlsChanged touches them all. The
    // last call shows the state even if the saver's start announced no change.
    m_saver.SetView(this);
    m_saver.OnInitDialog();
    ControlsChanged();
}

mcToolpathSaverPanel::~mcToolpathSaverPanel()
{
    // The saver may live on after its window; without this it would notify a destroyed panel.
    m_saver.SetView(nullptr);
}

void mcToolpathSaverPanel::Apply(wxWindow* window, int id)
{
    const mcSaverControl& state = m_saver.Control(id);
    window->Show(state.shown);
    window->Enable(state.enabled);
}

void mcToolpathSaverPanel::ControlsChanged()
{
    wxArrayString entries;
    for (const std::wstring& name : m_saver.GetListEntries())
        entries.Add(name);
    // Refilling drops the selection, so it is done only on a difference and before the selection
    // is set.
    if (m_posts->GetStrings() != entries)
        m_posts->Set(entries);
    // The saver's -1 becomes wxNOT_FOUND, which clears the choice. Neither this nor SetValue below
    // sends an event, so a refresh does not run the handlers again.
    m_posts->SetSelection(m_saver.GetListSelection() < 0 ? wxNOT_FOUND : m_saver.GetListSelection());
    Apply(m_posts, mcToolpathSaver::IdPostList);
    Apply(m_device, mcToolpathSaver::IdOutputToDevice);
    m_device->SetValue(m_saver.Control(mcToolpathSaver::IdOutputToDevice).checked);
    Apply(m_tiling, mcToolpathSaver::IdTiling);
    m_tiling->SetValue(m_saver.Control(mcToolpathSaver::IdTiling).checked);
    // The label has no member of its own and is looked up by its id.
    Apply(FindWindow(mcToolpathSaver::IdDeviceLabel), mcToolpathSaver::IdDeviceLabel);
    Apply(m_deviceName, mcToolpathSaver::IdDeviceName);
    m_deviceName->SetLabel(m_saver.Control(mcToolpathSaver::IdDeviceName).text);
    Apply(m_choose, mcToolpathSaver::IdChooseDevice);
    Apply(m_save, mcToolpathSaver::IdSave);
    const std::wstring& save = m_saver.Control(mcToolpathSaver::IdSave).text;
    // An empty text keeps the label the button already has.
    if (!save.empty())
        m_save->SetLabel(save);
    Layout();
}

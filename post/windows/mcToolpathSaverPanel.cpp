/*
 * Builds the saver form's controls in code under the saver's ids and links them to the saver in
 * both directions. User events go straight to the saver, and ControlsChanged copies its state
 * back. The panel is the saver's view from its constructor to its destructor, so the saver must
 * outlive it.
 */
#include "post/windows/mcToolpathSaverPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "post/windows/mcSaverControls.h"
#include "util/controls/utTaskPanelButton.h"

mcToolpathSaverPanel::mcToolpathSaverPanel(wxWindow* parent, mcToolpathSaver& saver) : m_saver(saver)
{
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

    // Binding finds the controls by id, so it has to follow their creation; one added later would
    // stay unbound.
    mcBindSaverControls(this, m_saver);

    utTaskPanelDlg::OnInitDialog();
    // The view is set first, so the saver already has one while it starts up. The ControlsChanged
    // call below then shows the resulting state in any case.
    m_saver.SetView(this);
    m_saver.OnInitDialog();
    ControlsChanged();
}

mcToolpathSaverPanel::~mcToolpathSaverPanel()
{
    m_saver.SetView(nullptr);
}

void mcToolpathSaverPanel::ControlsChanged()
{
    mcShowSaverControls(this, m_saver);
    // Hidden or shown controls and a new device name change the space needed, so the sizers run
    // again.
    Layout();
}

// The window of a toolpath saver form: the post list, the output device and the tiling switch,
// shown from the saver's state and passing the user's actions to it. The saver decides
// everything; this panel only lays the controls out.
#pragma once
#include "post/mcToolpathSaver.h"
#include "util/controls/utTaskPanelDlg.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;

class mcToolpathSaverPanel : public utTaskPanelDlg, public mcToolpathSaverView {
public:
    // Builds the controls and starts the saver's dialog (OnInitDialog).
    mcToolpathSaverPanel(wxWindow* parent, mcToolpathSaver& saver);
    ~mcToolpathSaverPanel() override;

    void ControlsChanged() override;
    bool UpdateControls() override { return m_saver.UpdateControls(); }

private:
    mcToolpathSaver& m_saver;
    wxChoice* m_posts;
    wxStaticText* m_deviceName;
    wxCheckBox* m_device;
    wxCheckBox* m_tiling;
    wxButton* m_save;
    wxButton* m_choose;
};

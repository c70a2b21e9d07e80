// The push button of task-panel forms; its flag asks the form to paint it on the button
// background colour the toolbox sets.
#pragma once
#include <wx/button.h>

class utTaskPanelButton : public wxButton {
public:
    utTaskPanelButton(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize)
        : wxButton(parent, id, label, pos, size)
    {
    }
    bool PaintsOnButtonBackground() const { return m_onButtonBackground; }
    void SetPaintsOnButtonBackground(bool on) { m_onButtonBackground = on; }

private:
    bool m_onButtonBackground = true;
};

// An edit field that gets every key, Enter, Tab and Escape included, instead of leaving them to
// the dialog around it.
#pragma once
#include <wx/textctrl.h>

class uiAllKeysDialogEdit : public wxTextCtrl {
public:
    uiAllKeysDialogEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

private:
    void OnCharHook(wxKeyEvent& event);
};

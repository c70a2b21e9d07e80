#include "util/controls/uiAllKeysDialogEdit.h"

uiAllKeysDialogEdit::uiAllKeysDialogEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                         const wxSize& size)
    : wxTextCtrl(parent, id, value, pos, size, wxWANTS_CHARS | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB)
{
    Bind(wxEVT_CHAR_HOOK, &uiAllKeysDialogEdit::OnCharHook, this);
}

void uiAllKeysDialogEdit::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
    case WXK_ESCAPE:
    {
        // Ours: the dialog does not get to close or move on; the field's owner gets the key as
        // a key-down and a character of this field.
        wxKeyEvent down(event);
        down.SetEventType(wxEVT_KEY_DOWN);
        down.SetEventObject(this);
        ProcessWindowEvent(down);
        wxKeyEvent character(event);
        character.SetEventType(wxEVT_CHAR);
        character.SetEventObject(this);
        ProcessWindowEvent(character);
        break;
    }
    default:
        event.Skip();
    }
}

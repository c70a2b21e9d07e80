// The body the layer windows share: a form made from a layout of the language bundle that fills
// its dialog, with the system's button-face colour, and the colour conversions of their pickers.
#pragma once
#include <wx/colour.h>

#include <cstdint>
#include <functional>

class utTaskPanelDlg;
class wxDialog;

// Null when the bundle has no such layout. Escape in the body calls cancel (the body keeps the key
// from its dialog).
utTaskPanelDlg* uiMakeLayerDialogBody(wxDialog* dialog, int templateId, std::function<void()> cancel);
// A Windows colour value (red in the low byte) and back.
wxColour uiColourFromValue(uint32_t value);
uint32_t uiValueFromColour(const wxColour& colour);

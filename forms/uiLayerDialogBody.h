// The body the layer windows share: a form made from a layout of the language bundle that fills
// its dialog, with the system's button-face colour, and the colour conversions of their pickers.
#pragma once
#include <wx/colour.h>

#include <cstdint>
#include <functional>
#include <memory>

class utTaskPanelDlg;
class wxDialog;
class wxImageList;

// Null when the bundle has no such layout. Escape in the body calls cancel (the body keeps the key
// from its dialog).
utTaskPanelDlg* uiMakeLayerDialogBody(wxDialog* dialog, int templateId, std::function<void()> cancel);
// The pictures of layer rows, 16 x 16: images 0 to 4 (visible, hidden, locked and visible, locked
// and hidden after the unused first one), as the layer lists show them.
std::unique_ptr<wxImageList> uiMakeLayerRowImages();
// A Windows colour value (red in the low byte) and back.
wxColour uiColourFromValue(uint32_t value);
uint32_t uiValueFromColour(const wxColour& colour);

// Lets form layouts place group boxes: <object class="utXPGroupBox"> with label, groupstyle
// (0 frame, 1 window, 2 window with a square header) and alignment (0 left, 1 centre, 2 right).
#pragma once
#include <wx/xrc/xmlres.h>

class utXPGroupBoxXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;
};

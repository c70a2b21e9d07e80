// The picture icons of the language bundle on bitmap buttons.
#pragma once

class wxWindow;

// Puts the bundle's picture icon on the bitmap button id of owner.
void uiSetButtonIcon(wxWindow* owner, int id, int icon);

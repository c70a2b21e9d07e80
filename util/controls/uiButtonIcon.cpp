/*
 * Loads a picture by number and sets it as a bitmap button's label, leaving the button as it was
 * if either is missing.
 */
#include "util/controls/uiButtonIcon.h"

#include <wx/bmpbuttn.h>
#include <wx/image.h>

#include "util/controls/utLanguageBundle.h"

void uiSetButtonIcon(wxWindow* owner, int id, int icon)
{
    auto* button = dynamic_cast<wxBitmapButton*>(owner->FindWindow(id));
    wxImage image;
    if (!button || !utLoadPicture(static_cast<unsigned>(icon), image) || !image.IsOk())
        return;
    button->SetBitmapLabel(wxBitmap(image));
}

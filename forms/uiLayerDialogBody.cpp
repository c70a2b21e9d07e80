/*
 * Builds the common body of the layer dialogs from a layout, and supplies their row pictures and
 * colour conversions.
 */
#include "forms/uiLayerDialogBody.h"

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "util/controls/utLanguageBundle.h"
#include "util/controls/utTaskPanelDlg.h"

namespace {
class LayerDialogBody : public utTaskPanelDlg {
public:
    explicit LayerDialogBody(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    void OnCancel() override
    {
        if (m_cancel)
            m_cancel();
    }

private:
    std::function<void()> m_cancel;
};
}  // namespace

utTaskPanelDlg* uiMakeLayerDialogBody(wxDialog* dialog, int templateId, std::function<void()> cancel)
{
    // The body becomes a child window of the dialog. If the layout cannot be made, it is destroyed
    // here and the dialog is left without a sizer.
    auto* body = new LayerDialogBody(std::move(cancel));
    if (!body->CreateFromTemplate(dialog, templateId)) {
        body->Destroy();
        return nullptr;
    }
    body->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND);
    dialog->SetSizer(sizer);
    // The dialog takes its first size from the layout; after that the sizer stretches the body
    // along with the dialog.
    dialog->SetClientSize(body->GetSize());
    return body;
}

std::unique_ptr<wxImageList> uiMakeLayerRowImages()
{
    auto images = std::make_unique<wxImageList>(16, 16, true);
    for (int icon : {414, 414, 415, 418, 419}) {
        wxImage picture;
        // A picture that fails to load is replaced by a cleared one instead of being skipped,
        // because rows refer to pictures by position and the later ones would shift.
        if (!utLoadPicture(static_cast<unsigned>(icon), picture) || !picture.IsOk())
            picture = wxImage(16, 16, true);
        if (picture.GetWidth() != 16 || picture.GetHeight() != 16)
            picture.Rescale(16, 16);
        images->Add(wxBitmap(picture));
    }
    return images;
}

wxColour uiColourFromValue(uint32_t value)
{
    // For example 0x00FF8040 gives red 64, green 128 and blue 255; the top byte is ignored.
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

uint32_t uiValueFromColour(const wxColour& colour)
{
    // Alpha is dropped and the top byte stays 0, so red 64, green 128, blue 255 gives 0x00FF8040
    // again.
    return static_cast<uint32_t>(colour.Red()) | (static_cast<uint32_t>(colour.Green()) << 8) |
           (static_cast<uint32_t>(colour.Blue()) << 16);
}

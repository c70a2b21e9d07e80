#include "document/bcdWxClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {
wxDataFormat DrawingObjectsFormat()
{
    return wxDataFormat(wxString::FromAscii(bcdClipboard::formatName));
}
}  // namespace

bool bcdWxClipboard::IsFormatAvailable()
{
    if (!wxTheClipboard)
        return false;
    // The question needs the clipboard open on some desktops; one already open is left open.
    if (wxTheClipboard->IsOpened())
        return wxTheClipboard->IsSupported(DrawingObjectsFormat());
    if (!wxTheClipboard->Open())
        return false;
    const bool supported = wxTheClipboard->IsSupported(DrawingObjectsFormat());
    wxTheClipboard->Close();
    return supported;
}

bool bcdWxClipboard::Open()
{
    return wxTheClipboard && !wxTheClipboard->IsOpened() && wxTheClipboard->Open();
}

void bcdWxClipboard::Close()
{
    if (wxTheClipboard && wxTheClipboard->IsOpened())
        wxTheClipboard->Close();
}

bool bcdWxClipboard::SetData(const std::vector<uint8_t>& bytes)
{
    if (!wxTheClipboard || !wxTheClipboard->IsOpened())
        return false;
    wxTheClipboard->Clear();
    auto* object = new wxCustomDataObject(DrawingObjectsFormat());
    object->SetData(bytes.size(), bytes.data());
    // The clipboard takes the object whatever it answers.
    return wxTheClipboard->SetData(object);
}

bool bcdWxClipboard::GetData(std::vector<uint8_t>& bytes)
{
    if (!wxTheClipboard || !wxTheClipboard->IsOpened() || !wxTheClipboard->IsSupported(DrawingObjectsFormat()))
        return false;
    wxCustomDataObject object(DrawingObjectsFormat());
    if (!wxTheClipboard->GetData(object))
        return false;
    const auto* data = static_cast<const uint8_t*>(object.GetData());
    bytes.assign(data, data + object.GetSize());
    return true;
}

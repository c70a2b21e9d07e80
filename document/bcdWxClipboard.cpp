#include "document/bcdWxClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {
wxDataFormat DrawingObjectsFormat()
{
    return wxDataFormat(wxString::FromAscii(bcdClipboard::formatName));
}
}  // namespace

bcdWxClipboard::bcdWxClipboard()
{
    Bind(wxEVT_CLIPBOARD_CHANGED, &bcdWxClipboard::OnAnswer, this);
}

void bcdWxClipboard::Refresh()
{
    // A question still unanswered is not asked twice; its answer comes.
    if (wxTheClipboard)
        wxTheClipboard->IsSupportedAsync(this);
}

void bcdWxClipboard::OnAnswer(wxClipboardEvent& event)
{
    m_available = event.SupportsFormat(DrawingObjectsFormat());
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
    m_available = wxTheClipboard->SetData(object);
    return m_available;
}

namespace {
// Our own copy, while the clipboard still holds it: the toolkit drops it the moment another
// program or window takes the clipboard. Null otherwise.
const wxCustomDataObject* OwnCopy()
{
#ifdef __WXGTK__
    auto* ours = dynamic_cast<const wxCustomDataObject*>(
        wxTheClipboard->GTKGetDataObject(wxTheClipboard->GTKGetClipboardAtom()));
    if (ours && ours->GetFormat() == DrawingObjectsFormat())
        return ours;
#endif
    return nullptr;
}
}  // namespace

size_t bcdWxClipboard::KnownDataSize()
{
    const wxCustomDataObject* ours = wxTheClipboard ? OwnCopy() : nullptr;
    return ours ? ours->GetSize() : 0;
}

bool bcdWxClipboard::GetData(std::vector<uint8_t>& bytes)
{
    if (!wxTheClipboard || !wxTheClipboard->IsOpened())
        return false;
    // Our own copy is read here: through the desktop a large block passes in small pieces, a
    // second for 100,000 objects before a paste could begin.
    if (const wxCustomDataObject* ours = OwnCopy()) {
        const auto* data = static_cast<const uint8_t*>(ours->GetData());
        bytes.assign(data, data + ours->GetSize());
        m_available = true;
        return true;
    }
    m_available = wxTheClipboard->IsSupported(DrawingObjectsFormat());
    if (!m_available)
        return false;
    wxCustomDataObject object(DrawingObjectsFormat());
    if (!wxTheClipboard->GetData(object))
        return false;
    const auto* data = static_cast<const uint8_t*>(object.GetData());
    bytes.assign(data, data + object.GetSize());
    return true;
}

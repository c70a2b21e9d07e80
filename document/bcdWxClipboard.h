// The desktop's clipboard behind the document's clipboard interface: our format is a
// wxCustomDataObject of the format's fixed name.
//
// Whether the clipboard holds our format is asked often (every update of the Paste command), and
// asking the desktop means waiting for its answer in a nested event loop. So the answer is kept:
// it is true after our own copy, follows every paste, and is learnt again without waiting
// (Refresh) when the program comes back to the front, the moment another program may have changed
// the clipboard.
#pragma once
#include <wx/event.h>

#include "document/bcdClipboard.h"

class wxClipboardEvent;

class bcdWxClipboard : public bcdClipboard, public wxEvtHandler {
public:
    bcdWxClipboard();
    bool IsFormatAvailable() override { return m_available; }
    bool Open() override;
    void Close() override;
    bool SetData(const std::vector<uint8_t>& bytes) override;
    bool GetData(std::vector<uint8_t>& bytes) override;
    size_t KnownDataSize() override;
    // Asks the desktop what the clipboard holds; the answer arrives later as an event.
    void Refresh();

private:
    void OnAnswer(wxClipboardEvent& event);
    bool m_available = false;
};

// The desktop's clipboard behind the document's clipboard interface: our format is a
// wxCustomDataObject of the format's fixed name.
#pragma once
#include "document/bcdClipboard.h"

class bcdWxClipboard : public bcdClipboard {
public:
    bool IsFormatAvailable() override;
    bool Open() override;
    void Close() override;
    bool SetData(const std::vector<uint8_t>& bytes) override;
    bool GetData(std::vector<uint8_t>& bytes) override;
};

// Fixtures of the text tests: a font whose glyphs are boxes of known size, and archive round trips.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "text/txtFont.h"

// Letters are boxes 0.6 wide and 1.0 high (times the size) whose ink starts 0.2 after the pen;
// they advance 1.0. A space is empty and advances 0.5. "AV" kerns by -0.25. No glyph above 0x7F.
class txtTestFont : public txtFont {
public:
    explicit txtTestFont(double size = 1.0, const std::wstring& name = L"Boxes");
    txtChar* GetChar(int32_t code, txtChar* previous) override;
    std::wstring GetDescription() override { return GetCommonDescription() + L"1,0,"; }
};

// The bytes an archive writes with the writer, and a reader over given bytes.
std::vector<uint8_t> txtArchiveBytes(const std::function<void(CArchive&)>& write);
void txtReadBytes(const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& read);

// Little-endian pieces for hand-made records.
void txtPut32(std::vector<uint8_t>& b, uint32_t v);
void txtPutDouble(std::vector<uint8_t>& b, double v);

// The program's own single-line fonts: ".vfont" compound files holding the common font header and
// up to 256 stroke glyphs in font units. Codes above 255 and codes without a glyph become spaces.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "text/txtBramlexChar.h"
#include "text/txtFont.h"

class txtBramlexFont : public txtFont {
public:
    // An empty path makes an invalid font; otherwise the file is loaded (the size is not kept:
    // the font takes its size from the file).
    txtBramlexFont(const std::wstring& path, double size, bool loadGlyphs);
    // An empty font to be filled and saved by a font writer.
    txtBramlexFont();
    ~txtBramlexFont() override;

    bool Load(const std::wstring& path, bool header, bool glyphs);
    // Writes the header and the glyph table in the layout Load reads.
    bool Save(const std::wstring& path);

    txtChar* GetChar(int32_t code, txtChar* previous) override;
    std::wstring GetDescription() override;

    const std::wstring& GetPath() const { return m_path; }
    int32_t GetHeaderInteger() const { return m_header; }
    const txtBramlexChar* GetGlyph(int code) const;

    // For font writers: the header fields and the glyphs (the font takes the glyph).
    void SetHeader(const std::wstring& name, double size, double referenceHeight, double ascent, double descent);
    void SetGlyph(int code, txtBramlexChar* glyph);
    void SetKerningPairs(txtKerningPairs* pairs) { m_kerning.reset(pairs); }
    void SetFlags(int32_t flag, int32_t weight, bool vertical);

    // The part after the common header, and the glyph table, in their archive layouts.
    void SerializeVersionInfo(CArchive& ar);
    void SerializeGlyphData(CArchive& ar);

private:
    std::wstring m_path;
    std::wstring m_description;
    int32_t m_header = 0;
    std::array<std::unique_ptr<txtBramlexChar>, 256> m_glyphs;
};

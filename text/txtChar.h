// One placed character of a text block: its code, the description of the font that made it, its
// metrics along the baseline and its own copy of the glyph outline. A character never needs its
// font again once made.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/vdContourGroup.h"
#include "platform/CObject.h"

class txtChar : public CObject {
    DECLARE_SERIAL(txtChar)
public:
    txtChar();
    // Takes the glyph (which may be null) and centres its ink on x = 0.
    txtChar(int32_t code, const std::wstring& description, vdContourGroup* glyph, double advance);
    ~txtChar() override;
    txtChar(const txtChar&) = delete;
    txtChar& operator=(const txtChar&) = delete;

    // Version 3: code, description, advance, glyph, centre offset, kerning, x, y and kerning scales,
    // ink width and a trailing 1.0. Versions 1 and 2 are read too.
    void Serialize(CArchive& ar) override;

    int32_t GetCode() const { return m_code; }
    bool IsSpace() const { return m_code == 32; }
    const std::wstring& GetDescription() const { return m_description; }
    double GetCentreOffset() const { return m_centreOffset; }
    double GetInkWidth() const { return m_inkWidth; }
    double GetAdvance() const { return m_advance; }
    double GetKerning() const { return m_kerning; }
    void SetKerning(double kerning) { m_kerning = kerning; }
    double GetTotalAdvance() const { return m_advance + m_kerning; }
    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    double GetKerningScale() const { return m_kerningScale; }
    vdContourGroup* GetGlyph() const { return m_glyph.get(); }

    // Measures the glyph's ink and moves it so the ink is centred on x = 0.
    void CentreGlyph();
    // a, b: x and y factors; c: kerning; d: spaces; e: an extra factor on the advance of non-spaces.
    void Scale(double a, double b, double c, double d, double e);

private:
    int32_t m_code = 0;
    std::wstring m_description;
    double m_centreOffset = 0.0;
    double m_inkWidth = 0.0;
    double m_advance = 0.0;
    std::unique_ptr<vdContourGroup> m_glyph;
    double m_kerning = 0.0;
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    double m_kerningScale = 1.0;
};

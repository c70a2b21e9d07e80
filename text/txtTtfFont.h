// An installed TrueType face as a text font: fontconfig finds the face by family, weight and
// slant, FreeType gives its outlines in font units (unscaled, unhinted) and its metrics, and the
// pair kerning comes from the face's 'kern' table or, for a face without one, from its positioning
// rules through HarfBuzz.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "text/txtFont.h"

class vdContourGroup;

// The members of the font record a font is asked for by, with the numbers the description carries.
struct txtLogFont {
    int32_t height = 16;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;        // the default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 4;        // antialiased
    uint8_t pitchAndFamily = 0;
    std::wstring faceName;

    // The record the text commands ask for: height 16, weight 700 when bold, the italic flag.
    static txtLogFont Make(const std::wstring& face, bool bold, bool italic);
};

class txtTtfFont : public txtFont {
public:
    // The size is not kept: glyphs come out with a reference height of one drawing unit.
    txtTtfFont(const txtLogFont& font, double size);
    ~txtTtfFont() override;

    txtChar* GetChar(int32_t code, txtChar* previous) override;
    std::wstring GetDescription() override;

    const txtLogFont& GetLogFont() const { return m_logFont; }
    // The file fontconfig chose, empty when none.
    const std::string& GetFilePath() const { return m_path; }
    // The family name the chosen face gives itself ("DejaVu Sans"), empty when none was read.
    std::wstring GetFaceFamily() const;
    // The outline of a glyph in font units, or null when the code has no glyph (or only cubic
    // outlines, which this font does not read).
    vdContourGroup* LoadOutline(int32_t code, double* advance);

private:
    struct Face;

    bool Prepare();
    void ReadKerning();

    txtLogFont m_logFont;
    std::string m_path;
    std::unique_ptr<Face> m_face;
    std::wstring m_description;
};

// Converts one FreeType outline (points and tags in font units) into closed contours; false for an
// outline with cubic segments. Exposed for the conversion tests.
struct FT_Outline_;
bool txtConvertOutline(const FT_Outline_& outline, vdContourGroup& group);

// Text of a DXF drawing (TEXT, MTEXT, block attributes) as the closed outlines of its glyphs: the
// text style's TrueType face through fontconfig, DejaVu Sans when the drawing names a face this
// machine does not have (or a compiled shape font), laid out as the drawing program places it.
#pragma once

#include "geometry/gePoint2.h"

#include <map>
#include <memory>
#include <string>
#include <cstdint>
#include <tuple>
#include <vector>

class txtTtfFont;

// A row of the drawing's STYLE table.
struct dxfTextStyle {
    std::wstring family;    // the TrueType family the style names, empty when it names only a file
    std::string fontFile;   // "arial.ttf", "txt.shx"
    double widthFactor = 1.0;
    double oblique = 0.0;   // degrees
    bool bold = false;
    bool italic = false;
};

// Where and how a piece of text is drawn, in the entity's own plane. Heights are cap heights.
struct dxfTextPlacement {
    std::vector<std::wstring> lines;
    double height = 1.0;
    double widthFactor = 1.0;
    double oblique = 0.0;    // degrees, positive leans the glyphs to the right
    double rotation = 0.0;   // radians
    gePoint2 anchor{0.0, 0.0};
    // TEXT's justification: horizontal 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit;
    // vertical 0 baseline, 1 bottom, 2 middle, 3 top. Aligned and fit run from anchor to second.
    int horizontal = 0;
    int vertical = 0;
    gePoint2 second{0.0, 0.0};
    bool backwards = false;
    bool upsideDown = false;
    // Distance between the baselines of successive lines.
    double lineSpacing = 0.0;
    // Lines longer than this are wrapped at spaces; 0 for no wrapping.
    double wrapWidth = 0.0;
};

class dxfTextOutlines {
public:
    dxfTextOutlines();
    ~dxfTextOutlines();
    dxfTextOutlines(const dxfTextOutlines&) = delete;
    dxfTextOutlines& operator=(const dxfTextOutlines&) = delete;

    // The closed outlines (the first point not repeated at the end) in the entity's plane, each
    // flattened within the tolerance.
    std::vector<std::vector<gePoint2>> Build(const dxfTextStyle& style, const dxfTextPlacement& placement,
                                             double tolerance);

    // The face a style is drawn in: its family, else its file's name, when fontconfig has that
    // face; DejaVu Sans otherwise. Null only when not even that can be read.
    txtTtfFont* FontFor(const dxfTextStyle& style);

    // TEXT's value with its control codes (%%d, %%p, %%c, %%nnn, %%u and the like, \U+XXXX)
    // turned into the characters they stand for.
    static std::wstring PlainText(const std::wstring& text);
    // MTEXT's value split at its paragraph and line breaks, its inline formatting removed.
    static std::vector<std::wstring> MTextLines(const std::wstring& text);
    // A drawing's 8-bit text: UTF-8 when it reads as such, else Windows-1252.
    static std::wstring Decode(const std::string& bytes);

    // A character of a face flattened within a tolerance (in cap heights), its outlines relative
    // to its pen position; drawings repeat their characters, so each is made once.
    struct Glyph {
        bool exists = false;
        double advance = 0.0;
        std::vector<std::vector<gePoint2>> outlines;
    };
    const Glyph& GlyphOf(txtTtfFont& font, wchar_t code, double tolerance);

private:
    std::vector<std::unique_ptr<txtTtfFont>> m_fonts;
    // The face each asked family, file, weight and slant came to (null when none could be read).
    std::map<std::tuple<std::wstring, std::string, bool, bool>, txtTtfFont*> m_resolved;
    std::map<std::tuple<const txtTtfFont*, int32_t, double>, Glyph> m_glyphs;
};

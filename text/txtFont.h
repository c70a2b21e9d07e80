// What every font has in common: it turns a character code into a placed character with its
// glyph outline, kerns it against the previous one, and describes itself in one string that every
// character and line it makes carries. The string is the only trace of the font in a text block.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "text/txtKerningPairs.h"

class CArchive;
class txtChar;

class txtFont {
public:
    enum Kind { trueType = 0, singleLine = 1 };

    explicit txtFont(int32_t kind);
    virtual ~txtFont();
    txtFont(const txtFont&) = delete;
    txtFont& operator=(const txtFont&) = delete;

    // A new character (the caller owns it) or null when the font has no glyph for the code. When
    // previous is given and came from this font, it receives the pair kerning.
    virtual txtChar* GetChar(int32_t code, txtChar* previous) = 0;
    virtual bool IsVertical() const { return m_vertical; }
    // False for a negative size or without a reference height.
    virtual bool SetSize(double size);
    virtual std::wstring GetDescription() = 0;

    // The common font header (version 3) of the single-line font files.
    void SerializeVersionInfo(CArchive& ar);

    bool IsInvalid() const { return m_invalid; }
    int32_t GetKind() const { return m_kind; }
    const std::wstring& GetName() const { return m_name; }
    double GetSize() const { return m_size; }
    double GetScale() const { return m_scale; }
    double GetAscent() const { return m_ascent; }
    double GetDescent() const { return m_descent; }
    double GetReferenceHeight() const { return m_referenceHeight; }
    double GetSixth() const { return m_sixth; }
    int32_t GetFlag() const { return m_flag; }
    int32_t GetWeight() const { return m_weight; }
    const txtKerningPairs* GetKerningPairs() const { return m_kerning.get(); }

    // The part of the description every font writes.
    std::wstring GetCommonDescription() const;

protected:
    bool m_invalid = false;
    int32_t m_kind;
    std::wstring m_name;
    double m_size = 1.0;
    double m_scale = 1.0;
    double m_ascent = 1.0;
    double m_descent = 0.0;
    double m_referenceHeight = 1.0;
    double m_sixth = 1.0;
    int32_t m_flag = 0;
    int32_t m_weight = 400;
    bool m_vertical = false;
    std::unique_ptr<txtKerningPairs> m_kerning;
};

// The fields of a description string. Numbers are read in the C locale.
struct txtFontDescription {
    int version = 0;
    int kind = 0;
    std::wstring name;
    double numbers[6] = {0, 0, 0, 0, 0, 0};  // size, scale, ascent, descent, reference height, sixth
    int flag = 0;
    int weight = 400;
    bool vertical = false;
};

// False when the version field is above 3.
bool txtParseFontDescription(const std::wstring& description, txtFontDescription& out);
// The size, ascent and descent of a description; false when it cannot be read.
bool txtGetFontDescriptionSize(const std::wstring& description, double& size, double& ascent, double& descent);

// Number formatting of the description, always in the C locale.
std::wstring txtFormatFixed(double value, int precision);

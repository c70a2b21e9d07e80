// The font faces the text form offers: one entry per family with its kind and whether it is drawn
// from outlines. The form's font list asks a source for them; the program's source is fontconfig,
// tests give a fixed list.
#pragma once
#include <string>
#include <vector>

struct uiFontFace {
    // Kinds as the font list keeps them in its item data.
    static constexpr int Raster = 1;
    static constexpr int Device = 2;
    static constexpr int TrueType = 4;

    std::wstring name;
    int type = TrueType;
    // Drawn from outlines (TrueType, OpenType, Type 1); bitmap faces cannot make vector text.
    bool outline = true;
};

class uiFontFaceSource {
public:
    virtual ~uiFontFaceSource() = default;
    virtual std::vector<uiFontFace> GetFaces() = 0;
    // The family the desktop draws "serif" text in, the text form's face when no other is chosen;
    // empty when the source knows none.
    virtual std::wstring GetSerifFamily() { return {}; }
};

// The faces fontconfig knows, one per family (its first name), sorted by name without regard to
// case: TrueType and OpenType faces are of the TrueType kind, other scalable faces of the device
// kind, bitmap faces raster and not outline. With a folder only the fonts of that folder are
// listed.
class uiFontconfigFaces : public uiFontFaceSource {
public:
    explicit uiFontconfigFaces(std::string folder = {}) : m_folder(std::move(folder)) {}
    std::vector<uiFontFace> GetFaces() override;
    // fontconfig's match for "serif".
    std::wstring GetSerifFamily() override;

private:
    std::string m_folder;
};

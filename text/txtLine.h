// One line of a text block: words of letters alternating with blank words, its distance from the
// line before, the description of the font that made it and the scale factors applied so far.
// Walk places the line's characters along the owner's baseline; every output of a block (drawing,
// bounds, vectors, hit and box tests) is a walk.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"
#include "text/txtWord.h"

class txtCurveWalker;
class txtFont;
class txtLineOwner;
class vdContourGroup;

// One character as a walk places it.
struct txtPlacedChar {
    txtWord* word = nullptr;
    txtChar* ch = nullptr;
    bool first = false;
    gePoint2 pen;        // pen position before the character
    gePoint2 centre;     // where the glyph's ink centre sits: the glyph's origin
    gePoint2 next;       // pen position after it
    gePoint2 penNormal, centreNormal, nextNormal;
    geMatrix3 matrix;    // glyph coordinates to drawing coordinates
};

class txtLine : public CObject {
    DECLARE_SERIAL(txtLine)
public:
    txtLine();
    txtLine(txtLineOwner* owner, double offset, txtFont* font);
    ~txtLine() override;
    txtLine(const txtLine&) = delete;
    txtLine& operator=(const txtLine&) = delete;

    // Version 1: words, line offset, font description and the four scale factors.
    void Serialize(CArchive& ar) override;

    txtLineOwner* GetOwner() const { return m_owner; }
    void SetOwner(txtLineOwner* owner) { m_owner = owner; }
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    const std::wstring& GetDescription() const { return m_description; }
    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    double GetKerningScale() const { return m_kerningScale; }
    double GetSpaceScale() const { return m_spaceScale; }

    int GetWordCount() const { return static_cast<int>(m_words.size()); }
    txtWord* GetWord(int index) const { return m_words[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<txtWord>>& GetWords() const { return m_words; }
    int IndexOfWord(const txtWord* word) const;

    // Takes the character; a new word starts where letters and spaces change. False when refused.
    bool AddChar(txtChar* ch);
    // Removes leading (start) and trailing (end) blank words.
    void TrimBlankWords(bool start, bool end);
    void Scale(double x, double y, double kerning, double space, double advance);
    void AddLetterSpacing(double d);

    // Ink width from the first glyph's left edge to the last glyph's right edge.
    double GetWidth() const;
    double GetSpaceWidth() const;
    int GetCharCount() const;
    double GetHeight() const;
    double GetAscent() const;
    // The lowest glyph bottom (at most 0) and the highest top (at least 0); false without words.
    bool GetDescent(double& lowest, double& highest) const;
    bool IsBlank() const;
    txtChar* GetFirstChar() const;
    txtChar* GetLastChar() const;

    // Walks the characters along the owner's baseline. matrix (may be null) maps the placed glyphs
    // on; adjustFirst puts the first glyph's ink edge at the line start. The visitor answers false
    // to stop the walk; Walk answers false without owner or usable baseline.
    bool Walk(const geMatrix3* matrix, bool adjustFirst, const std::function<bool(const txtPlacedChar&)>& visit) const;
    // The placement walker's start (and the normal there), as every walk begins.
    bool GetPlacement(gePoint2& point, gePoint2& normal) const;
    gePoint2 GetStartPoint() const;
    gePoint2 GetEndPoint() const;

    // Changes a character's kerning for the kerning tool (see txtBlock::MoveHitItem).
    bool AdjustKerning(txtWord* word, txtChar* ch, bool leftHalf, bool tighten, double amount);
    // After a kerning was widened: fits or lengthens the owner's baseline when the line outgrew it.
    void CheckBaselineLength();

private:
    // The walker every line walk starts with: at the line's justified start, moved off the baseline.
    bool MakeWalker(txtCurveWalker& walker) const;

    std::vector<std::unique_ptr<txtWord>> m_words;
    txtLineOwner* m_owner = nullptr;
    double m_offset = 0.0;
    std::wstring m_description;
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    double m_kerningScale = 1.0;
    double m_spaceScale = 1.0;
};

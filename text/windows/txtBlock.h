// A text block: the drawing object that holds text as geometry. Its lines of words of characters
// keep their own glyph outlines, so drawing, hit testing, vectors, kerning and saving never need
// the font again. All lines run along one baseline curve; every output walks the curve afresh.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/vcCadObject.h"
#include "text/txtBaseCurve.h"
#include "text/txtLine.h"
#include "text/txtLineOwner.h"
#include "text/windows/txtArcText.h"

class txtConstraints;
class txtFont;
class vcCadObjectList;

class txtBlock;

// The kerning tool's hit: nothing, the gap above a line, a blank word or a character.
struct txtTextHit {
    enum Kind { none = 0, lineGap = 1, blankWord = 2, character = 3 };
    int32_t kind = none;
    txtBlock* block = nullptr;
    txtLine* line = nullptr;
    txtWord* word = nullptr;
    txtChar* ch = nullptr;
    bool leftHalf = false;
};

class txtBlock : public vcCadObject, public txtLineOwner {
    DECLARE_SERIAL(txtBlock)
public:
    txtBlock();
    // Builds the text with the font (borrowed) on a straight baseline 3000 long from the start in
    // the direction. Lines break at LF, CR and CR LF; a break at the very end adds no line.
    txtBlock(const std::wstring& text, txtFont* font, double x, double y, const gePoint2& direction, bool vertical);
    // One line of another block, on a copy of its baseline (see ExplodeLines).
    txtBlock(const txtBlock& source, const txtLine& line);
    ~txtBlock() override;

    // Version 4 after the object part.
    void Serialize(CArchive& ar) override;

    // Building.
    bool CreateBaseline(const gePoint2& start, const gePoint2& direction);
    txtLine* AddLine(txtFont* font);
    // False when the font could not supply a character: the text ends there.
    bool AppendTextLine(const std::wstring& text, txtFont* font);
    // Takes the curve unless it is null, the current one or without contour.
    bool SetBaseCurve(txtBaseCurve* curve);

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    txtLine* GetLine(int index) const { return m_lines[static_cast<size_t>(index)].get(); }
    int IndexOfLine(const txtLine* line) const;
    txtBaseCurve* GetBaseline() const { return m_baseline.get(); }
    bool HasTransform() const { return m_hasTransform; }
    const geMatrix3& GetTransformMatrix() const { return m_transform; }
    const geMatrix3& GetInverseMatrix() const { return m_inverse; }
    void SetJustification(int justification) { m_justification = justification; }
    void SetRotateWithCurve(bool on) { m_rotate = on ? 1 : 0; }
    bool IsVertical() const { return m_vertical; }
    void SetFitToCurveFlag(bool on) { m_fitToCurve = on; }
    bool HasArcText() const { return m_arcText != nullptr; }
    txtArcText* GetArcText() const { return m_arcText.get(); }
    bool IsFitToCurveFlag() const { return m_fitToCurve; }
    // Keeps an existing arc layout; otherwise makes one, false (and none) for a block without lines.
    bool CreateArcText();

    // txtLineOwner.
    const txtBaseCurve* GetBaseCurve() const override { return m_baseline.get(); }
    int GetJustification() const override { return m_justification; }
    bool RotatesWithCurve() const override { return m_rotate != 0; }
    double GetLineOffset(const txtLine* line) const override;
    bool IsFitToCurve() const override { return m_fitToCurve; }
    bool FitToCurve(double fraction) override;
    void ExtendBaseline(double length) override;

    void SetBaselineLength(double length);
    // The automatic layouts: fill a box within margins and constraints, or set the height at an
    // anchor; false when there is nothing to lay out.
    bool LayoutInBox(const geBox2& box, const txtConstraints& constraints);
    bool LayoutAtAnchor(double height, const gePoint2& anchor, int justification);
    void SpaceLines(double x, bool spread, double height);

    // Measures for the layouts.
    double GetMaxLineWidth() const;
    double GetWidthScale(double width) const;
    double GetHeightScale(double height) const;
    double GetSpaceScale(double width) const;
    double GetLetterSpacing(double width) const;

    // The kerning tool.
    bool HitTestCharacter(const gePoint2& point, txtTextHit* hit);
    bool MoveHitItem(const txtTextHit& hit, bool tighten, double amount, double lineAmount);

    // One new block per line with words (an owning list the caller takes), or null.
    vcCadObjectList* ExplodeLines() const;

    // Drawing object operations.
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    bool HitTest(vCursorHitQuery& query) override;
    bool IsInBox(const geBox2& box, bool crossing, vcCadView* view) override;
    bool AppendContours(vdContourGroup& group, double tolerance, bool* allMarked) override;
    void RecomputeBounds() override;

private:
    const geMatrix3* OutputMatrix() const { return m_hasTransform ? &m_transform : nullptr; }
    void DrawLines(vcCadView* view, const geMatrix3* matrix, bool xorMode);
    geBox2 LineBounds(const txtLine& line) const;
    // After a line was copied from a block laid out by settings: the settings, changed to text at
    // the line's anchor, and the line kept where it was drawn.
    void KeepLayoutSettingsOf(const txtBlock& source, const txtLine& line);

    std::vector<std::unique_ptr<txtLine>> m_lines;
    UUID m_storedGuid{};
    int32_t m_storedInteger = -1;
    std::unique_ptr<txtBaseCurve> m_baseline;
    bool m_hasTransform = false;
    geMatrix3 m_transform = geMatrix3::Identity();
    geMatrix3 m_inverse = geMatrix3::Identity();
    int32_t m_justification = left;
    int32_t m_rotate = 1;
    std::unique_ptr<txtArcText> m_arcText;
    bool m_vertical = false;
    bool m_fitToCurve = false;
    int32_t m_lastInteger = 0;
};

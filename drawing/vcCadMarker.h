// A display-only drawing object read from stored drawings: a small square or cross at a point with
// a text label beside it. It is never hit, copied or edited; it is drawn, moved with transforms and
// stored again.
#pragma once
#include <string>

#include "drawing/vcCadObject.h"

class vcCadMarker : public vcCadObject {
    DECLARE_SERIAL(vcCadMarker)
public:
    enum Style { square = 0, cross = 1 };

    vcCadMarker() = default;

    const gePoint2& GetPosition() const { return m_position; }
    void SetPosition(const gePoint2& position);
    const std::wstring& GetLabel() const { return m_label; }
    void SetLabel(const std::wstring& label) { m_label = label; }
    int32_t GetStyle() const { return m_style; }
    void SetStyle(int32_t style) { m_style = style; }
    int32_t GetSize() const { return m_size; }
    void SetSize(int32_t size) { m_size = size; }
    uint32_t GetSymbolColour() const { return m_symbolColour; }
    void SetSymbolColour(uint32_t colour) { m_symbolColour = colour; }
    bool IsFilled() const { return m_filled; }
    void SetFilled(bool on) { m_filled = on; }
    uint32_t GetFillColour() const { return m_fillColour; }
    void SetFillColour(uint32_t colour) { m_fillColour = colour; }

    void Transform(const geMatrix3& m) override;
    void DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour) override;
    // Also sets the bounds to what was drawn at the view's zoom: the symbol and the label.
    void Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner) override;
    void RecomputeBounds() override;

    // The object part, then version 1, position, label, style, size, colour, filled, fill colour.
    void Serialize(CArchive& ar) override;

private:
    gePoint2 m_position;
    std::wstring m_label;
    int32_t m_style = square;
    int32_t m_size = 5;
    uint32_t m_symbolColour = 0;
    bool m_filled = false;
    uint32_t m_fillColour = 200;
};

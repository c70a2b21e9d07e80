// One glyph of a single-line font: its code, its advance and its strokes, in font units.
#pragma once
#include <cstdint>
#include <memory>

#include "geometry/vdContourGroup.h"
#include "platform/CObject.h"

class txtBramlexChar : public CObject {
    DECLARE_SERIAL(txtBramlexChar)
public:
    txtBramlexChar();
    txtBramlexChar(int32_t code, double advance, vdContourGroup* glyph);
    ~txtBramlexChar() override;
    txtBramlexChar(const txtBramlexChar&) = delete;
    txtBramlexChar& operator=(const txtBramlexChar&) = delete;

    // Version 1: code, advance, glyph (or null).
    void Serialize(CArchive& ar) override;

    int32_t GetCode() const { return m_code; }
    double GetAdvance() const { return m_advance; }
    const vdContourGroup* GetGlyph() const { return m_glyph.get(); }

private:
    int32_t m_code = 0;
    double m_advance = 0.0;
    std::unique_ptr<vdContourGroup> m_glyph;
};

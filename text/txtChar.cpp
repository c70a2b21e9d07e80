/*
 * Centres, scales and archives a single character. Construction takes over the glyph and shifts
 * its outline until the middle of the ink lies on x = 0, keeping the shift as the centre offset.
 * Code that places the outline therefore moves from the pen by the centre offset first and draws
 * there.
 */
#include "text/txtChar.h"

#include <vector>

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtChar, CObject, 1)

txtChar::txtChar() = default;

txtChar::txtChar(int32_t code, const std::wstring& description, vdContourGroup* glyph, double advance)
    : m_code(code), m_description(description), m_advance(advance), m_glyph(glyph)
{
    CentreGlyph();
}

txtChar::~txtChar() = default;

void txtChar::CentreGlyph()
{
    if (!m_glyph || m_glyph->IsEmpty())
        return;
    geBox2 box;
    std::vector<gePoint2> points;
    for (const vdContour* c : m_glyph->GetContours()) {
        const int n = c->GetPoints(points, 0.001);
        for (int i = 0; i < n; ++i)
            box.AddPoint(points[static_cast<size_t>(i)]);
    }
    if (box.IsEmpty())
        return;
    // Ink from x = 1 to 5 gives a centre offset of 3 and an ink width of 4, and the outline moves
    // to -2..2. Run this once per outline: a second pass would measure a middle of 0 and overwrite
    // the offset.
    m_centreOffset = (box.minX + box.maxX) / 2.0;
    m_inkWidth = box.maxX - box.minX;
    m_glyph->Transform(geMatrix3::Translation(gePoint2(-m_centreOffset, 0.0)));
}

void txtChar::Scale(double a, double b, double c, double d, double e)
{
    // A space takes its width factor from d alone, a letter from a and e. With a = 2, d = 1.5 and
    // e = 1.1, an advance of 10 becomes 15 for a space and 22 for a letter.
    if (IsSpace()) {
        m_centreOffset *= d;
        m_inkWidth *= d;
        m_advance *= d;
        m_xScale *= d;
        m_yScale *= b;
        m_kerning *= c;
    } else {
        m_inkWidth *= a;
        m_kerning *= c;
        m_centreOffset *= a * e;
        m_advance *= a * e;
        m_xScale *= a;
        m_yScale *= b;
        m_kerningScale *= c;
    }
    if (m_glyph)
        m_glyph->Transform(geMatrix3::Scaling(gePoint2(a, b)));
}

void txtChar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(3) << m_code << m_description << m_advance;
        ar.WriteObject(m_glyph.get());
        ar << m_centreOffset << m_kerning << m_xScale << m_yScale << m_kerningScale << m_inkWidth << 1.0;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > 3)
        throw PersistError(L"txtChar::Serialize - wrong version");
    ar >> m_code >> m_description >> m_advance;
    m_glyph.reset(txtReadOwned<vdContourGroup>(ar, RUNTIME_CLASS(vdContourGroup), "glyph"));
    ar >> m_centreOffset >> m_kerning >> m_xScale >> m_yScale >> m_kerningScale;
    // Version 1 has no ink width. Twice the centre offset equals it when the ink starts at x = 0:
    // ink from 0 to 4 has offset 2 and width 4.
    if (version >= 2)
        ar >> m_inkWidth;
    else
        m_inkWidth = 2.0 * m_centreOffset;
    // The value is read only to move past it, so that whatever follows in the stream is read from
    // the right place.
    if (version >= 3) {
        double dropped = 0.0;
        ar >> dropped;
    }
    if (m_glyph)
        m_glyph->SetZ(0.0);
}

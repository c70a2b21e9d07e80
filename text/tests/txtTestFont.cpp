/*
 * Builds the font of boxes, with metrics and glyphs that grow in proportion to the size, and the
 * helpers that run an archive over a file in memory. Expected positions in layout tests can
 * therefore be worked out by hand.
 */
#include "text/tests/txtTestFont.h"

#include <cstring>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "text/txtChar.h"

txtTestFont::txtTestFont(double size, const std::wstring& name) : txtFont(trueType)
{
    m_name = name;
    m_referenceHeight = 1.0;
    SetSize(size);
    m_ascent = size;
    m_descent = 0.25 * size;
    // The pair holds -25 and the factor is 0.01 times the size, so "AV" kerns by -0.25 at size 1
    // and by -0.5 at size 2.
    m_kerning = std::make_unique<txtKerningPairs>(std::vector<txtKerningPair>{{'A', 'V', -25}}, 0.01 * size);
}

txtChar* txtTestFont::GetChar(int32_t code, txtChar* previous)
{
    if (code > 0x7F)
        return nullptr;
    const double s = m_size;
    auto glyph = std::make_unique<vdContourGroup>(true);
    double advance = 0.5 * s;
    if (code != 32) {
        auto c = std::make_unique<vdContour>(-1, 0.001);
        // At size 2 the box runs from x 0.4 to 1.6 and is 2 high; the last line returns to the
        // start, which closes it.
        c->MoveTo(0.2 * s, 0.0);
        c->LineTo(0.8 * s, 0.0);
        c->LineTo(0.8 * s, 1.0 * s);
        c->LineTo(0.2 * s, 1.0 * s);
        c->LineTo(0.2 * s, 0.0);
        glyph->AddContour(c.release());
        advance = 1.0 * s;
    }
    const std::wstring d = GetDescription();
    auto* ch = new txtChar(code, d, glyph.release(), advance);
    // Kerning belongs to the left character of a pair, so it is set on the previous one, and only
    // if both descriptions agree.
    if (previous && previous->GetDescription() == d)
        previous->SetKerning(m_kerning->GetKerning(previous->GetCode(), code));
    return ch;
}

std::vector<uint8_t> txtArchiveBytes(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Closing flushes what the archive still buffers before the file's bytes are taken.
        ar.Close();
    }
    return file.Data();
}

void txtReadBytes(const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    read(ar);
}

void txtPut32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void txtPutDouble(std::vector<uint8_t>& b, double v)
{
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

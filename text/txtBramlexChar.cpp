/*
 * Stores and reads one glyph of a single-line font, whose strokes it owns and may lack.
 */
#include "text/txtBramlexChar.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtBramlexChar, CObject, 1)

txtBramlexChar::txtBramlexChar() = default;

// Takes over the glyph, which the caller must not delete; null is allowed.
txtBramlexChar::txtBramlexChar(int32_t code, double advance, vdContourGroup* glyph)
    : m_code(code), m_advance(advance), m_glyph(glyph)
{
}

txtBramlexChar::~txtBramlexChar() = default;

void txtBramlexChar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << m_code << m_advance;
        ar.WriteObject(m_glyph.get());
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtChar::Serialize - wrong version");
    // The order must match the storing branch, since the archive carries no field names.
    ar >> m_code >> m_advance;
    m_glyph.reset(txtReadOwned<vdContourGroup>(ar, RUNTIME_CLASS(vdContourGroup), "glyph"));
}

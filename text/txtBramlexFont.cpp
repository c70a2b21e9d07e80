/*
 * Loads and saves single-line fonts as compound files with two streams, one for the header and one
 * for the glyph table, and makes scaled characters from the glyphs. The same two Serialize methods
 * serve both directions, so each keeps its reading and storing order side by side. Glyphs stay in
 * font units inside the font; GetChar scales a copy. The description is cached there for the
 * characters, and the methods here that change header fields clear it.
 */
#include "text/txtBramlexFont.h"

#include <functional>

#include "geometry/geMatrix3.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/COleStreamFile.h"
#include "text/txtChar.h"
#include "text/txtRead.h"
#include "util/utSSFile.h"

namespace {

const wchar_t* const infoStorage = L"BramlexFontInfo";
const wchar_t* const infoStream = L"Info";
const wchar_t* const dataStorage = L"BramlexFontData";
const wchar_t* const glyphStream = L"GLYPHS_0_255";

// Turns a missing storage, a missing stream and an exception while reading into the same false.
// Once the storage is open it is closed again on each path, so the next one can be opened from the
// root.
bool ReadStream(utSSFile& file, const wchar_t* storage, const wchar_t* name, const std::function<void(CArchive&)>& read)
{
    if (!file.OpenStorage(storage))
        return false;
    COleStreamFile stream;
    bool ok = file.OpenStream(name, stream, CFile::modeRead);
    if (ok) {
        CArchive ar(&stream, CArchive::load);
        try {
            read(ar);
        } catch (const std::exception&) {
            // A damaged or newer file is just not a usable font.
            ar.Abort();
            ok = false;
        }
        stream.Close();
    }
    file.CloseStorage();
    return ok;
}

bool WriteStream(utSSFile& file, const wchar_t* storage, const wchar_t* name, const std::function<void(CArchive&)>& write)
{
    if (!file.CreateStorage(storage, true))
        return false;
    COleStreamFile stream;
    bool ok = file.CreateStream(name, stream, CFile::modeReadWrite | CFile::modeCreate);
    if (ok) {
        try {
            CArchive ar(&stream, CArchive::store);
            write(ar);
            // Closing writes out buffered data and can throw, so it stands inside the try;
            // otherwise a failed last write would pass as success.
            ar.Close();
            stream.Close();
        } catch (const std::exception&) {
            ok = false;
        }
    }
    file.CloseStorage();
    return ok;
}

}  // namespace

txtBramlexFont::txtBramlexFont() : txtFont(singleLine) {}

// The size is ignored. Without loadGlyphs only the header is read, which is enough to list a font
// by name but leaves it without glyphs.
txtBramlexFont::txtBramlexFont(const std::wstring& path, double, bool loadGlyphs) : txtFont(singleLine)
{
    if (path.empty()) {
        m_invalid = true;
        return;
    }
    m_path = path;
    if (!Load(path, true, loadGlyphs))
        m_invalid = true;
}

txtBramlexFont::~txtBramlexFont() = default;

bool txtBramlexFont::Load(const std::wstring& path, bool header, bool glyphs)
{
    utSSFile file;
    if (!file.Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE))
        return false;
    bool ok = true;
    if (header)
        ok = ReadStream(file, infoStorage, infoStream, [&](CArchive& ar) { SerializeVersionInfo(ar); });
    // The glyphs are read only if the header was read or not asked for.
    if (ok && glyphs)
        ok = ReadStream(file, dataStorage, glyphStream, [&](CArchive& ar) { SerializeGlyphData(ar); });
    file.Close();
    // Cleared after a failure too, because the header fields may already have been partly
    // replaced.
    m_description.clear();
    return ok;
}

bool txtBramlexFont::Save(const std::wstring& path)
{
    utSSFile file;
    if (!file.Create(path))
        return false;
    // The glyph table is not attempted once the header has failed. Even with both streams written,
    // the result still depends on closing the file.
    const bool ok = WriteStream(file, infoStorage, infoStream, [&](CArchive& ar) { SerializeVersionInfo(ar); }) &&
                    WriteStream(file, dataStorage, glyphStream, [&](CArchive& ar) { SerializeGlyphData(ar); });
    if (!ok) {
        file.Abandon();
        return false;
    }
    return file.Close();
}

// The common font header comes first, then this class's own version and integer. Versions 0 and 1
// are read alike.
void txtBramlexFont::SerializeVersionInfo(CArchive& ar)
{
    txtFont::SerializeVersionInfo(ar);
    if (ar.IsStoring()) {
        ar << uint32_t(1) << m_header;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version >= 2)
        throw PersistError(L"txtBramlexFont::SerializeVersionInfo - wrong version");
    ar >> m_header;
}

void txtBramlexFont::SerializeGlyphData(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1);
        // Writes all 256 slots without a count or codes: the position is the code, and an empty
        // slot is stored as null. Leaving out empty slots would shift every later glyph.
        for (const auto& g : m_glyphs)
            ar.WriteObject(g.get());
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"txtBramlexFont::SerializeGlyphData - wrong version");
    for (auto& g : m_glyphs)
        g.reset(txtReadOwned<txtBramlexChar>(ar, RUNTIME_CLASS(txtBramlexChar), "glyph"));
}

const txtBramlexChar* txtBramlexFont::GetGlyph(int code) const
{
    return code >= 0 && code < 256 ? m_glyphs[static_cast<size_t>(code)].get() : nullptr;
}

void txtBramlexFont::SetHeader(const std::wstring& name, double size, double referenceHeight, double ascent, double descent)
{
    m_name = name;
    m_referenceHeight = referenceHeight;
    SetSize(size);
    m_ascent = ascent;
    m_descent = descent;
    m_description.clear();
}

void txtBramlexFont::SetFlags(int32_t flag, int32_t weight, bool vertical)
{
    m_flag = flag;
    m_weight = weight;
    m_vertical = vertical;
    m_description.clear();
}

// Takes the glyph in any case: with a code outside 0 to 255 it is deleted at once. Null empties
// the slot.
void txtBramlexFont::SetGlyph(int code, txtBramlexChar* glyph)
{
    std::unique_ptr<txtBramlexChar> owned(glyph);
    if (code >= 0 && code < 256)
        m_glyphs[static_cast<size_t>(code)] = std::move(owned);
}

// Adds to the common part, for a header integer of 0, the text "1,0,". Characters are kerned only
// when these texts are equal.
std::wstring txtBramlexFont::GetDescription()
{
    return GetCommonDescription() + L"1," + std::to_wstring(m_header) + L",";
}

// A code without a glyph falls back to the space in slot 32; if that is empty too, the result is
// null. The caller owns the new character.
txtChar* txtBramlexFont::GetChar(int32_t code, txtChar* previous)
{
    const txtBramlexChar* glyph = GetGlyph(code);
    if (!glyph) {
        glyph = GetGlyph(32);
        if (!glyph)
            return nullptr;
    }
    if (m_description.empty())
        m_description = GetDescription();
    // A scale of 0 would shrink the glyph to a point.
    if (m_scale == 0.0)
        return nullptr;
    std::unique_ptr<vdContourGroup> copy;
    if (glyph->GetGlyph()) {
        copy.reset(glyph->GetGlyph()->Clone());
        if (!copy)
            return nullptr;
        copy->Transform(geMatrix3::Scaling(gePoint2(m_scale, m_scale)));
    } else {
        // A glyph without strokes still gets an empty group, so the character has a group in
        // either case.
        copy = std::make_unique<vdContourGroup>(true);
    }
    // The code comes from the glyph, not from the request, so a replaced character counts as a
    // space in kerning too. With a scale of 0.01 an advance of 600 units becomes 6.
    auto* ch = new txtChar(glyph->GetCode(), m_description, copy.release(), glyph->GetAdvance() * m_scale);
    if (previous && m_kerning && previous->GetDescription() == m_description)
        previous->SetKerning(m_kerning->GetKerning(previous->GetCode(), ch->GetCode()) * m_scale);
    return ch;
}

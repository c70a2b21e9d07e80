/*
 * Turns an installed face into text glyphs. The constructor runs Prepare, which matches a font
 * file, opens it, takes its metrics, settles the scale and then loads the kerning; a failed step
 * marks the font invalid and GetChar then answers null. GetChar takes the shape from LoadOutline,
 * which converts it through txtConvertOutline in font units, and scales it afterwards. It also
 * sets the pair kerning on the previous character, so characters have to be asked for in reading
 * order. The FreeType and HarfBuzz handles sit together in Face and end with the font.
 */
#include "text/txtTtfFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb.h>

#include <map>
#include <mutex>
#include <vector>

#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/WideText.h"
#include "util/utStringConv.h"
#include "text/txtChar.h"

namespace {

// Unscaled loading keeps outlines, advances and the height of H in the same font units as the
// kerning amounts, so one factor, m_scale, converts them all.
constexpr FT_Int32 loadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// fontconfig's configuration is process-wide and not safe to load from two threads at once.
std::mutex& FontconfigMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The file and face index fontconfig matches best for the family, weight and slant.
bool MatchFace(const std::wstring& family, int weight, bool italic, std::string& path, int& index)
{
    // Held until the function returns, so loading, matching and copying the path all happen under
    // one lock.
    std::lock_guard<std::mutex> lock(FontconfigMutex());
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const std::string name = WideToUtf8(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // fontconfig counts weight on its own scale, where 400 becomes 80 and 700 becomes 200. A
    // weight of zero or less is taken as 400.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : 400));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern. The
    // match is the nearest face, not an exact one, so an unknown family normally yields another
    // font and no failure.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the match pattern, so it is copied before the pattern is
        // destroyed.
        path = reinterpret_cast<const char*>(file);
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    FcPatternDestroy(match);
    return ok;
}

// Reads a big-endian 16-bit value. The caller must make sure that at + 1 is inside the table,
// since there is no check here.
uint16_t Be16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// Conic outline pieces become cubic spans exactly as a quadratic raised to degree three.
class OutlineBuilder {
public:
    explicit OutlineBuilder(vdContourGroup& group) : m_group(group) {}

    // The contour is built apart from the group and handed over in End, so a contour that fails
    // midway never reaches the group.
    bool Begin(const gePoint2& start)
    {
        m_contour = std::make_unique<vdContour>(-1, 0.001);
        m_start = m_current = start;
        return m_contour->MoveTo(start);
    }
    bool Line(const gePoint2& to)
    {
        const bool ok = m_contour->LineTo(to);
        m_current = to;
        return ok;
    }
    bool Quad(const gePoint2& control, const gePoint2& to)
    {
        // The control points depend on m_current, which therefore moves on only afterwards. From
        // (0,0) with control (3,3) to (6,0) they come out as (2,2) and (4,2).
        const gePoint2 c1 = m_current + (control - m_current) * (2.0 / 3.0);
        const gePoint2 c2 = control + (to - control) / 3.0;
        const bool ok = m_contour->BezierTo(to, c1, c2);
        m_current = to;
        return ok;
    }
    bool End()
    {
        // A contour whose last piece already came back to the start gets no extra closing line.
        if (!(m_current == m_start) && !Line(m_start))
            return false;
        // The group takes over the contour; an empty one is dropped and still counts as success.
        if (!m_contour->IsEmpty())
            m_group.AddContour(m_contour.release());
        m_contour.reset();
        return true;
    }

private:
    vdContourGroup& m_group;
    std::unique_ptr<vdContour> m_contour;
    gePoint2 m_start;
    gePoint2 m_current;
};

}  // namespace

// Walks each contour once, holding back a control point until the next point shows where its curve
// ends. On false the group may already hold earlier contours, so the caller should discard it, as
// LoadOutline does.
bool txtConvertOutline(const FT_Outline_& outline, vdContourGroup& group)
{
    OutlineBuilder builder(group);
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        // Contours are given by their last point index, so the indexes must rise and stay inside
        // the point array.
        if (last < first || last >= outline.n_points)
            return false;
        const int n = last - first + 1;
        // The lambdas below capture by reference, and first moves on to the next contour before
        // they are last used; this copy keeps them on the current one.
        const int contourStart = first;
        auto point = [&](int i) {
            const FT_Vector& v = outline.points[contourStart + (i % n)];
            return gePoint2(static_cast<double>(v.x), static_cast<double>(v.y));
        };
        auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[contourStart + (i % n)]); };
        // Checked before the contour is begun, since one cubic point refuses the whole outline.
        for (int i = 0; i < n; ++i)
            if (tag(i) == FT_CURVE_TAG_CUBIC)
                return false;
        first = last + 1;
        // A single point encloses nothing and is skipped.
        if (n < 2)
            continue;
        // Start on an on-curve point; when every point is a control point, on the implied one
        // between the first two.
        int startIndex = -1;
        for (int i = 0; i < n && startIndex < 0; ++i)
            if (tag(i) == FT_CURVE_TAG_ON)
                startIndex = i;
        gePoint2 start;
        int from = 0;
        if (startIndex >= 0) {
            start = point(startIndex);
            from = startIndex + 1;
        } else {
            start = (point(0) + point(1)) / 2.0;
            from = 1;
        }
        if (!builder.Begin(start))
            return false;
        bool pending = false;
        gePoint2 control;
        // With n = 4 and an on-curve start at 2, the walk visits 3, 0 and 1. Without one it visits
        // 1, 2, 3 and 0, and point 0 is left as the control of the closing curve.
        const int count = startIndex >= 0 ? n - 1 : n;
        for (int k = 0; k < count; ++k) {
            const int i = from + k;
            const gePoint2 p = point(i);
            if (tag(i) == FT_CURVE_TAG_ON) {
                if (!(pending ? builder.Quad(control, p) : builder.Line(p)))
                    return false;
                pending = false;
            } else {
                if (pending) {
                    // Two control points in a row imply an on-curve point halfway: (0,0) and (4,2)
                    // give (2,1).
                    const gePoint2 mid = (control + p) / 2.0;
                    if (!builder.Quad(control, mid))
                        return false;
                }
                control = p;
                pending = true;
            }
        }
        // The last point was a control, so its curve ends at the start and End has no gap to
        // close.
        if (pending && !builder.Quad(control, start))
            return false;
        if (!builder.End())
            return false;
    }
    return true;
}

txtLogFont txtLogFont::Make(const std::wstring& face, bool bold, bool italic)
{
    txtLogFont f;
    f.weight = bold ? 700 : 400;
    f.italic = italic ? 1 : 0;
    f.faceName = face;
    return f;
}

struct txtTtfFont::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;

    // Prepare can stop at any step, so each handle may still be null. The face must go before the
    // library, because FT_Done_FreeType also discards the faces that are still open.
    ~Face()
    {
        if (hbFont)
            hb_font_destroy(hbFont);
        if (hbFace)
            hb_face_destroy(hbFace);
        if (blob)
            hb_blob_destroy(blob);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

txtTtfFont::txtTtfFont(const txtLogFont& font, double) : txtFont(trueType), m_logFont(font)
{
    m_name = font.faceName;
    if (!Prepare())
        m_invalid = true;
}

// Defined here because unique_ptr can delete Face only where its full definition is known.
txtTtfFont::~txtTtfFont() = default;

bool txtTtfFont::Prepare()
{
    // The pair source may hold a pointer into the current Face, so it goes before Face is
    // replaced.
    m_kerning.reset();
    std::wstring family = m_name;
    // A leading @ asks for the vertical form of a face. It is no part of the family name, so it is
    // removed for the match while m_name keeps it.
    if (!family.empty() && family[0] == L'@') {
        m_vertical = true;
        family.erase(0, 1);
    }
    int index = 0;
    if (!MatchFace(family, m_logFont.weight, m_logFont.italic != 0, m_path, index))
        return false;
    m_face = std::make_unique<Face>();
    if (FT_Init_FreeType(&m_face->library) != 0)
        return false;
    if (FT_New_Face(m_face->library, m_path.c_str(), index, &m_face->face) != 0)
        return false;
    FT_Face face = m_face->face;
    // The metrics and kerning below come from sfnt tables, and a face with bitmaps alone has no
    // outlines to convert.
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face))
        return false;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // A face without its metrics table has no outline metrics to size text by.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!os2 || face->units_per_EM == 0)
        return false;
    // The requested height gives way to the em size, negative as font records mark a character
    // height: 2048 units give -2048. GetDescription writes this number, so it must be set before
    // the description is first built.
    m_logFont.height = -static_cast<int32_t>(face->units_per_EM);
    m_logFont.width = 0;
    m_ascent = os2->usWinAscent;
    m_descent = os2->usWinDescent;
    const double typoAscent = os2->sTypoAscender;
    m_referenceHeight = typoAscent;
    // The height of H is the reference when it is plausible beside the typographic ascender. An
    // ascender of 1500 with an H of 1400 gives 1.07 and H is used; with an H of 400 the ratio is
    // 3.75 and the ascender stays.
    const FT_UInt h = FT_Get_Char_Index(face, 'H');
    if (h != 0 && FT_Load_Glyph(face, h, loadFlags) == 0) {
        const double height = static_cast<double>(face->glyph->metrics.height);
        if (height > 0.0) {
            const double ratio = typoAscent / height;
            if (ratio > 0.3 && ratio < 3.0)
                m_referenceHeight = height;
        }
    }
    // Ascent and descent stay in font units until SetSize has succeeded. ReadKerning comes last
    // because it passes m_scale on to the pair source.
    if (!SetSize(m_size))
        return false;
    m_ascent *= m_scale;
    m_descent *= m_scale;
    ReadKerning();
    return true;
}

// Builds m_kerning from one of two sources: a version 0 'kern' table is expanded into a list of
// pairs at once, otherwise HarfBuzz is asked for each pair on demand.
void txtTtfFont::ReadKerning()
{
    FT_Face face = m_face->face;
    FT_ULong length = 0;
    std::vector<uint8_t> table;
    // The first call, without a buffer, only asks for the size. At least four bytes are needed for
    // the version and the subtable count read below.
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) == 0 && length >= 4) {
        table.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0)
            table.clear();
    }
    if (!table.empty() && Be16(table, 0) == 0) {
        // Glyph pairs become code pairs: every code of the left glyph with every code of the right.
        std::multimap<FT_UInt, uint16_t> codes;
        FT_UInt gi = 0;
        // Codes come in rising order, so the loop can stop at the first one above 0xFFFF, which a
        // pair could not hold. Several codes may share a glyph, hence the multimap.
        for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &gi))
            codes.emplace(gi, static_cast<uint16_t>(c));
        std::vector<txtKerningPair> pairs;
        const size_t tables = Be16(table, 2);
        size_t at = 4;
        for (size_t t = 0; t < tables && at + 6 <= table.size(); ++t) {
            const size_t subLength = Be16(table, at + 2);
            const uint16_t coverage = Be16(table, at + 4);
            const size_t body = at + 6;
            // Takes only subtables in format 0, a plain pair list, with horizontal kerning; those
            // holding minimum values or cross-stream shifts are left out. Coverage 0x0001 passes,
            // 0x0003 does not.
            const bool usable = (coverage >> 8) == 0 && (coverage & 0x1) && !(coverage & 0x2) && !(coverage & 0x4);
            if (usable && body + 8 <= table.size()) {
                size_t n = Be16(table, body);
                // The stored count is cut to what the table can hold: 62 bytes after the pair
                // header leave room for 10 records of six bytes.
                n = std::min(n, (table.size() - body - 8) / 6);
                for (size_t i = 0; i < n; ++i) {
                    const size_t p = body + 8 + 6 * i;
                    const FT_UInt left = Be16(table, p);
                    const FT_UInt right = Be16(table, p + 2);
                    // The amount is signed, so the value goes through int16_t: 0xFFCE means -50,
                    // not 65486.
                    const int32_t amount = static_cast<int16_t>(Be16(table, p + 4));
                    auto [l0, l1] = codes.equal_range(left);
                    auto [r0, r1] = codes.equal_range(right);
                    // A left glyph with two codes and a right glyph with three give six pairs.
                    for (auto l = l0; l != l1; ++l)
                        for (auto r = r0; r != r1; ++r)
                            pairs.push_back({l->second, r->second, amount});
                }
            }
            // A length shorter than the subtable's own header cannot lead to the next one; zero
            // would read the same pairs again.
            if (subLength < 6)
                break;
            at += subLength;
        }
        m_kerning = std::make_unique<txtKerningPairs>(std::move(pairs), m_scale);
        return;
    }
    // No 'kern' table: the pair adjustments of the positioning rules, asked pair by pair.
    Face& f = *m_face;
    f.blob = hb_blob_create_from_file(m_path.c_str());
    // FreeType keeps a named instance in the upper bits of face_index, while HarfBuzz is given the
    // face number alone.
    f.hbFace = hb_face_create(f.blob, static_cast<unsigned>(face->face_index & 0xFFFF));
    f.hbFont = hb_font_create(f.hbFace);
    // Makes HarfBuzz answer in font units, like the amounts of a 'kern' table, so that m_scale
    // fits both sources.
    hb_font_set_scale(f.hbFont, face->units_per_EM, face->units_per_EM);
    hb_font_t* font = f.hbFont;
    // The function keeps a plain pointer to the HarfBuzz font, which Face owns, so it may be
    // called only while m_face lives.
    m_kerning = std::make_unique<txtKerningPairs>(
        [font](uint16_t a, uint16_t b) -> int32_t {
            hb_buffer_t* buffer = hb_buffer_create();
            const uint32_t text[2] = {a, b};
            hb_buffer_add_utf32(buffer, text, 2, 0, 2);
            hb_buffer_guess_segment_properties(buffer);
            // Set after the guess so that it overrides it: in a right-to-left run the glyphs come
            // out reversed and pos[0] would be the second character.
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_feature_t features[4];
            hb_feature_from_string("kern", -1, &features[0]);
            // Ligatures and contextual forms are switched off so that a pair such as f and i stays
            // two glyphs.
            hb_feature_from_string("-liga", -1, &features[1]);
            hb_feature_from_string("-clig", -1, &features[2]);
            hb_feature_from_string("-calt", -1, &features[3]);
            hb_shape(font, buffer, features, 4);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            int32_t amount = 0;
            // The kerning is what shaping added to the first glyph's own advance: 1130 against
            // 1200 gives -70. Any other glyph count cannot be assigned to the pair and gives 0.
            if (count == 2)
                amount = pos[0].x_advance - hb_font_get_glyph_h_advance(font, info[0].codepoint);
            hb_buffer_destroy(buffer);
            return amount;
        },
        m_scale);
}

// Built once and then kept. For a regular face of 2048 units made by txtLogFont::Make, the numbers
// after the common part read -2048,0,0,0,400,0,0,0,1,0,0,4,0.
std::wstring txtTtfFont::GetDescription()
{
    if (!m_description.empty())
        return m_description;
    const txtLogFont& f = m_logFont;
    std::wstring d = GetCommonDescription() + L"1,";
    const int32_t numbers[13] = {f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
                                 f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily};
    for (int i = 0; i < 13; ++i) {
        if (i)
            d += L",";
        d += std::to_wstring(numbers[i]);
    }
    m_description = d;
    return d;
}

std::wstring txtTtfFont::GetFaceFamily() const
{
    // Each level is tested because Prepare may have stopped before a face was opened.
    if (!m_face || !m_face->face || !m_face->face->family_name)
        return {};
    return utUtf8ToWide(m_face->face->family_name);
}

// The caller owns the result. The advance, in font units, is written only on success.
vdContourGroup* txtTtfFont::LoadOutline(int32_t code, double* advance)
{
    if (!m_face || !m_face->face || code < 0)
        return nullptr;
    FT_Face face = m_face->face;
    // Index 0 is the face's missing-glyph shape, so a code without a glyph fails here and draws no
    // placeholder box.
    const FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (gi == 0 || FT_Load_Glyph(face, gi, loadFlags) != 0)
        return nullptr;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    auto group = std::make_unique<vdContourGroup>(true);
    if (!txtConvertOutline(face->glyph->outline, *group))
        return nullptr;
    if (advance)
        *advance = static_cast<double>(face->glyph->metrics.horiAdvance);
    return group.release();
}

txtChar* txtTtfFont::GetChar(int32_t code, txtChar* previous)
{
    if (m_invalid)
        return nullptr;
    double advance = 0.0;
    std::unique_ptr<vdContourGroup> group(LoadOutline(code, &advance));
    if (!group)
        return nullptr;
    // An outline without contours is accepted only for the space and the ideographic space; for
    // other codes it counts as a missing character.
    if (group->IsEmpty() && code != 32 && code != 0x3000)
        return nullptr;
    group->Transform(geMatrix3::Scaling(gePoint2(m_scale, m_scale)));
    const std::wstring description = GetDescription();
    auto* ch = new txtChar(code, description, group.release(), advance * m_scale);
    // Kerning belongs to the left character of a pair, so it can be set only once the right one is
    // known. Characters with different descriptions are not kerned, as the pairs hold within one
    // font.
    if (previous && m_kerning && previous->GetDescription() == description)
        previous->SetKerning(m_kerning->GetKerning(previous->GetCode(), code));
    return ch;
}

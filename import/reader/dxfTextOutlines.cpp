/*
 * Turns a piece of text into closed polygons in the plane of its drawing entity. Build picks a
 * face through FontFor, wraps and lays out the lines in cap heights with glyphs from GlyphOf, then
 * scales, slants, justifies, mirrors and rotates the points about the anchor. Faces and flattened
 * glyphs are cached in the object, so one instance should serve many texts. Decode, PlainText and
 * MTextLines are static and Build does not call them: its lines must arrive with their control
 * codes already resolved.
 */
#include "import/reader/dxfTextOutlines.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "text/txtChar.h"
#include "text/txtKerningPairs.h"
#include "text/txtTtfFont.h"
#include "util/utStringConv.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <functional>
#include <numbers>

namespace {

// Family names compared the way people write them: "DejaVuSans", "dejavu sans" and "DejaVu Sans"
// are one face.
std::wstring FoldName(const std::wstring& name)
{
    std::wstring out;
    for (wchar_t c : name)
        if (c != L' ' && c != L'-' && c != L'_') out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The folder goes first, so that a dot in a folder name cannot be taken for the extension:
// "C:\fonts\arial.ttf" becomes "arial". Both kinds of slash count as separators.
std::wstring FileStem(const std::string& file)
{
    std::string stem = file;
    if (auto slash = stem.find_last_of("/\\"); slash != std::string::npos) stem.erase(0, slash + 1);
    if (auto dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
    return utUtf8ToWide(stem);
}

// Only the string is lowered, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

// One line's glyphs with their pen positions, in cap heights.
struct LaidLine {
    // These point into the glyph cache of dxfTextOutlines. That is a std::map from which nothing
    // is erased, so they stay valid while later characters are added. Entry k of pens belongs to
    // entry k here.
    std::vector<const dxfTextOutlines::Glyph*> glyphs;
    std::vector<double> pens;
    double width = 0.0;
};

// Greedy wrapping at spaces: a word that does not fit on its own stays whole on its own line.
// Widths are summed word by word (kerning across a space left out), so long paragraphs stay linear.
std::vector<std::wstring> Wrap(const std::function<double(const std::wstring&)>& measure, const std::wstring& text,
                               double limit)
{
    std::vector<std::wstring> out;
    const double space = measure(L" ");
    std::wstring current;
    double currentWidth = 0.0;
    std::size_t at = 0;
    // The bound includes text.size() so that an empty text still makes one pass, and a trailing
    // space yields its empty last word. After the last word, at becomes size + 1 and the loop
    // ends.
    while (at <= text.size()) {
        std::size_t end = text.find(L' ', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring word = text.substr(at, end - at);
        const double wordWidth = measure(word);
        // With a limit of 8, a space of 1 and words 4 wide, the second word would reach 4 + 1 + 4
        // = 9 and so starts a new line. The space at the break is dropped. The test for an empty
        // current keeps leading spaces from producing an empty line of their own.
        if (at > 0 && currentWidth + space + wordWidth > limit && !current.empty()) {
            out.push_back(current);
            current = word;
            currentWidth = wordWidth;
        } else {
            if (at > 0) {
                current += L' ';
                currentWidth += space;
            }
            current += word;
            currentWidth += wordWidth;
        }
        at = end + 1;
    }
    out.push_back(current);
    return out;
}

}  // namespace

// Constructor and destructor are defined here, not in the header, because the header only forward
// declares txtTtfFont and destroying the unique_ptr members needs the complete type.
dxfTextOutlines::dxfTextOutlines() = default;

const dxfTextOutlines::Glyph& dxfTextOutlines::GlyphOf(txtTtfFont& font, wchar_t code, double tolerance)
{
    // The tolerance is part of the key, compared exactly, so the same character at another text
    // height is usually flattened again. The font's address can stand for the face because m_fonts
    // keeps each face that FontFor hands out until this object goes.
    auto key = std::make_tuple(&font, static_cast<int32_t>(code), tolerance);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end())
        return it->second;
    Glyph glyph;
    std::unique_ptr<txtChar> ch(font.GetChar(static_cast<int32_t>(code), nullptr));
    if (ch) {
        glyph.exists = true;
        glyph.advance = ch->GetAdvance();
        std::vector<gePoint2> points;
        if (const vdContourGroup* outline = ch->GetGlyph())
            for (const vdContour* contour : outline->GetContours()) {
                const int count = contour->GetPoints(points, tolerance);
                std::vector<gePoint2> loop;
                // Only the first count points are taken. Shifting them by the centre offset makes
                // them relative to the pen position, which is what the layout adds to them.
                for (int j = 0; j < count; ++j)
                    loop.push_back(points[static_cast<std::size_t>(j)] + gePoint2(ch->GetCentreOffset(), 0.0));
                // The closing point is dropped before the count is checked, so a loop of two
                // distinct points plus its repeated start is discarded as having no area.
                if (loop.size() > 1 && loop.front() == loop.back())
                    loop.pop_back();
                if (loop.size() >= 3)
                    glyph.outlines.push_back(std::move(loop));
            }
    }
    // A character the face lacks is stored too, with exists false, so it is not looked up again.
    return m_glyphs.emplace(key, std::move(glyph)).first->second;
}

namespace {

// The glyphs of a line at their pen positions, kerned pair by pair.
LaidLine LayLine(dxfTextOutlines& outlines, txtTtfFont& font, const std::wstring& text, double tolerance)
{
    LaidLine line;
    const txtKerningPairs* kerning = font.GetKerningPairs();
    double pen = 0.0;
    wchar_t previous = 0;
    for (wchar_t c : text) {
        const dxfTextOutlines::Glyph& glyph = outlines.GlyphOf(font, c, tolerance);
        // Skipping leaves both pen and previous alone: the missing character takes no width, and
        // its neighbours are kerned as if they stood side by side.
        if (!glyph.exists)
            continue;  // the face has no glyph for it
        if (previous && kerning)
            pen += kerning->GetKerning(static_cast<int32_t>(previous), static_cast<int32_t>(c));
        line.glyphs.push_back(&glyph);
        line.pens.push_back(pen);
        pen += glyph.advance;
        previous = c;
    }
    line.width = pen;
    return line;
}

}  // namespace
dxfTextOutlines::~dxfTextOutlines() = default;

txtTtfFont* dxfTextOutlines::FontFor(const dxfTextStyle& style)
{
    // The key holds what the style asked for, not what was found, so an unavailable face is
    // searched for once and then answered from the map, even when the answer is null.
    auto asked = std::make_tuple(style.family, style.fontFile, style.bold, style.italic);
    if (auto it = m_resolved.find(asked); it != m_resolved.end()) return it->second;
    // Compiled shape fonts are not TrueType faces; their names say nothing to fontconfig.
    const bool shapeFont = style.family.empty() && EndsWithNoCase(style.fontFile, ".shx");
    const std::wstring named = style.family.empty() ? FileStem(style.fontFile) : style.family;
    txtTtfFont* font = nullptr;
    if (!shapeFont && !named.empty()) {
        auto candidate = std::make_unique<txtTtfFont>(txtLogFont::Make(named, style.bold, style.italic), 1.0);
        // fontconfig always answers with some face; only one of the asked family (or the asked
        // file) counts, anything else is drawn in the fallback face.
        bool matched = !candidate->IsInvalid() && FoldName(candidate->GetFaceFamily()) == FoldName(named);
        // A file name may carry the weight, which the family name does not: "DejaVuSans-Bold.ttf"
        // folds to "dejavusansbold" and fails against the family "DejaVu Sans", but matches the
        // stem of the file that was found.
        if (!matched && !candidate->IsInvalid() && !style.fontFile.empty())
            matched = FoldName(FileStem(candidate->GetFilePath())) == FoldName(FileStem(style.fontFile));
        if (matched) {
            // The raw pointer stays good when m_fonts grows, since only the unique_ptr moves. A
            // candidate that did not match is destroyed at the end of this block, before any glyph
            // could be cached under its address.
            font = candidate.get();
            m_fonts.push_back(std::move(candidate));
        }
    }
    if (!font) {
        // Shared by all styles that fall back with the same weight and slant, so DejaVu Sans is
        // loaded once for each such pair. A null entry is not accepted here, so the load is tried
        // again for the next style.
        auto fallback = std::make_tuple(std::wstring(L"DejaVu Sans"), std::string(), style.bold, style.italic);
        if (auto it = m_resolved.find(fallback); it != m_resolved.end() && it->second) {
            font = it->second;
        } else {
            auto dejaVu = std::make_unique<txtTtfFont>(txtLogFont::Make(L"DejaVu Sans", style.bold, style.italic), 1.0);
            if (!dejaVu->IsInvalid()) {
                font = dejaVu.get();
                m_fonts.push_back(std::move(dejaVu));
            }
            m_resolved[fallback] = font;
        }
    }
    m_resolved[asked] = font;
    return font;
}

std::vector<std::vector<gePoint2>> dxfTextOutlines::Build(const dxfTextStyle& style, const dxfTextPlacement& p,
                                                          double tolerance)
{
    std::vector<std::vector<gePoint2>> outlines;
    txtTtfFont* font = FontFor(style);
    // Written as a negated comparison so that a NaN height is refused along with zero and negative
    // ones.
    if (!font || !(p.height > 0.0) || !std::isfinite(p.height)) return outlines;

    // Glyphs are flattened in cap heights and enlarged afterwards, so the tolerance is divided by
    // the enlargement: 0.001 at height 10 and width factor 2 becomes 0.001 / 20 = 0.00005. A width
    // factor below 1 counts as 1, because the height is not narrowed with it. The floor of 1e-12
    // keeps the divisor away from zero.
    const double glyphTolerance =
        tolerance / std::max(p.height * std::max(p.widthFactor > 0.0 ? p.widthFactor : 1.0, 1.0), 1e-12);
    const auto measure = [&](const std::wstring& text) { return LayLine(*this, *font, text, glyphTolerance).width; };
    std::vector<std::wstring> lines;
    for (const std::wstring& line : p.lines) {
        if (p.wrapWidth > 0.0) {
            // The wrap width is brought into cap heights to match measure: a width of 50 at height
            // 2.5 and factor 0.8 gives 50 / 2 = 25.
            const double limit = p.wrapWidth / (p.height * (p.widthFactor > 0 ? p.widthFactor : 1.0));
            for (auto& piece : Wrap(measure, line, limit)) lines.push_back(std::move(piece));
        } else {
            lines.push_back(line);
        }
    }
    const std::size_t n = lines.size();
    if (n == 0) return outlines;

    double h = p.height;
    double xFactor = p.widthFactor > 0.0 ? p.widthFactor : 1.0;
    double rotation = p.rotation;
    const double spacing = p.lineSpacing > 0.0 ? p.lineSpacing : h * 5.0 / 3.0;
    std::vector<LaidLine> laid;
    laid.reserve(n);
    double widest = 0.0;
    for (const auto& line : lines) {
        laid.push_back(LayLine(*this, *font, line, glyphTolerance));
        widest = std::max(widest, laid.back().width);
    }
    // Aligned text fills the span between its two points, scaling its height too; fitted text
    // stretches only across.
    const bool between = p.horizontal == 3 || p.horizontal == 5;
    if (between) {
        const gePoint2 d = p.second - p.anchor;
        const double span = std::hypot(d.x, d.y);
        if (span > 0.0 && widest > 0.0) {
            rotation = std::atan2(d.y, d.x);
            if (p.horizontal == 3) {
                h = span / (widest * xFactor);
            } else {
                xFactor = span / (widest * h);
            }
        }
    }
    double firstBaseline = 0.0;  // of the first line, from the anchor, in drawing units
    const double rows = static_cast<double>(n - 1) * spacing;
    switch (p.vertical) {
    case 1: firstBaseline = rows + font->GetDescent() * h; break;
    case 2: firstBaseline = (h + rows) / 2.0 - h; break;
    case 3: firstBaseline = -h; break;
    default: break;
    }
    // The "middle" justification overrides whatever vertical setting came with it.
    if (p.horizontal == 4) firstBaseline = -h / 2.0;

    const double shear = std::tan(p.oblique * std::numbers::pi / 180.0);
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (std::size_t i = 0; i < n; ++i) {
        const LaidLine& line = laid[i];
        const double width = line.width * h * xFactor;
        double dx = 0.0;
        // Each line is justified by its own width, not the widest. Left, aligned and fitted lines
        // keep dx at 0 and start at the anchor.
        if (p.horizontal == 1 || p.horizontal == 4) dx = -width / 2.0;
        else if (p.horizontal == 2) dx = -width;
        const double baseline = firstBaseline - static_cast<double>(i) * spacing;
        for (std::size_t k = 0; k < line.glyphs.size(); ++k) {
            const double pen = line.pens[k];
            for (const auto& loop : line.glyphs[k]->outlines) {
                std::vector<gePoint2> outline;
                outline.reserve(loop.size());
                for (const gePoint2& g : loop) {
                    double y = g.y * h;
                    // The slant uses y before the baseline is added, so each line leans about its
                    // own baseline and lower lines are not pushed sideways.
                    double x = (g.x + pen) * h * xFactor + y * shear + dx;
                    y += baseline;
                    // Mirroring comes after justification and before rotation, so it turns the
                    // whole text over about the anchor along the text's own axes. Backwards,
                    // left-justified text therefore runs to the left of the anchor.
                    if (p.backwards) x = -x;
                    if (p.upsideDown) y = -y;
                    outline.emplace_back(p.anchor.x + x * c - y * s, p.anchor.y + x * s + y * c);
                }
                outlines.push_back(std::move(outline));
            }
        }
    }
    return outlines;
}

std::wstring dxfTextOutlines::Decode(const std::string& bytes)
{
    std::wstring wide = utUtf8ToWide(bytes);
    // A replacement character in the result means the bytes were not valid UTF-8, unless the
    // drawing itself holds that character, encoded as EF BF BD.
    if (wide.find(L'\xFFFD') != std::wstring::npos && bytes.find("\xEF\xBF\xBD") == std::string::npos)
        return utNarrowToWide(bytes);
    return wide;
}

namespace {

// \U+XXXX at i (after the backslash's position); answers the character and moves i past it.
bool UnicodeEscape(const std::wstring& t, std::size_t& i, std::wstring& out)
{
    if (i + 6 < t.size() + 0 && (t[i + 1] == L'U' || t[i + 1] == L'u') && t[i + 2] == L'+') {
        unsigned value = 0;
        for (std::size_t k = 3; k < 7; ++k) {
            const wchar_t h = t[i + k];
            // Neither out nor i has been touched yet, so on false the caller can still treat the
            // backslash as ordinary text.
            if (!std::iswxdigit(static_cast<wint_t>(h))) return false;
            value = value * 16 + static_cast<unsigned>(std::iswdigit(static_cast<wint_t>(h)) ? h - L'0'
                                                                                            : (std::towlower(static_cast<wint_t>(h)) - L'a' + 10));
        }
        out += static_cast<wchar_t>(value);
        i += 7;
        return true;
    }
    return false;
}

}  // namespace

std::wstring dxfTextOutlines::PlainText(const std::wstring& t)
{
    std::wstring out;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == L'\\' && UnicodeEscape(t, i, out)) continue;
        if (t[i] == L'%' && i + 2 < t.size() && t[i + 1] == L'%') {
            const wchar_t code = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(t[i + 2])));
            if (std::iswdigit(static_cast<wint_t>(code))) {
                std::size_t k = i + 2;
                unsigned value = 0;
                // At most three digits are read: "%%1765" gives character 176, the degree sign,
                // followed by a plain "5". Fewer digits also work, so "%%65x" gives "Ax".
                while (k < t.size() && k < i + 5 && std::iswdigit(static_cast<wint_t>(t[k])))
                    value = value * 10 + static_cast<unsigned>(t[k++] - L'0');
                out += static_cast<wchar_t>(value);
                i = k;
                continue;
            }
            switch (code) {
            case L'd': out += L'\u00B0'; break;  // degree
            case L'p': out += L'\u00B1'; break;  // plus-minus
            case L'c': out += L'\u2300'; break;  // diameter
            case L'%': out += L'%'; break;
            case L'u': case L'o': case L'k': break;  // underline, overline, strike-through toggles
            // Unknown codes are kept as written, percent signs included.
            default: out.append(t, i, 3); break;
            }
            i += 3;
            continue;
        }
        out += t[i++];
    }
    return out;
}

std::vector<std::wstring> dxfTextOutlines::MTextLines(const std::wstring& t)
{
    // Starts with one line so that lines.back() is valid throughout, and an empty text gives one
    // empty line.
    std::vector<std::wstring> lines(1);
    // Codes that take a value up to the next semicolon.
    static const std::wstring withValue = L"ACcFfHQTWp";
    for (std::size_t i = 0; i < t.size();) {
        const wchar_t c = t[i];
        if (c == L'{' || c == L'}') {
            ++i;
            continue;
        }
        if (c != L'\\' || i + 1 >= t.size()) {
            lines.back() += c;
            ++i;
            continue;
        }
        if (UnicodeEscape(t, i, lines.back())) continue;
        const wchar_t code = t[i + 1];
        // Case matters here: \P breaks the line, while \p carries paragraph settings and is
        // skipped up to its semicolon.
        if (code == L'P' || code == L'X' || code == L'N') {
            lines.emplace_back();
            i += 2;
        } else if (code == L'~') {
            lines.back() += L' ';
            i += 2;
        } else if (code == L'\\' || code == L'{' || code == L'}') {
            lines.back() += code;
            i += 2;
        } else if (withValue.find(code) != std::wstring::npos) {
            const std::size_t end = t.find(L';', i + 2);
            // "\H2.5;Text" leaves "Text". Without a semicolon the rest of the text is taken as the
            // value and dropped.
            i = end == std::wstring::npos ? t.size() : end + 1;
        } else if (code == L'S') {
            // Stacked text ("1^2", "1/2", "1#2"): written on one line as a fraction.
            const std::size_t end = t.find(L';', i + 2);
            // The check for a lone trailing backslash above guarantees that i + 2 is at most the
            // size, so substr cannot throw even when nothing follows \S.
            std::wstring stack = t.substr(i + 2, (end == std::wstring::npos ? t.size() : end) - (i + 2));
            for (auto& ch : stack)
                if (ch == L'^' || ch == L'#') ch = L'/';
            lines.back() += stack;
            i = end == std::wstring::npos ? t.size() : end + 1;
        } else {
            // Toggles without a value (\L \l \O \o \K \k) and anything unknown.
            i += 2;
        }
    }
    // The percent codes are resolved only after splitting, so a character they produce is not read
    // as formatting: "%%123" yields a brace that stays in the text.
    for (auto& line : lines) line = PlainText(line);
    return lines;
}

/*
 * Lays a row of words along its owner's base curve, and measures, scales, kerns and archives it.
 * Characters enter through AddChar, which splits them into blank and non-blank words. Placement
 * begins in MakeWalker, which combines the owner's curve, justification and line offset with the
 * width from GetWidth; Walk then moves that walker from character to character and passes each
 * placement to a visitor. The owner is a plain pointer that must stay valid while the line uses
 * it, and a kerning change can call back into it to refit or lengthen the curve.
 */
#include "text/txtLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/gePoint2.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtBaseCurve.h"
#include "text/txtCurveWalker.h"
#include "text/txtFont.h"
#include "text/txtLineOwner.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtLine, CObject, 1)

txtLine::txtLine() = default;

txtLine::txtLine(txtLineOwner* owner, double offset, txtFont* font) : m_owner(owner), m_offset(offset)
{
    if (font)
        m_description = font->GetDescription();
}

txtLine::~txtLine() = default;

int txtLine::IndexOfWord(const txtWord* word) const
{
    for (size_t i = 0; i < m_words.size(); ++i)
        if (m_words[i].get() == word)
            return static_cast<int>(i);
    return -1;
}

bool txtLine::AddChar(txtChar* ch)
{
    if (!ch)
        return false;
    txtWord* last = m_words.empty() ? nullptr : m_words.back().get();
    // A change between blank and non-blank starts a new word, so "ab", two spaces and "c" make
    // three words. An empty last word takes either kind.
    if (!last || (!last->IsEmpty() && last->IsBlank() != ch->IsSpace())) {
        m_words.push_back(std::make_unique<txtWord>());
        last = m_words.back().get();
    }
    return last->AddChar(ch);
}

void txtLine::TrimBlankWords(bool start, bool end)
{
    if (start)
        while (!m_words.empty() && m_words.front()->IsBlank())
            m_words.erase(m_words.begin());
    if (end)
        while (!m_words.empty() && m_words.back()->IsBlank())
            m_words.pop_back();
}

void txtLine::Scale(double x, double y, double kerning, double space, double advance)
{
    // The line keeps its own running product of the factors besides scaling its characters.
    // GetHeight needs the y factor when there are no characters left to measure.
    m_xScale *= x;
    m_yScale *= y;
    m_kerningScale *= kerning;
    m_spaceScale *= space;
    for (const auto& w : m_words)
        for (const auto& c : w->GetChars())
            c->Scale(x, y, kerning, space, advance);
}

void txtLine::AddLetterSpacing(double d)
{
    for (const auto& w : m_words)
        for (const auto& c : w->GetChars())
            c->SetKerning(c->GetKerning() + d);
}

txtChar* txtLine::GetFirstChar() const
{
    // Words without characters are passed over, so null means that the whole line has none.
    for (const auto& w : m_words)
        if (txtChar* c = w->GetFirstChar())
            return c;
    return nullptr;
}

txtChar* txtLine::GetLastChar() const
{
    for (auto it = m_words.rbegin(); it != m_words.rend(); ++it)
        if (txtChar* c = (*it)->GetLastChar())
            return c;
    return nullptr;
}

double txtLine::GetWidth() const
{
    const txtChar* first = GetFirstChar();
    const txtChar* last = GetLastChar();
    if (!first || !last)
        return 0.0;
    double sum = 0.0;
    for (const auto& w : m_words)
        sum += w->GetTotalAdvance();
    // The width runs from the left edge of the first ink to the right edge of the last. With word
    // advances of 30, and ink width 4, centre offset 3 and total advance 10 for both end
    // characters, the first correction is 2 - 3 = -1 and the last takes off 10 - 5 = 5, which
    // leaves 24.
    sum += first->GetInkWidth() / 2.0 - first->GetCentreOffset();
    sum -= last->GetTotalAdvance() - (last->GetInkWidth() / 2.0 + last->GetCentreOffset());
    return sum;
}

double txtLine::GetSpaceWidth() const
{
    double sum = 0.0;
    for (const auto& w : m_words)
        if (w->IsBlank())
            sum += w->GetTotalAdvance();
    return sum;
}

int txtLine::GetCharCount() const
{
    int n = 0;
    for (const auto& w : m_words)
        n += w->GetCharCount();
    return n;
}

double txtLine::GetHeight() const
{
    double largest = 0.0;
    for (const auto& w : m_words)
        for (const auto& c : w->GetChars()) {
            double size = 1.0, ascent = 0.0, descent = 0.0;
            // An unreadable description counts as size 1, so the character still contributes its y
            // scale.
            if (!txtGetFontDescriptionSize(c->GetDescription(), size, ascent, descent))
                size = 1.0;
            largest = std::max(largest, size * c->GetYScale());
        }
    // Zero here usually means a line without characters; the line's own description then supplies
    // the height, and 1.0 is the last resort, so callers do not get 0.
    if (largest != 0.0)
        return largest;
    double size = 0.0, ascent = 0.0, descent = 0.0;
    if (txtGetFontDescriptionSize(m_description, size, ascent, descent) && size * m_yScale != 0.0)
        return size * m_yScale;
    return 1.0;
}

namespace {
// The glyph's extents in its own coordinates; false for a glyph without contours.
bool GlyphBox(const txtChar& c, geBox2& box)
{
    box.Reset();
    if (c.GetGlyph())
        c.GetGlyph()->AddExtentsTo(box);
    return !box.IsEmpty();
}
}  // namespace

double txtLine::GetAscent() const
{
    double top = 0.0;
    for (const auto& w : m_words)
        for (const auto& c : w->GetChars()) {
            geBox2 box;
            if (GlyphBox(*c, box))
                top = std::max(top, box.maxY);
        }
    // Without ink above the baseline, as in a line of spaces, the nominal height stands in.
    return top > 0.0 ? top : GetHeight();
}

// Both results start at the baseline, so ink lying wholly above it gives a lowest value of 0. A
// line without words returns false but still sets the outputs, to 0 and the nominal height.
bool txtLine::GetDescent(double& lowest, double& highest) const
{
    lowest = 0.0;
    highest = 0.0;
    if (m_words.empty()) {
        highest = GetHeight();
        return false;
    }
    for (const auto& w : m_words)
        for (const auto& c : w->GetChars()) {
            geBox2 box;
            if (GlyphBox(*c, box)) {
                lowest = std::min(lowest, box.minY);
                highest = std::max(highest, box.maxY);
            }
        }
    return true;
}

bool txtLine::IsBlank() const
{
    // all_of is true for an empty range, so a line without words counts as blank.
    return std::all_of(m_words.begin(), m_words.end(), [](const auto& w) { return w->IsBlank(); });
}

bool txtLine::MakeWalker(txtCurveWalker& walker) const
{
    if (!m_owner || !m_owner->GetBaseCurve() || !m_owner->GetBaseCurve()->IsUsable())
        return false;
    const double w = GetWidth();
    int mode = txtCurveWalker::atStart;
    double shift = 0.0;
    if (m_owner->GetJustification() == txtLineOwner::right) {
        // On a curve of length 100, text 30 wide starts at 70 when set right and at 50 - 15 = 35
        // when centred. Text wider than the curve starts at 0 in both cases, because Reset stops
        // at the start.
        mode = txtCurveWalker::atEnd;
        shift = -w;
    } else if (m_owner->GetJustification() == txtLineOwner::centred) {
        mode = txtCurveWalker::atMiddle;
        shift = -w / 2.0;
    }
    // The walker's offset follows the left-hand normal and the line offset counts the other way,
    // hence the minus sign: on a left-to-right curve a positive line offset lowers the line in y.
    walker = txtCurveWalker(m_owner->GetBaseCurve(), -m_owner->GetLineOffset(this), mode);
    if (shift != 0.0)
        walker.Reset(shift, mode);
    return true;
}

bool txtLine::GetPlacement(gePoint2& point, gePoint2& normal) const
{
    // This walker is only a placeholder for MakeWalker to assign over. If that fails, point and
    // normal keep the caller's values.
    txtCurveWalker walker(nullptr, 0.0, txtCurveWalker::atStart);
    if (!MakeWalker(walker))
        return false;
    point = walker.GetPoint();
    normal = walker.GetNormal();
    return true;
}

bool txtLine::Walk(const geMatrix3* matrix, bool adjustFirst, const std::function<bool(const txtPlacedChar&)>& visit) const
{
    txtCurveWalker walker(nullptr, 0.0, txtCurveWalker::atStart);
    if (!MakeWalker(walker))
        return false;
    const bool rotate = m_owner->RotatesWithCurve();
    bool first = true;
    // One record is reused for the whole walk, so a visitor that wants to keep a placement must
    // copy it.
    txtPlacedChar placed;
    for (const auto& word : m_words)
        for (const auto& c : word->GetChars()) {
            placed.word = word.get();
            placed.ch = c.get();
            placed.first = first;
            placed.pen = walker.GetPoint();
            placed.penNormal = walker.GetNormal();
            // The first step goes from the pen to the ink's middle, where the centred outline
            // belongs. With adjustFirst, the first character steps half its ink width instead, so
            // its ink begins right at the start point, as GetWidth assumes. Text running past the
            // curve's end wraps round.
            walker.Advance(first && adjustFirst ? c->GetInkWidth() / 2.0 : c->GetCentreOffset(), true);
            placed.centre = walker.GetPoint();
            placed.centreNormal = walker.GetNormal();
            placed.matrix = geMatrix3::Translation(placed.centre);
            if (rotate) {
                const double angle = gePoint2::AngleBetween(gePoint2(0.0, -1.0), placed.centreNormal) * 180.0 / std::numbers::pi;
                // Matrix products depend on order: keep the rotation to the right of the
                // translation and the caller's matrix to the left of both.
                placed.matrix = placed.matrix * geMatrix3::Rotation(gePoint2(0.0, 0.0), angle);
            }
            if (matrix)
                placed.matrix = *matrix * placed.matrix;
            // The rest of the advance completes the step: with centre offset 3 and total advance
            // 10, the moves are 3 and 7. An adjusted first character with ink width 4 moves 2 and
            // 7, so later characters shift by the same -1 that GetWidth counts.
            walker.Advance(c->GetTotalAdvance() - c->GetCentreOffset(), true);
            placed.next = walker.GetPoint();
            placed.nextNormal = walker.GetNormal();
            first = false;
            // A visitor returning false ends the walk early, but the result is still true; false
            // is kept for a line that cannot be placed.
            if (!visit(placed))
                return true;
        }
    return true;
}

gePoint2 txtLine::GetStartPoint() const
{
    if (!m_owner || !m_owner->GetBaseCurve())
        return {};
    // Justification is ignored here and in GetEndPoint: they give the ends of the line's track
    // along the curve, not the ends of its text.
    txtCurveWalker walker(m_owner->GetBaseCurve(), -m_owner->GetLineOffset(this), txtCurveWalker::atStart);
    return walker.GetPoint();
}

gePoint2 txtLine::GetEndPoint() const
{
    if (!m_owner || !m_owner->GetBaseCurve())
        return {};
    txtCurveWalker walker(m_owner->GetBaseCurve(), -m_owner->GetLineOffset(this), txtCurveWalker::atEnd);
    return walker.GetPoint();
}

bool txtLine::AdjustKerning(txtWord* word, txtChar* ch, bool leftHalf, bool tighten, double amount)
{
    const int wi = IndexOfWord(word);
    if (wi < 0 || !ch)
        return false;
    txtChar* target = ch;
    // The gap to the left of a character belongs to the kerning of the character before it, which
    // may be the last one of the previous word. At the start of the line there is no such gap, so
    // the call fails. In a blank word the given character itself is changed.
    if (leftHalf && !word->IsBlank()) {
        const auto& chars = word->GetChars();
        auto it = std::find_if(chars.begin(), chars.end(), [&](const auto& c) { return c.get() == ch; });
        if (it == chars.end())
            return false;
        if (it != chars.begin()) {
            target = (it - 1)->get();
        } else {
            if (wi == 0)
                return false;
            target = m_words[static_cast<size_t>(wi - 1)]->GetLastChar();
        }
    }
    if (!target)
        return false;
    const double advance = target->GetAdvance();
    // The step is a share of the character's own advance: with advance 10 and amount 0.05,
    // tightening takes 0.5 off the kerning and loosening adds 0.5.
    double kerning = tighten ? target->GetKerning() - advance * amount : target->GetKerning() + advance * amount;
    if (advance + kerning < advance / 10.0)
        kerning = -advance / 10.0;
    target->SetKerning(kerning);
    // Only loosening can make the text outgrow the curve.
    if (!tighten)
        CheckBaselineLength();
    return true;
}

void txtLine::CheckBaselineLength()
{
    if (!m_owner || !m_owner->GetBaseCurve())
        return;
    const double w = GetWidth();
    const double l = m_owner->GetBaseCurve()->GetTotalLength();
    if (m_owner->IsFitToCurve()) {
        if (w > 0.999 * l)
            m_owner->FitToCurve(1.0);
    } else if (w > 0.99 * l) {
        // The request leaves room to grow: a width of 99.5 on a curve of 100 asks for 109.45, so
        // small further steps need not trigger another extension at once.
        m_owner->ExtendBaseline(1.1 * w);
    }
}

void txtLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << static_cast<int32_t>(m_words.size());
        for (const auto& w : m_words)
            ar.WriteObject(w.get());
        // The owner is not written, so a line that has been read must get one before it can be
        // placed.
        ar << m_offset << m_description << m_xScale << m_yScale << m_kerningScale << m_spaceScale;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtLine::Serialize - wrong version");
    const int32_t count = txtReadCount(ar, 2);
    // Null words are dropped, because the loops over the words use each pointer without a test.
    // Words are appended, so the line should be empty before a read.
    for (int32_t i = 0; i < count; ++i)
        if (txtWord* w = txtReadOwned<txtWord>(ar, RUNTIME_CLASS(txtWord), "word"))
            m_words.emplace_back(w);
    ar >> m_offset >> m_description >> m_xScale >> m_yScale >> m_kerningScale >> m_spaceScale;
}

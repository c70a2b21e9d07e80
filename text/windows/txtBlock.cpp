/*
 * Holds text as lines of glyph characters set along a base curve, and builds, scales, picks, draws
 * and stores it. The text constructor cuts the string into lines and fills them from a font.
 * Drawing, picking, box selection and outline export then go through each line's Walk, which hands
 * a callback one placed character at a time until the callback returns false. Transform leaves the
 * lines and the base curve alone and gathers moves in a stored matrix, so a point from the drawing
 * must be taken back through the inverse before it is compared with untransformed lines.
 */
#include "text/windows/txtBlock.h"

#include <algorithm>
#include <cmath>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadView.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "text/txtCurveWalker.h"
#include "text/txtFont.h"
#include "text/txtRead.h"
#include "text/windows/txtAutoLayoutSettings.h"
#include "text/windows/txtCursorHitInfo.h"

IMPLEMENT_SERIAL(txtBlock, vcCadObject, 1)

namespace {

constexpr double baselineLength = 3000.0;

// How far the matrix stretches a diagonal of the given size: drawing tolerances shrink by it.
double MatrixStretch(const geMatrix3& m, double x, double y)
{
    // Subtracting the image of the origin cancels the translation. With a diagonal of about unit
    // length, a matrix that doubles everything gives about 2.
    return (m.TransformXY(gePoint2(x, y)) - m.TransformXY(gePoint2(0.0, 0.0))).Length();
}

// Crossing test of a point in a closed polygon.
bool InPolygon(const gePoint2& p, const gePoint2* poly, int n)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const gePoint2& a = poly[i];
        const gePoint2& b = poly[j];
        // The two y tests must differ, so a horizontal edge is skipped and the divisor is never
        // zero. Only crossings to the right of p count: in a square from 0 to 4, the point (1, 1)
        // meets just the edge at x = 4, one flip, so it is inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

txtBlock::txtBlock()
{
    utCreateNilUuid(m_storedGuid);
}

// Without a usable curve or a font the block stays without lines. Filling stops at the first
// character the font cannot supply: what was added before it stays, and the remaining lines are
// dropped.
txtBlock::txtBlock(const std::wstring& text, txtFont* font, double x, double y, const gePoint2& direction, bool vertical)
    : txtBlock()
{
    m_vertical = vertical;
    if (!CreateBaseline(gePoint2(x, y), direction) || !font)
        return;
    // Cut at LF, CR and CR LF; a break at the very end makes no extra line.
    std::vector<std::wstring> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            // Blank lines in the middle are kept: A, LF, LF, B gives three pieces, the second one
            // empty, while A, CR, LF, B, LF gives two.
            if (i + 1 < text.size())
                pieces.emplace_back();
            continue;
        }
        pieces.back() += c;
    }
    for (const std::wstring& piece : pieces)
        if (!AppendTextLine(piece, font))
            break;
    RecomputeBounds();
}

txtBlock::txtBlock(const txtBlock& source, const txtLine& line) : txtBlock()
{
    CopyAttributes(&source);
    if (source.m_baseline)
        m_baseline.reset(source.m_baseline->Clone());
    m_hasTransform = source.m_hasTransform;
    m_transform = source.m_transform;
    m_inverse = source.m_inverse;
    m_justification = source.m_justification;
    m_rotate = source.m_rotate;
    m_vertical = source.m_vertical;
    if (source.m_arcText)
        m_arcText = std::make_unique<txtArcText>(*source.m_arcText, this);
    // The line is copied by storing it to memory and loading it back. The inner scope closes the
    // storing archive before the file is rewound, so that all its data is there to read.
    try {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            const_cast<txtLine&>(line).Serialize(ar);
            ar.Close();
        }
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        auto copy = std::make_unique<txtLine>();
        copy->Serialize(ar);
        copy->SetOwner(this);
        m_lines.push_back(std::move(copy));
    } catch (const std::exception&) {
        // A line that cannot be copied leaves the new block empty.
        m_lines.clear();
    }
    if (!m_lines.empty() && txtAutoLayoutSettings::HasStoredSettings(&source))
        KeepLayoutSettingsOf(source, line);
    m_bounds.Reset();
}

void txtBlock::KeepLayoutSettingsOf(const txtBlock& source, const txtLine& line)
{
    // The line becomes text of its own at the place it was drawn, so the form can edit it again
    // as text at an anchor.
    auto& from = const_cast<txtBlock&>(source);
    // The units are read first and passed to both Load and Save, so width and height are carried
    // over without conversion.
    const bool metric = from.GetParameterBool(L"_txtAL_InMM", true);
    txtAutoLayoutSettings settings;
    std::wstring text;
    settings.Load(&from, text, metric);
    const int mode = m_justification == right ? txtCurveWalker::atEnd
                     : m_justification == centred ? txtCurveWalker::atMiddle
                                                  : txtCurveWalker::atStart;
    // The mode picks the start, middle or end of the source's curve to suit the justification, and
    // the negated offset leads from there to this line. The line must belong to source, as
    // GetLineOffset finds it by address. The matrix is applied afterwards because the curve is
    // kept untransformed.
    txtCurveWalker walker(source.m_baseline.get(), -source.GetLineOffset(&line), mode);
    settings.anchor = source.m_baseline ? walker.GetPoint() : gePoint2();
    if (!settings.anchor.IsUnset() && source.m_hasTransform)
        settings.anchor = source.m_transform.TransformXY(settings.anchor);
    double size = 0.0, ascent = 0.0, descent = 0.0;
    if (!txtGetFontDescriptionSize(line.GetDescription(), size, ascent, descent) || size == 0.0)
        size = 1.0;
    // Layout at an anchor wants a height, so the font's size is multiplied by the scale the line
    // was given: size 10 at a scale of 0.5 gives 5. A size that is zero or cannot be read counts
    // as 1.
    settings.height = size * line.GetYScale();
    text.clear();
    for (const auto& word : line.GetWords())
        for (const auto& ch : word->GetChars())
            text += static_cast<wchar_t>(ch->GetCode());
    settings.autoLayout = false;
    settings.Save(this, text, metric);
    txtLine& copy = *m_lines.front();
    // A later line's offset is its distance from the line before, which the new block does not
    // have. Moving the curve to the line's old start point takes the place of that offset.
    if (copy.GetOffset() > 0.0 && m_baseline && m_baseline->IsUsable()) {
        m_baseline->Transform(geMatrix3::Translation(line.GetStartPoint() - m_baseline->GetStartPoint()));
        copy.SetOffset(0.0);
    }
}

txtBlock::~txtBlock() = default;

// The current curve is replaced only when the new one has a contour. The direction should have
// length 1: from (0, 0) along (1, 0) the curve ends at (3000, 0).
bool txtBlock::CreateBaseline(const gePoint2& start, const gePoint2& direction)
{
    auto curve = std::make_unique<txtBaseCurve>(start, start + direction * baselineLength);
    if (!curve->HasContour())
        return false;
    m_baseline = std::move(curve);
    return true;
}

txtLine* txtBlock::AddLine(txtFont* font)
{
    // The offset is the distance from the previous line, so the first line gets 0; with a font of
    // size 10 each later line gets 15.
    const double offset = m_lines.empty() || !font ? 0.0 : 1.5 * font->GetSize();
    m_lines.push_back(std::make_unique<txtLine>(this, offset, font));
    return m_lines.back().get();
}

bool txtBlock::AppendTextLine(const std::wstring& text, txtFont* font)
{
    txtLine* line = AddLine(font);
    txtChar* previous = nullptr;
    for (wchar_t c : text) {
        txtChar* ch = font->GetChar(static_cast<int32_t>(c), previous);
        if (!ch || !ch->GetGlyph()) {
            // No line has taken this character yet, so it has to be deleted here.
            delete ch;
            return false;
        }
        if (!line->AddChar(ch))
            return false;
        previous = ch;
    }
    line->TrimBlankWords(true, true);
    return true;
}

// Takes ownership of the curve only when it returns true; on false the caller still owns it, which
// is why SetBaselineLength releases its pointer only after success. The present curve is refused
// because resetting the pointer to itself would delete it.
bool txtBlock::SetBaseCurve(txtBaseCurve* curve)
{
    if (!curve || curve == m_baseline.get() || !curve->HasContour())
        return false;
    m_baseline.reset(curve);
    RecomputeBounds();
    return true;
}

int txtBlock::IndexOfLine(const txtLine* line) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].get() == line)
            return static_cast<int>(i);
    return -1;
}

// Each line holds its distance from the line before, so offsets are summed: 0, 15 and 15 put the
// lines at 0, 15 and 30. The sum starts from the first line's own offset when the text is fitted
// to the curve, otherwise from the arc's inner offset, or 0 without an arc. Vertical text gets the
// sum with its sign changed.
double txtBlock::GetLineOffset(const txtLine* line) const
{
    if (m_lines.empty())
        return 0.0;
    const double base = m_fitToCurve ? m_lines.front()->GetOffset() : (m_arcText ? m_arcText->GetInnerOffset() : 0.0);
    if (!line)
        return base;
    double offset = base;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            offset += m_lines[i]->GetOffset();
        if (m_lines[i].get() == line)
            break;
    }
    return m_vertical ? -offset : offset;
}

double txtBlock::GetMaxLineWidth() const
{
    double w = 0.0;
    for (const auto& l : m_lines)
        w = std::max(w, l->GetWidth());
    return w;
}

bool txtBlock::FitToCurve(double fraction)
{
    const bool anyText = std::any_of(m_lines.begin(), m_lines.end(), [](const auto& l) { return !l->IsBlank(); });
    const double widest = GetMaxLineWidth();
    if (!anyText || m_lines.empty() || !m_baseline || widest <= 0.0)
        return false;
    // The 1.01 keeps the widest line about one per cent shorter than the space allowed: a curve of
    // 202 and a widest line of 100 give a factor of 2 at fraction 1. Using one factor for all
    // lines keeps their proportions.
    const double k = std::clamp(fraction, 0.01, 1.0) * m_baseline->GetTotalLength() / (widest * 1.01);
    for (const auto& l : m_lines)
        l->Scale(k, k, k, k, 1.0);
    RecomputeBounds();
    return true;
}

void txtBlock::ExtendBaseline(double length)
{
    if (!m_baseline || length <= m_baseline->GetTotalLength() || m_baseline->GetTotalLength() <= 0.0)
        return;
    auto reference = [&] {
        if (m_justification == right)
            return m_baseline->GetEndPoint();
        if (m_justification == centred)
            return m_baseline->GetMidPoint();
        return m_baseline->GetStartPoint();
    };
    // Scaling works from the origin and so shifts the curve. The point the justification hangs on
    // is therefore read before scaling and put back after it. A curve from x = 10 to 20, doubled,
    // runs from 20 to 40; left-justified text moves it back by 10, to 10 and 30.
    const gePoint2 before = reference();
    const double k = length / m_baseline->GetTotalLength();
    m_baseline->Transform(geMatrix3::Scaling(gePoint2(k, k)));
    m_baseline->Transform(geMatrix3::Translation(before - reference()));
    if (m_arcText && !m_fitToCurve)
        m_arcText->Rebuild();
    RecomputeBounds();
}

void txtBlock::SetBaselineLength(double length)
{
    if (!m_baseline || length <= 0.0 || !m_baseline->IsUsable())
        return;
    // The new curve is straight, from the old start towards the old end, so a bent baseline loses
    // its shape. When the two ends meet there is no direction to follow, and nothing changes.
    const gePoint2 start = m_baseline->GetStartPoint();
    const gePoint2 end = m_baseline->GetEndPoint();
    if (start.IsNear(end, 0.001))
        return;
    gePoint2 d = end - start;
    d.Normalise();
    auto curve = std::make_unique<txtBaseCurve>(start, start + d * length);
    if (SetBaseCurve(curve.get()))
        curve.release();
}

void txtBlock::SpaceLines(double x, bool spread, double height)
{
    if (m_lines.empty())
        return;
    double s = 1.0;
    if (spread && height > 0.0) {
        double sum = 0.0;
        double denominator = 0.0;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const double h = m_lines[i]->GetHeight();
            sum += h;
            if (i > 0)
                denominator += 0.5 * h;
        }
        // Finds the spacing at which the lines just fill the height. Three lines of height 10 in
        // 40 give a sum of 30 and a denominator of 10, so s is 1, later offsets are 15, and 10 +
        // 15 + 15 = 40. A height below the sum makes s negative and the lines overlap: 25 gives
        // -0.5 and offsets of 7.5.
        if (denominator > 0.0)
            s = (height - sum) / denominator;
    }
    if (m_baseline && m_baseline->IsUsable())
        m_baseline->Transform(geMatrix3::Translation(gePoint2(x - m_baseline->GetStartPoint().x, 0.0)));
    for (size_t i = 1; i < m_lines.size(); ++i) {
        const double h = m_lines[i]->GetHeight();
        m_lines[i]->SetOffset(h + 0.5 * h * s);
    }
    RecomputeBounds();
}

double txtBlock::GetWidthScale(double width) const
{
    const double widest = GetMaxLineWidth();
    return width <= 0.0 || widest <= 0.0 ? 1.0 : width / widest;
}

double txtBlock::GetHeightScale(double height) const
{
    if (height <= 0.0 || m_lines.empty())
        return 1.0;
    const txtLine& first = *m_lines.front();
    const txtLine& last = *m_lines.back();
    double lowest = 0.0, highest = 0.0;
    last.GetDescent(lowest, highest);
    // Measured from the top of the first line to the lowest point of the last: baselines 15 apart,
    // an ascent of 8 and a descent of 2 make 25, so a wanted height of 50 gives 2.
    const double sum = std::fabs(first.GetStartPoint().y - last.GetStartPoint().y) + first.GetAscent() + std::fabs(lowest);
    return sum == 0.0 ? 1.0 : height / sum;
}

double txtBlock::GetSpaceScale(double width) const
{
    const txtLine* widest = nullptr;
    for (const auto& l : m_lines)
        if (!widest || l->GetWidth() > widest->GetWidth())
            widest = l.get();
    if (!widest)
        return 1.0;
    const double s = widest->GetSpaceWidth();
    if (s <= 0.0)
        return 1.0;
    // Only the blanks may change. For a width of 100 and a line of 90 with 20 of it blank, the
    // letters keep 70 and the blanks grow from 20 to 30, a scale of 1.5. If the letters alone fill
    // the width, no positive scale exists and 1 is returned.
    const double scale = (width - (widest->GetWidth() - s)) / s;
    return scale > 0.0 ? scale : 1.0;
}

double txtBlock::GetLetterSpacing(double width) const
{
    if (width <= 0.0)
        return 0.0;
    const txtLine* widest = nullptr;
    for (const auto& l : m_lines)
        if (!widest || l->GetWidth() > widest->GetWidth())
            widest = l.get();
    if (!widest || widest->GetCharCount() <= 1)
        return 0.0;
    // Ten characters have nine gaps, so widening 91 to 100 adds 1 to each. The result is negative
    // when the line is wider than the wanted width.
    return (width - widest->GetWidth()) / (widest->GetCharCount() - 1);
}

bool txtBlock::HitTestCharacter(const gePoint2& point, txtTextHit* hit)
{
    if (!hit)
        return false;
    *hit = txtTextHit();
    if (point.IsUnset())
        return false;
    const geBox2 bounds = GetBounds();
    if (bounds.IsEmpty() || !bounds.Contains(point, 0.0))
        return false;
    // The bounds are in drawing coordinates, but the lines below are walked without the matrix, so
    // the point is taken back only after the bounds test.
    const gePoint2 p = m_hasTransform ? m_inverse.TransformXY(point) : point;
    for (const auto& line : m_lines) {
        const double ascent = line->GetAscent();
        line->Walk(nullptr, false, [&](const txtPlacedChar& c) {
            // The middle of the character adds a third pair of corners, so the cell can bend with
            // the curve. The line from cell[1] to cell[4] divides it into the halves that leftHalf
            // tells apart.
            const gePoint2 cell[6] = {c.pen,
                                      c.centre,
                                      c.next,
                                      c.next + c.nextNormal * ascent,
                                      c.centre + c.centreNormal * ascent,
                                      c.pen + c.penNormal * ascent};
            if (!InPolygon(p, cell, 6))
                return true;
            hit->kind = c.word->IsBlank() ? txtTextHit::blankWord : txtTextHit::character;
            hit->leftHalf = gePoint2::Orientation(p, cell[1], cell[4]) > 0;
            hit->ch = c.ch;
            hit->word = c.word;
            hit->line = line.get();
            hit->block = this;
            return false;
        });
        if (hit->kind != txtTextHit::none)
            return true;
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The gap goes to the first line whose baseline has the point on its positive side, since
        // that line's offset is what MoveHitItem changes. The first line has no gap before it.
        if (gePoint2::Orientation(p, m_lines[i]->GetStartPoint(), m_lines[i]->GetEndPoint()) <= 0)
            continue;
        if (i == 0)
            return false;
        hit->kind = txtTextHit::lineGap;
        hit->line = m_lines[i].get();
        hit->block = this;
        return true;
    }
    return false;
}

bool txtBlock::MoveHitItem(const txtTextHit& hit, bool tighten, double amount, double lineAmount)
{
    // The lookup compares addresses only, so a hit on a line this block no longer holds is refused
    // before that line is used.
    const int index = IndexOfLine(hit.line);
    if (hit.block != this || index < 0)
        return false;
    if (hit.kind == txtTextHit::lineGap) {
        if (index == 0)
            return false;
        txtLine& line = *hit.line;
        const double h = line.GetHeight();
        const double step = h * lineAmount;
        const double offset = tighten ? line.GetOffset() - step : line.GetOffset() + step;
        // The offset never goes below the line's height. With height 10 and lineAmount 0.1,
        // tightening takes 15 to 14, but 10 stays 10.
        line.SetOffset(std::max(offset, h));
    } else if (hit.kind == txtTextHit::blankWord || hit.kind == txtTextHit::character) {
        if (!hit.word || !hit.ch || !hit.line->AdjustKerning(hit.word, hit.ch, hit.leftHalf, tighten, amount))
            return false;
    } else {
        return false;
    }
    RecomputeBounds();
    return true;
}

vcCadObjectList* txtBlock::ExplodeLines() const
{
    auto list = std::make_unique<vcCadObjectList>(true);
    for (const auto& line : m_lines) {
        if (line->GetWordCount() == 0)
            continue;
        list->AddTail(new txtBlock(*this, *line));
    }
    return list->IsEmpty() ? nullptr : list.release();
}

// The copy is a round trip through Serialize, so a field left out there is missing from the copy
// too. It gets an identity of its own, and an exception on the way gives null.
vcCadObject* txtBlock::Clone() const
{
    try {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            const_cast<txtBlock*>(this)->Serialize(ar);
            ar.Close();
        }
        file.Seek(0, CFile::begin);
        CArchive ar(&file, CArchive::load);
        auto copy = std::make_unique<txtBlock>();
        copy->Serialize(ar);
        copy->NewGuid();
        return copy.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void txtBlock::Transform(const geMatrix3& m)
{
    m_hasTransform = true;
    // The new matrix goes on the left, the order DrawTransformed uses too, so the preview agrees
    // with the block once it is moved.
    m_transform = m * m_transform;
    geMatrix3 inverse;
    if (m_transform.Inverse(inverse))
        m_inverse = inverse;
    IncrementEditCount();
    InvalidateBounds();
}

void txtBlock::DrawLines(vcCadView* view, const geMatrix3* matrix, bool xorMode)
{
    // Contours are turned into points in glyph coordinates and transformed afterwards, so a matrix
    // that enlarges the text calls for a finer tolerance to keep curves equally smooth.
    double tolerance = view->GetWorldPickTolerance() / 6.0;
    if (matrix) {
        const double stretch = MatrixStretch(*matrix, 0.7777, 0.777);
        if (stretch > 0.0)
            tolerance /= stretch;
    }
    std::vector<gePoint2>& points = view->GetScratchPoints();
    for (const auto& line : m_lines)
        line->Walk(matrix, true, [&](const txtPlacedChar& c) {
            if (const vdContourGroup* glyph = c.ch->GetGlyph())
                for (const vdContour* contour : glyph->GetContours()) {
                    const int n = contour->GetPoints(points, tolerance);
                    if (n <= 0)
                        continue;
                    for (int i = 0; i < n; ++i)
                        points[static_cast<size_t>(i)] = c.matrix.TransformXY(points[static_cast<size_t>(i)]);
                    view->DrawPointArray(points, n, xorMode);
                }
            return true;
        });
}

void txtBlock::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    if (!view)
        return;
    if (!owner)
        SelectPen(view, layer);
    DrawLines(view, OutputMatrix(), false);
}

void txtBlock::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (!view)
        return;
    view->SelectPen(colour, false);
    const geMatrix3 matrix = m_hasTransform ? m * m_transform : m;
    DrawLines(view, &matrix, true);
}

bool txtBlock::HitTest(vCursorHitQuery& query)
{
    if (!query.view)
        return false;
    for (const auto& line : m_lines) {
        txtCursorHitInfo* found = nullptr;
        line->Walk(OutputMatrix(), true, [&](const txtPlacedChar& c) {
            const vdContourGroup* glyph = c.ch->GetGlyph();
            if (!glyph)
                return true;
            geMatrix3 inverse;
            if (!c.matrix.Inverse(inverse))
                return true;
            // Taking the cursor into glyph coordinates saves transforming each outline, but the
            // tolerance must be scaled as well: 2 at a stretch of 4 becomes 0.5, compared as the
            // square 0.25.
            const gePoint2 local = inverse.TransformXY(query.point);
            const double stretch = MatrixStretch(c.matrix, 0.7071, 0.7071);
            const double t = stretch > 0.0 ? query.tolerance / stretch : query.tolerance;
            const double t2 = t * t;
            for (vdContour* contour : glyph->GetContours()) {
                int index = 0;
                for (const vdSpan* span : contour->GetSpans()) {
                    int kind = 0;
                    gePoint2 at;
                    double parameter = 0.0;
                    // Nodes are tried before the outline of the same span, so an end point wins
                    // over the line leading to it. The search stops at the first span within
                    // tolerance, which need not be the nearest one.
                    if (query.mode & vCursorHitQuery::nodes) {
                        const gePoint2 s = span->GetStart().XY();
                        const gePoint2 e = span->GetEnd().XY();
                        const double ds = (s - local).LengthSquared();
                        const double de = (e - local).LengthSquared();
                        const bool end = de <= ds;
                        if ((end ? de : ds) < t2) {
                            kind = vCursorHitInfo::node;
                            at = end ? e : s;
                            parameter = end ? 1.0 : 0.0;
                        }
                    }
                    if (!kind && (query.mode & vCursorHitQuery::anyPoint)) {
                        gePoint2 nearest;
                        if (span->GetClosestPoint(local, nullptr, &nearest, t / 10.0) < t2) {
                            kind = vCursorHitInfo::outline;
                            at = nearest;
                        }
                    }
                    if (kind) {
                        found = new txtCursorHitInfo(kind, this, c.matrix.TransformXY(at), query.point);
                        found->ch = c.ch;
                        found->word = c.word;
                        found->contour = contour;
                        found->parameter = parameter;
                        found->spanIndex = index;
                        found->matrix = c.matrix;
                        return false;
                    }
                    ++index;
                }
            }
            return true;
        });
        if (found) {
            found->line = line.get();
            query.SetResult(found);
            return true;
        }
    }
    return false;
}

bool txtBlock::IsInBox(const geBox2& box, bool crossing, vcCadView* view)
{
    const double tolerance = view ? view->GetWorldPickTolerance() / 6.0 : 0.01;
    std::vector<gePoint2> scratch;
    std::vector<gePoint2>& points = view ? view->GetScratchPoints() : scratch;
    bool anyPassed = false;
    for (const auto& line : m_lines) {
        // Characters combine into words and words into lines the same way: all-mode fails at the
        // first failure, any-mode passes at the first success.
        bool linePassed = false;
        bool lineFailed = false;
        const txtWord* word = nullptr;
        bool wordPassed = false;
        bool wordFailed = false;
        // Folds a finished word into the line's result. A change of word triggers it, and since no
        // change follows the last word, it must be called once more after the walk.
        auto closeWord = [&] {
            if (!word)
                return;
            const bool passes = crossing ? wordPassed : (!wordFailed && wordPassed);
            if (passes)
                linePassed = true;
            else
                lineFailed = true;
        };
        line->Walk(OutputMatrix(), true, [&](const txtPlacedChar& c) {
            if (c.word != word) {
                closeWord();
                word = c.word;
                wordPassed = wordFailed = false;
            }
            bool any = false;
            bool all = true;
            const vdContourGroup* glyph = c.ch->GetGlyph();
            // A character without an outline is judged by its origin. With no points to test it
            // would otherwise never touch the box and yet count as wholly inside.
            if (!glyph || glyph->IsEmpty()) {
                const bool in = box.Contains(c.matrix.TransformXY(gePoint2(0.0, 0.0)), 0.0);
                any = in;
                all = in;
            } else {
                for (const vdContour* contour : glyph->GetContours()) {
                    const int n = contour->GetPoints(points, tolerance);
                    for (int i = 0; i < n; ++i) {
                        const bool in = box.Contains(c.matrix.TransformXY(points[static_cast<size_t>(i)]), 0.0);
                        any = any || in;
                        all = all && in;
                    }
                }
            }
            if (crossing ? any : all)
                wordPassed = true;
            else
                wordFailed = true;
            // Decided early: any-mode by a success, all-mode by a failure.
            return crossing ? !any : all;
        });
        closeWord();
        const bool passes = crossing ? linePassed : (linePassed && !lineFailed);
        // One touched line settles crossing mode, and one failed line settles the other. A line
        // without words does neither, so a block with no words gives false.
        if (crossing && passes)
            return true;
        if (!crossing && !passes && line->GetWordCount() > 0)
            return false;
        anyPassed = anyPassed || passes;
    }
    return anyPassed;
}

bool txtBlock::AppendContours(vdContourGroup& group, double, bool* allMarked)
{
    bool ok = true;
    for (size_t i = 0; i < m_lines.size() && ok; ++i) {
        // Copies reach the group only once their line is complete. If one fails, this line's
        // copies are deleted, while earlier lines stay in the group although false is returned.
        std::vector<vdContour*> collected;
        m_lines[i]->Walk(OutputMatrix(), true, [&](const txtPlacedChar& c) {
            if (const vdContourGroup* glyph = c.ch->GetGlyph())
                for (const vdContour* contour : glyph->GetContours()) {
                    vdContour* copy = contour->Clone();
                    if (!copy) {
                        ok = false;
                        return false;
                    }
                    copy->Transform(c.matrix);
                    copy->SetUuid(GetGuid());
                    collected.push_back(copy);
                }
            return true;
        });
        if (!ok) {
            for (vdContour* c : collected)
                delete c;
            break;
        }
        // Lines alternate direction, so a cutter moving from line to line does not run back.
        if (i % 2 == 1)
            std::reverse(collected.begin(), collected.end());
        for (vdContour* c : collected)
            group.AddContour(c);
    }
    // The flag is only cleared here and never set to true, so a caller can start with true and
    // pass it to several objects in turn.
    if (allMarked && (!TestState(vcStateMark20) || !TestState(vcStateMark40)))
        *allMarked = false;
    return ok;
}

geBox2 txtBlock::LineBounds(const txtLine& line) const
{
    geBox2 box;
    std::vector<gePoint2> points;
    if (line.GetWordCount() == 0) {
        gePoint2 p, normal;
        // Without words there are no outlines to measure, so a segment of the line's height at its
        // place gives the blank line a box. Its ends are transformed here because GetPlacement is
        // not given the matrix.
        if (line.GetPlacement(p, normal)) {
            gePoint2 q = p + normal * line.GetHeight();
            if (m_hasTransform) {
                p = m_transform.TransformXY(p);
                q = m_transform.TransformXY(q);
            }
            box.AddPoint(p);
            box.AddPoint(q);
        }
        return box;
    }
    line.Walk(OutputMatrix(), true, [&](const txtPlacedChar& c) {
        if (const vdContourGroup* glyph = c.ch->GetGlyph())
            for (const vdContour* contour : glyph->GetContours()) {
                const int n = contour->GetPoints(points, 0.01);
                for (int i = 0; i < n; ++i)
                    box.AddPoint(c.matrix.TransformXY(points[static_cast<size_t>(i)]));
            }
        return true;
    });
    return box;
}

void txtBlock::RecomputeBounds()
{
    m_bounds.Reset();
    for (const auto& line : m_lines) {
        const geBox2 box = LineBounds(*line);
        if (!box.IsEmpty())
            m_bounds.AddBox(box);
    }
    // A selected block on an arc is redrawn with its handles, which may stand outside the text.
    if (IsSelected() && m_arcText) {
        const geBox2 handles = m_arcText->GetHandleBounds();
        if (!handles.IsEmpty())
            m_bounds.AddBox(handles);
    }
}

// An existing arc layout is kept and counts as success. A new one that reports itself invalid is
// dropped, and the block stays as it was.
bool txtBlock::CreateArcText()
{
    if (m_arcText)
        return true;
    auto arc = std::make_unique<txtArcText>(this);
    if (arc->IsInvalid())
        return false;
    m_arcText = std::move(arc);
    return true;
}

// Values must be read in exactly the order they are written. The last three stand behind version
// tests, so an older archive leaves them as they are. A further field belongs after them, with a
// higher version number in both the writing and the check.
void txtBlock::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint32_t(4) << static_cast<int32_t>(m_lines.size());
        for (const auto& l : m_lines)
            ar.WriteObject(l.get());
        ar.Write(&m_storedGuid, sizeof m_storedGuid);
        ar << m_storedInteger;
        ar.WriteObject(m_baseline.get());
        ar << m_justification << m_rotate << m_hasTransform;
        m_transform.Serialize(ar);
        m_inverse.Serialize(ar);
        ar.WriteObject(m_arcText.get());
        ar << m_vertical << m_fitToCurve << m_lastInteger;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > 4)
        throw PersistError(L"txtLine::Serialize - wrong version");
    // An exception after this point leaves the block partly loaded. Clone therefore loads into a
    // fresh block, which its unique pointer frees on failure.
    m_lines.clear();
    const int32_t count = txtReadCount(ar, 2);
    for (int32_t i = 0; i < count; ++i) {
        txtLine* line = txtReadOwned<txtLine>(ar, RUNTIME_CLASS(txtLine), "text line");
        if (!line)
            continue;
        line->SetOwner(this);
        m_lines.emplace_back(line);
    }
    ar.ReadExact(&m_storedGuid, sizeof m_storedGuid);
    ar >> m_storedInteger;
    m_baseline.reset(txtReadOwned<txtBaseCurve>(ar, RUNTIME_CLASS(txtBaseCurve), "baseline"));
    ar >> m_justification >> m_rotate >> m_hasTransform;
    m_transform.Serialize(ar);
    m_inverse.Serialize(ar);
    m_arcText.reset(txtReadOwned<txtArcText>(ar, RUNTIME_CLASS(txtArcText), "arc layout"));
    if (m_arcText)
        m_arcText->SetOwner(this);
    if (version >= 2)
        ar >> m_vertical;
    if (version >= 3)
        ar >> m_fitToCurve;
    if (version >= 4)
        ar >> m_lastInteger;
    // Bounds are not stored, so a box from the earlier content must not remain.
    m_bounds.Reset();
}

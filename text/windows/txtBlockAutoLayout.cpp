// The automatic layouts of a text block: into a box within margins and constraints, and at an
// anchor with a height.
#include <algorithm>

#include "text/txtConstraints.h"
#include "text/windows/txtBlock.h"

namespace {

// A block without lines counts as blank as well, so both layouts refuse it before they change
// anything.
bool AllBlank(const txtBlock& block)
{
    for (int i = 0; i < block.GetLineCount(); ++i)
        if (!block.GetLine(i)->IsBlank())
            return false;
    return true;
}

}  // namespace

bool txtBlock::LayoutInBox(const geBox2& box, const txtConstraints& c)
{
    if (AllBlank(*this) || box.IsEmpty() || !(box.GetWidth() > 0.0) || !(box.GetHeight() > 0.0))
        return false;
    m_justification = c.GetJustification();
    const double left = c.GetLeft().GetSize(box.GetWidth());
    const double available = box.GetWidth() - left - c.GetRight().GetSize(box.GetWidth());
    const double bottom = c.GetBottom().GetSize(box.GetHeight());
    const double availableHeight = box.GetHeight() - c.GetTop().GetSize(box.GetHeight()) - bottom;
    // The smaller of the two factors is the limit and scales its own direction; the constraint
    // setting decides the other. With e = 2 and m = 3 the width limits: vertical setting 0 scales
    // by 2 both ways, setting 2 by 2 across and 3 up.
    const double e = GetWidthScale(available);
    const double m = GetHeightScale(availableHeight);
    double sx = 1.0, sy = 1.0;
    bool spread = false, stretchSpaces = false, letterSpacing = false;
    if (m > e) {
        // The width is the limit.
        sx = e;
        switch (c.GetVertical()) {
        case 0: sy = e; break;
        case 1: sy = e; spread = true; break;
        case 2: sy = m; break;
        default: break;
        }
    } else {
        sy = m;
        switch (c.GetHorizontal()) {
        case 0: sx = m; break;
        case 1: sx = m; stretchSpaces = true; break;
        case 2: sx = m; letterSpacing = true; break;
        case 3: sx = e; break;
        default: break;
        }
    }
    for (const auto& line : m_lines)
        line->Scale(sx, sy, sx, sx, 1.0);
    SpaceLines(box.minX + left, spread, availableHeight);
    if (stretchSpaces) {
        // Measured on the lines as scaled above, so this step has to stay behind the scaling loop.
        const double s = GetSpaceScale(available);
        for (const auto& line : m_lines)
            line->Scale(1.0, 1.0, 1.0, s, 1.0);
    }
    if (letterSpacing) {
        const double d = GetLetterSpacing(available);
        for (const auto& line : m_lines)
            line->AddLetterSpacing(d);
    }
    RecomputeBounds();
    const geBox2 bounds = GetBounds();
    const double cy = bounds.IsEmpty() ? 0.0 : (bounds.minY + bounds.maxY) / 2.0;
    // These shifts match the baseline length of 1.5 times the available width set below. For a
    // width of 100 the baseline is 150 long: starting at -50 it ends at 100, the right edge, and
    // starting at -25 its middle falls on 50, the centre.
    const double shift = m_justification == right ? -0.5 * available : m_justification == centred ? -0.25 * available : 0.0;
    if (m_baseline)
        m_baseline->Transform(geMatrix3::Translation(gePoint2(shift, box.minY + bottom + availableHeight / 2.0 - cy)));
    SetBaselineLength(1.5 * available);
    RecomputeBounds();
    return true;
}

bool txtBlock::LayoutAtAnchor(double height, const gePoint2& anchor, int justification)
{
    if (AllBlank(*this) || !(height > 0.0) || anchor.IsUnset() || m_lines.empty())
        return false;
    m_justification = m_vertical ? 0 : justification;
    const double first = m_lines.front()->GetHeight();
    if (!(first > 0.0))
        return false;
    const double k = height / first;
    for (const auto& line : m_lines)
        line->Scale(k, k, k, k, 1.0);
    SpaceLines(0.0, false, 0.0);
    RecomputeBounds();
    const geBox2 bounds = GetBounds();
    const double e = bounds.IsEmpty() ? 0.0 : (m_vertical ? bounds.GetHeight() : bounds.GetWidth());
    // As in LayoutInBox, but the end or the middle of the baseline, 1.1 times the text's extent
    // long, comes to lie on the anchor.
    const double shift = m_justification == right ? -1.1 * e : m_justification == centred ? -0.55 * e : 0.0;
    if (m_baseline)
        m_baseline->Transform(geMatrix3::Translation(gePoint2(shift + anchor.x, anchor.y)));
    SetBaselineLength(1.1 * e);
    RecomputeBounds();
    return true;
}

/*
 * Holds a bar's range, start and position as integers and turns them into a percentage, pixel
 * columns and pane text. StepForward and AnimateBusy both move the bar through SetPos, so one set
 * of limits covers them. StartBusy comes before AnimateBusy, because it sets the step length and
 * the clock marks that pace the animation. The drawing and text methods only read this state, and
 * text widths come from a function the caller passes in.
 */
#include "util/controls/CSkinProgressModel.h"

#include <algorithm>

namespace {
int Rescale(int v, int oldLower, int oldSpan, int newLower, int newSpan)
{
    // An empty old range has no proportion to keep and would divide by zero.
    if (oldSpan == 0)
        return newLower;
    // The product is formed in 64 bits, as two large ints would overflow. The division truncates:
    // 50 in 0..100 moved to 0..7 gives 3.
    return newLower + static_cast<int>(static_cast<int64_t>(v - oldLower) * newSpan / oldSpan);
}
}  // namespace

void CSkinProgressModel::SetRange(int lower, int upper, int step, bool rescale)
{
    // This runs before the bounds are replaced, since Rescale needs the old ones.
    if (rescale) {
        const int oldSpan = m_upper - m_lower, newSpan = upper - lower;
        for (int* v : {&m_prevStart, &m_start, &m_prevPos, &m_pos})
            *v = Rescale(*v, m_lower, oldSpan, lower, newSpan);
    }
    m_lower = lower;
    m_upper = upper;
    m_step = step;
}

int CSkinProgressModel::SetPos(int pos)
{
    // The min and max let a range run downwards, as std::clamp needs its limits in order.
    pos = std::max(std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper)), m_start);
    m_prevPos = m_pos;
    m_pos = pos;
    return m_prevPos;
}

int CSkinProgressModel::SetStart(int start)
{
    start = std::min(std::clamp(start, std::min(m_lower, m_upper), std::max(m_lower, m_upper)), m_pos);
    int previous = m_start;
    m_prevStart = m_start;
    m_start = start;
    return previous;
}

int CSkinProgressModel::StepForward()
{
    return SetPos(m_pos + m_step);
}

void CSkinProgressModel::StartBusy(int periodMs, bool bounce, uint32_t nowMs)
{
    m_busy = true;
    m_stepMs = std::max(periodMs / 100, 10);
    // Equal marks make the first AnimateBusy due at once; with no time elapsed, the lower clamp
    // still moves it one step.
    m_lastTick = m_nextTick = nowMs;
    m_animPos = 0;
    m_up = true;
    m_bounce = bounce;
}

int CSkinProgressModel::AnimateBusy(uint32_t nowMs)
{
    // Paced by the clock, not by the number of calls; a long pause moves at most 20 steps.
    if (static_cast<int32_t>(nowMs - m_nextTick) < 0)
        return m_animPos;
    int steps = static_cast<int>((nowMs - m_lastTick) / static_cast<uint32_t>(m_stepMs));
    steps = std::clamp(steps, 1, 20);
    // Leftover time is dropped: 105 ms at 20 ms per step moves 5 steps, and the other 5 ms are not
    // carried over.
    m_lastTick = nowMs;
    m_animPos += m_up ? steps : -steps;
    if (m_animPos < 0) {
        m_animPos = 0;
        if (m_bounce)
            m_up = true;
    } else if (m_animPos > 99) {
        // From 95, ten steps up reach 105: a bouncing bar stops at 99 and turns back, another
        // starts again at 0.
        if (m_bounce) {
            m_animPos = 99;
            m_up = false;
        } else {
            m_animPos = 0;
        }
    }
    SetPos(m_animPos);
    m_nextTick = nowMs + static_cast<uint32_t>(m_stepMs);
    return m_animPos;
}

CSkinProgressModel::Extents CSkinProgressModel::ComputeExtents(int clientWidth, int cellWidth) const
{
    // With a width of 120, cells of 10 and range 0..100, position 50 puts the end cell at 10 + 50
    // = 60, and position 100 puts it at 110, the right limit. The start cell stays at least one
    // cell left of the end cell.
    Extents x;
    const int a = cellWidth;
    x.right = clientWidth - a;
    const int usable = clientWidth - 2 * a;
    const int64_t span = m_upper - m_lower;
    if (span == 0) {  // an empty range has nothing to fill
        x.end = a;
        x.start = 0;
        return x;
    }
    x.end = a + static_cast<int>(static_cast<int64_t>(m_pos - m_lower) * usable / span);
    x.end = std::min(x.end, x.right);
    x.start = static_cast<int>(static_cast<int64_t>(m_start - m_lower) * usable / span);
    x.start = std::min(x.start, x.end - a);
    return x;
}

int CSkinProgressModel::GetPercent() const
{
    const int span = m_upper - m_lower;
    return span == 0 ? 0 : static_cast<int>(static_cast<int64_t>(m_pos - m_lower) * 100 / span);
}

std::wstring CSkinProgressModel::NumberText(int textMode) const
{
    if (textMode != 1)
        return {};
    return L" (" + std::to_wstring(GetPercent()) + L"%)";
}

std::wstring CSkinProgressModel::ShortenText(std::wstring text, int reserve, int available, const Measure& measure)
{
    // Dots already there come off first, so they are not doubled; a text that then fits is shown
    // without them.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, L"...") == 0)
        text.erase(text.size() - 3);
    if (text.empty())
        return text;
    const int width = measure(text);
    if (width + reserve <= available)
        return text;
    const int dots = measure(L"...");
    // Shortening would save nothing here, so the text stays whole even though it is too wide.
    if (dots + measure(text.substr(0, 1)) >= width)
        return text;
    reserve += dots / 2;
    while (text.size() > 1 && measure(text) + reserve > available)
        text.pop_back();
    return text + L"...";
}

CSkinProgressModel::Pane CSkinProgressModel::ComposePane(const std::wstring& callerText, int textMode, int paneWidth,
                                                         const Measure& measure) const
{
    const std::wstring number = NumberText(textMode);
    const int spaces = measure(L"  ");
    const int available = paneWidth - 3;
    // The number's width is set aside first, so only the caller's text is shortened.
    const int reserve = (number.empty() ? 0 : measure(number)) + spaces;
    Pane pane;
    pane.text = ShortenText(callerText, reserve, available, measure) + number;
    const int left = pane.text.empty() ? 0 : measure(pane.text) + spaces;
    pane.barLeft = std::clamp(left, 2, std::max(paneWidth, 2));
    // Replaced after barLeft is computed, so the blank does not push the bar to the right.
    if (pane.text.empty())
        pane.text = L" ";
    return pane;
}

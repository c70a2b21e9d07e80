/*
 * Gives the interactive tools their default behaviour: mouse and key handlers that mostly do
 * nothing, a coordinate tip, snapping and mouse capture. Snap combines a tool's own alignment,
 * supplied by the SnapToolHorizontal and SnapToolVertical overrides, with what the snap manager
 * finds. CaptureMouse remembers the view so that ReleaseMouse or OnCaptureLost can end the drag
 * later. The tip's record, m_tip, is shared by the show and hide methods, and the old tip has to
 * be erased before a new one is drawn.
 */
#include "drawing/vcCadTool.h"

#include <cmath>
#include <cwctype>

#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vcToolKeys.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSnapManager.h"
#include "util/utNumberFormat.h"

IMPLEMENT_DYNAMIC(vcCadTool, CObject)

vcCadTool::vcCadTool(const std::wstring& name, const vcToolRoles& roles) : m_name(name), m_roles(roles)
{
}

vcCadTool::~vcCadTool()
{
    // The saved background is an overlay item of the view; without the view there is nothing to
    // erase, so the record is only dropped.
    m_tip = {};
}

bool vcCadTool::IsNamed(const wchar_t* name) const
{
    if (!name || !*name)
        return false;
    const std::wstring other(name);
    // Equal lengths are settled first, so the loop can index both names with one counter.
    if (other.size() != m_name.size())
        return false;
    for (size_t i = 0; i < other.size(); ++i)
        if (std::towlower(other[i]) != std::towlower(m_name[i]))
            return false;
    return true;
}

vcCadLayerManager* vcCadTool::GetLayerManager() const
{
    return m_roles.view ? &m_roles.view->GetLayers() : nullptr;
}

bool vcCadTool::Activate(vcCadView*)
{
    return true;
}

void vcCadTool::Deactivate(vcCadView* view)
{
    // The tip has to go while the view is at hand, as the destructor has none to erase it from. An
    // override that skips this base call must hide the tip itself.
    HideCoordinateTip(view);
}

void vcCadTool::Draw(vcCadView*, bool) {}
void vcCadTool::OnUndoRedo(bool) {}
void vcCadTool::OnLButtonDown(vcCadView*, unsigned, vcPixel, gePoint2) {}
void vcCadTool::OnLButtonUp(vcCadView*, unsigned, vcPixel, gePoint2) {}
void vcCadTool::OnRButtonDown(vcCadView*, unsigned, vcPixel, gePoint2) {}
void vcCadTool::OnRButtonUp(vcCadView*, unsigned, vcPixel, gePoint2) {}

void vcCadTool::OnMouseMove(vcCadView*, unsigned, vcPixel, gePoint2 point)
{
    ShowStatusPosition(point);
}

void vcCadTool::OnKeyDown(vcCadView*, int, int, unsigned, vcPixel, gePoint2) {}

bool vcCadTool::TakesKey(int key, unsigned modifiers) const
{
    // Other modifier bits are masked off, since the comparison is exact and a stray flag would
    // make a listed key fail to match.
    const vcToolKey wanted{key, modifiers & (MK_SHIFT | MK_CONTROL)};
    for (const vcToolKey& k : vcToolKeysOf(GetRuntimeClass()))
        if (k == wanted)
            return true;
    return false;
}
void vcCadTool::OnLButtonDblClk(vcCadView*, unsigned, vcPixel, gePoint2) {}

void vcCadTool::OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point)
{
    if (!m_captured)
        return;
    // Set before the release handler runs, so that a ReleaseMouse call inside an override clears
    // the state without asking the view to release a capture it no longer has.
    m_captureLost = true;
    OnLButtonUp(view, vcIsKeyDown(VK_SHIFT) ? MK_SHIFT : 0u, pixel, point);
    // Does nothing if the handler has already released; otherwise it clears the capture state for
    // handlers that do not.
    ReleaseMouse();
    m_captureLost = false;
}

void vcCadTool::ShowCoordinateTip(vcCadView* view, const vcPixel& pixel, const gePoint2& point)
{
    if (!view || !GetSnapManager().displayCursorText || point.IsUnset())
        return;
    std::wstring text = L"X:";
    text += utFormatLength(point.x);
    text += L"\nY:";
    text += utFormatLength(point.y);
    // Uses the old record in m_tip, so it must come before DrawTextLabel, which is handed the same
    // record for the new label.
    HideCoordinateTip(view);
    vcPixelRect box;
    view->DrawTextLabel(text, pixel.x + m_tipOffsetX, pixel.y + m_tipOffsetY, box, &m_tip, true, 6, 0);
}

void vcCadTool::ShowTipText(vcCadView* view, const std::wstring& text, int x, int y, int placement)
{
    if (!view)
        return;
    HideCoordinateTip(view);
    vcPixelRect box;
    view->DrawTextLabel(text, x, y, box, &m_tip, true, placement, 0);
}

void vcCadTool::HideCoordinateTip(vcCadView* view)
{
    // An id of 0 marks that no tip is shown, which makes repeated calls harmless.
    if (m_tip.id == 0)
        return;
    if (view)
        view->RestoreBackground(m_tip, m_tip.rect);
    m_tip = {};
}

bool vcCadTool::SnapToolHorizontal(vcCadView*, const gePoint2&, gePoint2&)
{
    return false;
}

bool vcCadTool::SnapToolVertical(vcCadView*, const gePoint2&, gePoint2&)
{
    return false;
}

bool vcCadTool::Snap(vcCadView* view, const gePoint2& raw, gePoint2& snapped, int& cursor, const gePoint2& reference)
{
    if (!m_snapping || !view)
        return false;
    // Dividing by the scale turns the on-screen pick distance into drawing units: 5 at a scale of
    // 10 gives 0.5.
    const double tolerance = view->pickTolerance / view->GetScale();
    // Holding shift suspends snapping, the tool's own alignment included.
    if (vcIsKeyDown(VK_SHIFT))
        return false;
    auto& manager = GetSnapManager();
    gePoint2 toolPoint;
    int toolCursor = 0;
    bool toolHorizontal = false;
    bool toolVertical = false;
    // The horizontal alignment is asked first, and the vertical one only when it declines, so at
    // most one of the two flags is set.
    if (SnapToolHorizontal(view, raw, toolPoint)) {
        toolHorizontal = true;
        toolCursor = manager.GetCursor(vcSnapHorizontalAlign);
    } else if (SnapToolVertical(view, raw, toolPoint)) {
        toolVertical = true;
        toolCursor = manager.GetCursor(vcSnapVerticalAlign);
    }
    gePoint2 out;
    int managerCursor = 0;
    const int kind = manager.Snap(raw, out, tolerance, &managerCursor, reference);
    if (kind == vcSnapNothing) {
        if (!toolHorizontal && !toolVertical)
            return false;
        snapped = toolPoint;
        cursor = toolCursor;
        return true;
    }
    // The tool's vertical alignment fixes x and the manager's horizontal line fixes y, so both
    // hold at their crossing: tool point (4, 9) and manager point (7, 2) give (4, 2).
    if (toolVertical && (kind == vcSnapHorizontalGuide || kind == vcSnapHorizontalAlign)) {
        snapped = gePoint2(toolPoint.x, out.y);
        cursor = manager.GetCursor(vcSnapGuideCrossing);
        return true;
    }
    if (toolHorizontal && (kind == vcSnapVerticalGuide || kind == vcSnapVerticalAlign)) {
        snapped = gePoint2(out.x, toolPoint.y);
        cursor = manager.GetCursor(vcSnapGuideCrossing);
        return true;
    }
    // From here the manager's result replaces the tool's alignment, for instance when both are
    // horizontal.
    cursor = managerCursor;
    if (manager.snapLengths && !reference.IsUnset()) {
        const double b = 3.0 / view->GetScale();
        // Along a guide only the free coordinate is adjusted, so the point stays on the line it
        // snapped to.
        if (kind == vcSnapHorizontalGuide || kind == vcSnapHorizontalAlign) {
            out.x = reference.x + RoundSnapLength(out.x - reference.x, b);
        } else if (kind == vcSnapVerticalGuide || kind == vcSnapVerticalAlign) {
            out.y = reference.y + RoundSnapLength(out.y - reference.y, b);
        } else if (kind == vcSnapAngular) {
            const gePoint2 v = out - reference;
            const double length = std::sqrt(v.LengthSquared());
            // Scaling the vector changes the length and keeps the angle: with the reference at (0,
            // 0), point (3, 4) has length 5, and a rounded length of 10 would give (6, 8). The
            // test avoids dividing by 0 when the point lies on the reference.
            if (length > 0.0)
                out = reference + v * (RoundSnapLength(length, b) / length);
        }
    }
    snapped = out;
    return true;
}

void vcCadTool::CaptureMouse(vcCadView* view)
{
    if (m_captured || !view)
        return;
    view->CaptureMouse();
    m_captureView = view;
    m_captured = true;
}

void vcCadTool::ReleaseMouse()
{
    if (!m_captured)
        return;
    // A capture already lost is not released again, but the fields below are cleared either way so
    // the next CaptureMouse works.
    if (m_captureView && !m_captureLost)
        m_captureView->ReleaseMouse();
    m_captureView = nullptr;
    m_captured = false;
}

void vcCadTool::ShowStatusPosition(const gePoint2& point)
{
    if (m_roles.view)
        vcDrawingShell::Get().SetCursorPositionText(!point.IsUnset(), point.x, point.y, 0.0, false);
}

gePoint2 vcCadTool::NudgeVector(int key, const vcCadView* view, bool shift, bool ctrl)
{
    if (!view)
        return {0.0, 0.0};
    double step = view->pickTolerance / view->GetScale();
    // Shift wins when both keys are down. With a pick distance of 5 at scale 10 the step is 0.5,
    // or 2.5 with shift and 0.1 with ctrl.
    if (shift)
        step *= 5.0;
    else if (ctrl)
        step /= 5.0;
    switch (key) {
    case VK_LEFT: return {-step, 0.0};
    case VK_UP: return {0.0, step};
    case VK_RIGHT: return {step, 0.0};
    case VK_DOWN: return {0.0, -step};
    default: return {0.0, 0.0};
    }
}

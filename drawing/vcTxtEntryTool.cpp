/*
 * Adds text placement to the selection tool. Mouse events go to the base class first, and the
 * cursor and the form are then handled according to the selection it leaves. The form is looked up
 * each time it is needed and may be absent. Leaving the tool closes it.
 */
#include "drawing/vcTxtEntryTool.h"

#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vcSelectionList.h"

IMPLEMENT_DYNAMIC(vcTxtEntryTool, vcSelectTool)

vcTxtEntryTool::vcTxtEntryTool(const std::wstring& name, const vcToolRoles& roles)
    : vcSelectTool(name, roles, true, true)
{
}

void vcTxtEntryTool::ShowTextCursor()
{
    // Only the plain arrow is replaced, so a cursor the base class chose for a handle stays
    // visible.
    if (m_cursor == cursorArrow)
        m_cursor = cursorText;
}

bool vcTxtEntryTool::Activate(vcCadView* view)
{
    const bool ok = vcSelectTool::Activate(view);
    ShowTextCursor();
    return ok;
}

bool vcTxtEntryTool::HandleEnabled(uint32_t bits)
{
    if (!vcSelectTool::HandleEnabled(bits))
        return false;
    m_flagBits &= ~static_cast<uint32_t>(vcOpRotate);
    return true;
}

void vcTxtEntryTool::Deactivate(vcCadView* view)
{
    if (view) {
        vcViewHost* doc = GetViewHost();
        if (!doc)
            return;
        if (!Selection()->IsEmpty())
            doc->RedrawView(true);
    }
    vcCadTool::Deactivate(view);
    if (auto* form = vcGetDrawingFormAs<vcTextAutoLayoutFormOps>())
        form->Close();
}

void vcTxtEntryTool::OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcSelectTool::OnLButtonUp(view, flags, pixel, point);
    ShowTextCursor();
    // The base class has handled the release by now, so a selection that is not empty means no
    // anchor is wanted.
    if (point.IsUnset() || !GetViewHost() || !Selection()->IsEmpty())
        return;
    auto* form = vcGetDrawingFormAs<vcTextAutoLayoutFormOps>();
    if (form && !form->IsAutoLayout())
        form->SetAnchorPoint(point.x, point.y);
}

void vcTxtEntryTool::OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point)
{
    vcSelectTool::OnMouseMove(view, flags, pixel, point);
    ShowTextCursor();
}

void vcTxtEntryTool::Draw(vcCadView* view, bool before)
{
    vcSelectTool::Draw(view, before);
    if (!before || !view || Selection()->IsEmpty())
        return;
    auto* form = vcGetDrawingFormAs<vcTextAutoLayoutFormOps>();
    if (!form || !form->IsAutoLayout())
        return;
    const geBox2 box = form->GetTextBox();
    if (box.IsEmpty())
        return;
    // The first corner is repeated to close the outline: a box from (0, 0) to (30, 10) gives (0,
    // 0), (30, 0), (30, 10), (0, 10), (0, 0).
    const gePoint2 corners[5] = {box.Min(), gePoint2(box.maxX, box.minY), box.Max(), gePoint2(box.minX, box.maxY),
                                 box.Min()};
    view->SelectPen(layoutBoxColour, false);
    view->DrawPolyline(corners, 5, false);
}

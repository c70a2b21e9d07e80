/*
 * Refreshes a lone selected bitmap's palette on activation and redraws the view. A lone object of
 * another kind stays selected, several objects are deselected, and an empty selection needs no
 * redraw.
 */
#include "drawing/vcBitmapSelectTool.h"

#include "drawing/vcViewHost.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcSelectionList.h"

IMPLEMENT_DYNAMIC(vcBitmapSelectTool, vcSelectTool)

vcBitmapSelectTool::vcBitmapSelectTool(const std::wstring& name, const vcToolRoles& roles)
    : vcSelectTool(name, roles, true, false)
{
}

bool vcBitmapSelectTool::Activate(vcCadView* view)
{
    vcSelectTool::Activate(view);
    vcViewHost* doc = GetViewHost();
    if (!doc)
        return true;
    vcSelectionList& selection = doc->GetSelectionList();
    if (selection.GetCount() == 1) {
        if (auto* bitmap = dynamic_cast<vcCadBitmap*>(selection.GetHead()); bitmap && bitmap->IsSelected()) {
            bitmap->UpdateDisplayPalette(view);
            doc->RedrawView(true);
        }
    } else if (!selection.IsEmpty()) {
        doc->DeselectAll();
        doc->RedrawView(true);
    }
    return true;
}

void vcBitmapSelectTool::Deactivate(vcCadView* view)
{
    vcSelectTool::Deactivate(view);
    // The redraw follows the base call because vcCadBitmap::Draw picks the palette state again
    // from the active tool.
    if (vcViewHost* doc = GetViewHost())
        doc->RedrawView(true);
}

/*
 * Paints a colour swatch over each row after the base class has drawn it, and gives the tool's
 * name as the tip for the row's icon. Both look up the row in the model by its index, and both
 * first check that the model has it.
 */
#include "operations/CToolListCtrlEx.h"

#include "operations/uiToolpathListModel.h"

CToolListCtrlEx::CToolListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 const uiToolpathListModel& model)
    : CListCtrlEx(parent, id, pos, size, LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_OWNERDRAWFIXED), m_model(model)
{
    SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    SetCellToolTips(true);
}

utLVRect CToolListCtrlEx::GetSwatchRect(int item) const
{
    utLVRect row;
    GetItemRect(item, row, LVIR_BOUNDS);
    return {row.left + SwatchLeft, row.top, row.left + SwatchLeft + SwatchSize, row.top + SwatchSize};
}

void CToolListCtrlEx::DrawItem(CListPainter& dc, int item)
{
    CListCtrlEx::DrawItem(dc, item);
    if (item < 0 || item >= m_model.GetCount())
        return;
    const uiToolpathListModel::Row row = m_model.GetRow(item);
    // A row without its own colour gets the window colour, which covers whatever the base class
    // drew there.
    dc.FillSolidRect(GetSwatchRect(item), row.ownColour ? row.colour : dc.GetSysColour(CListPainter::COLOR_WINDOW));
}

std::wstring CToolListCtrlEx::GetToolTipText(int item, int, unsigned hitFlags, bool&)
{
    if (!(hitFlags & LVHT_ONITEMICON) || item < 0 || item >= m_model.GetCount())
        return {};
    return m_model.GetRow(item).toolName;
}

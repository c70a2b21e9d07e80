// The list of toolpaths in the toolpath list panel and the toolpath management window: an
// extended list with check boxes and sub-item images whose rows carry, beside the tool's icon, a
// small swatch of the toolpath's own colour, and whose icon shows the tool's name as its tooltip.
#pragma once
#include "util/controls/CListCtrlEx.h"

class uiToolpathListModel;

class CToolListCtrlEx : public CListCtrlEx {
public:
    static constexpr int SwatchLeft = 19;
    static constexpr int SwatchSize = 5;

    CToolListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    const uiToolpathListModel& model);

    void DrawItem(CListPainter& dc, int item) override;
    // The tool's name over a row's icon, nothing elsewhere.
    std::wstring GetToolTipText(int item, int subItem, unsigned hitFlags, bool& labelTip) override;
    // Where the swatch of a row lies, in the rows' coordinates.
    utLVRect GetSwatchRect(int item) const;

private:
    const uiToolpathListModel& m_model;
};

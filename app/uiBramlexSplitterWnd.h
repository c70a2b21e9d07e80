// The toolpath pane's content: two rows, the toolpath list above and the toolpath toolbox below.
// A form that wants the whole pane hides the list row; removing it brings the list back at its
// former height. The bar keeps 175 pixels from either edge while it is dragged.
#pragma once
#include <wx/splitter.h>

#include "app/BramlexAppToolbox.h"

class uiBramlexSplitterWnd : public wxSplitterWindow, public BramlexToolboxRowHost {
public:
    static constexpr int EdgeDistance = 175;
    // The outer border, one pixel: the toolboxes' background above and left, this below and right.
    static constexpr int BorderWidth = 1;
    static inline const wxColour BorderBottomRight{128, 156, 185};
    static wxColour GetBorderTopLeft();

    explicit uiBramlexSplitterWnd(wxWindow* parent);
    // Makes list the upper row and toolbox the lower row; the splitter takes title as its label.
    // Nothing happens when one of them is missing.
    bool Attach(wxWindow* list, BramlexAppToolbox* toolbox, const wxString& title);

    void HideUpperRow() override;
    void ShowUpperRow() override;
    void ShowLowerRow();
    bool IsUpperHidden() const { return m_upperHidden; }
    wxWindow* GetUpperWindow() const { return m_upper; }
    BramlexAppToolbox* GetLowerWindow() const { return m_lower; }

protected:
    // The rows inside the border.
    void SizeWindows() override;

private:
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_upper = nullptr;
    BramlexAppToolbox* m_lower = nullptr;
    bool m_upperHidden = false;
    int m_upperHeight = EdgeDistance;
};

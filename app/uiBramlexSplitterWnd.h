// The toolpath pane's content: two rows, the toolpath list above and the toolpath toolbox below.
// A form that wants the whole pane hides the list row; removing it brings the list back at its
// former height. The bar keeps 175 pixels from either edge while it is dragged.
#pragma once
#include <wx/splitter.h>

#include "app/BramlexAppToolbox.h"

class uiBramlexSplitterWnd : public wxSplitterWindow, public BramlexToolboxRowHost {
public:
    static constexpr int EdgeDistance = 175;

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

private:
    wxWindow* m_upper = nullptr;
    BramlexAppToolbox* m_lower = nullptr;
    bool m_upperHidden = false;
    int m_upperHeight = EdgeDistance;
};

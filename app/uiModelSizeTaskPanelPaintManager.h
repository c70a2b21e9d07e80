// The drawing toolbox's theme: the job material's size at the bottom of the panel, when the panel
// is tall enough and no form (other than a full-height one) is shown.
#pragma once
#include <array>
#include <string>

#include "app/uiBramlexInfoTaskPanelPaintManager.h"

class uiModelSizeTaskPanelPaintManager : public uiBramlexInfoTaskPanelPaintManager {
public:
    uiModelSizeTaskPanelPaintManager(int style, bool blend, int offset, bool information);
    void PaintInformation(wxDC& dc, BramlexTaskPanel& panel) override;
    // The title and the three lines painted last, for the tests; empty when nothing was painted.
    const std::wstring& GetPaintedTitle() const { return m_paintedTitle; }
    const std::array<std::wstring, 3>& GetPaintedLines() const { return m_paintedLines; }

private:
    std::wstring m_title;
    std::array<std::wstring, 3> m_labels;
    std::wstring m_paintedTitle;
    std::array<std::wstring, 3> m_paintedLines;
};

// The toolpath toolbox's theme: the current toolpath's tool, feeds, positions, depth and unusual
// tolerances under the toolbox's icons, while no form is shown.
#pragma once
#include <wx/gdicmn.h>

#include <string>
#include <vector>

#include "app/BramlexInfoArea.h"
#include "app/uiBramlexInfoTaskPanelPaintManager.h"

class mcToolpath;

class uiToolpathInfoTaskPanelPaintManager : public uiBramlexInfoTaskPanelPaintManager {
public:
    uiToolpathInfoTaskPanelPaintManager(int style, bool blend, int offset, bool information);
    void PaintInformation(wxDC& dc, BramlexTaskPanel& panel) override;
    // What the area shows of a toolpath, in the job's units.
    // The toolpath's lines' values; lengths and rates in the job's units.
    static BramlexInfoArea::Toolpath Describe(mcToolpath& toolpath, bool jobMetric);
    // The lines painted last (none when nothing was painted), for the tests.
    const std::vector<BramlexInfoArea::Line>& GetPaintedLines() const { return m_painted; }
    // Where each text of those lines went, in the panel's scrolled coordinates.
    const std::vector<wxRect>& GetPaintedRects() const { return m_paintedRects; }

private:
    std::vector<BramlexInfoArea::Line> m_painted;
    std::vector<wxRect> m_paintedRects;
    int m_valueColumn = 0;
};

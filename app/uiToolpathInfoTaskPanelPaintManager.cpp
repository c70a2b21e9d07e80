#include "app/uiToolpathInfoTaskPanelPaintManager.h"

#include <wx/dc.h>
#include <wx/dcscreen.h>

#include <algorithm>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utParameter.h"
#include "util/utStringTable.h"

uiToolpathInfoTaskPanelPaintManager::uiToolpathInfoTaskPanelPaintManager(int style, bool blend, int offset,
                                                                         bool information)
    : uiBramlexInfoTaskPanelPaintManager(style, blend, offset, information)
{
    // The values line up after the widest label.
    wxScreenDC screen;
    int widest = 0;
    for (unsigned id : {181u, 271u, 171u, 172u, 173u, 215u, 216u, 217u, 170u, 763u, 764u})
        widest = std::max(widest, screen.GetTextExtent(wxString(utGetString(id))).x);
    m_valueColumn = widest + 12;
}

BramlexInfoArea::Toolpath uiToolpathInfoTaskPanelPaintManager::Describe(mcToolpath& toolpath, bool jobMetric)
{
    BramlexInfoArea::Toolpath info;
    info.name = toolpath.GetName();
    if (const mcTool* tool = toolpath.GetTool()) {
        const mcToolData& data = tool->GetToolData();
        // Tool names are kept in the Windows code page ("V-Bit 60°"): the tool decodes its own.
        info.toolName = tool->GetName();
        info.toolNumber = data.GetToolNumber();
        // The rates in the job's lengths, beside its other lengths (a metric drill in an inch
        // job in in/min).
        const int32_t units = mcToolData::RateUnitsInJobLengths(data.GetRateUnits(), jobMetric);
        info.plungeRate = mcToolData::ConvertRate(data.GetPlungeRate(), data.GetRateUnits(), units);
        // A drill only plunges: its G-code feeds at the plunge rate, and it has no feed rate of
        // its own to show.
        info.feedRate = tool->GetKind() == mcToolDrill
                            ? info.plungeRate
                            : mcToolData::ConvertRate(data.GetFeedRate(), data.GetRateUnits(), units);
        info.rateUnits = mcToolData::GetRateUnitsLabel(units);
        info.spindleSpeed = data.GetSpindleSpeed();
    }
    const mcToolpathPosData& position = toolpath.GetPosData();
    info.homeX = position.m_homeX;
    info.homeY = position.m_homeY;
    info.homeZ = position.m_homeZ;
    info.safeZ = position.GetSafeZ();
    info.lowestZ = toolpath.GetMoveStatistics().lowestZ;
    const mcMaterialBlock& block = GetJobMaterialBlock();
    info.zOnSurface = block.GetZOriginMode() == mcMaterialBlock::ZSurface;
    info.thickness = block.GetThickness();
    const utParameterList& parameters = toolpath.GetParameterList();
    for (const wchar_t* name : {L"_2dToolpathTolerance", L"_TessakToolpathTolerance"})
        if (parameters.HasParameter(name, utParamDouble)) {
            info.tolerance2d = toolpath.GetDouble(name, 0);
            break;
        }
    if (parameters.HasParameter(L"_3dToolpathTolerance", utParamDouble))
        info.tolerance3d = toolpath.GetDouble(L"_3dToolpathTolerance", 0);
    return info;
}

void uiToolpathInfoTaskPanelPaintManager::PaintInformation(wxDC& dc, BramlexTaskPanel& panel)
{
    m_painted.clear();
    m_paintedRects.clear();
    BramlexAppToolbox* toolbox = panel.GetToolbox();
    if (panel.GetGroups().empty() || (toolbox && toolbox->HasForm()))
        return;
    mcToolpath* toolpath = theToolpathManager.GetCurrentToolpath();
    if (!toolpath)
        return;
    const bool metric = GetBramlexApp().IsJobMetric();
    m_painted = BramlexInfoArea::ToolpathLines(Describe(*toolpath, metric), metric,
                                               GetBramlexApp().GetUnitLabel(), utGetString(180), utGetString(218));
    // Below the icon groups, from the information offset down.
    int y = m_offset;
    for (BramlexTaskPanelGroup* group : panel.GetGroups())
        y = std::max(y, panel.CalcUnscrolledPosition(group->GetRect().GetBottomLeft()).y + m_e);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int h = m_lineHeight;
    const int titleLeft = 10;
    const int labelLeft = 20;
    // The values line up after the widest label, moved left as far as the labels allow when the
    // pane is too narrow for the widest value; a value that still does not fit goes below its
    // label, so that none is cut off at the pane's edge.
    const int right = panel.GetClientSize().x - 6;
    int widestLabel = 0;
    int widestValue = 0;
    for (size_t i = 1; i < m_painted.size(); ++i)
        if (m_painted[i].label != 0) {
            widestLabel = std::max(widestLabel, dc.GetTextExtent(wxString(utGetString(m_painted[i].label))).x);
            widestValue = std::max(widestValue, dc.GetTextExtent(wxString(m_painted[i].text)).x);
        }
    const int valueLeft = std::max(labelLeft + widestLabel + 8, std::min(labelLeft + m_valueColumn, right - widestValue));
    m_paintedRects.clear();
    const auto draw = [&](const wxString& text, int x, int at) {
        dc.DrawText(text, x, at);
        m_paintedRects.emplace_back(wxPoint(x, at), dc.GetTextExtent(text));
    };
    for (size_t i = 0; i < m_painted.size(); ++i) {
        const BramlexInfoArea::Line& line = m_painted[i];
        y += i == 0 ? 0 : h + (i <= 2 ? 5 : 0);
        y += line.extraGapThirds * h / 3;
        switch (line.colour) {
        case BramlexInfoArea::Line::Depth: dc.SetTextForeground(wxColour(150, 50, 50)); break;
        case BramlexInfoArea::Line::Tolerance: dc.SetTextForeground(wxColour(50, 50, 150)); break;
        default: dc.SetTextForeground(m_bottom.ChangeLightness(60));
        }
        if (i == 0) {
            draw(wxString(utGetString(line.label)), titleLeft, y);
        } else if (line.label == 0) {
            draw(wxString(line.text), labelLeft, y);
        } else {
            draw(wxString(utGetString(line.label)), labelLeft, y);
            const wxString value(line.text);
            if (valueLeft + dc.GetTextExtent(value).x > right) {
                y += h;
                draw(value, labelLeft + 10, y);
            } else {
                draw(value, valueLeft, y);
            }
        }
    }
}

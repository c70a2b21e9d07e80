#include "app/uiToolpathInfoTaskPanelPaintManager.h"

#include <wx/dc.h>
#include <wx/dcscreen.h>

#include "app/BramlexApp.h"
#include "app/BramlexAppToolbox.h"
#include "app/BramlexTaskPanel.h"
#include "app/BramlexTaskPanelGroup.h"
#include "tools/mcTool.h"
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

BramlexInfoArea::Toolpath uiToolpathInfoTaskPanelPaintManager::Describe(mcToolpath& toolpath)
{
    BramlexInfoArea::Toolpath info;
    info.name = toolpath.GetName();
    if (const mcTool* tool = toolpath.GetTool()) {
        const mcToolData& data = tool->GetToolData();
        if (const char* name = data.GetName())
            info.toolName = wxString::FromUTF8(name).ToStdWstring();
        info.toolNumber = data.GetToolNumber();
        info.feedRate = data.GetFeedRate();
        info.plungeRate = data.GetPlungeRate();
        info.rateUnits = data.GetRateUnitsLabel();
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
    BramlexAppToolbox* toolbox = panel.GetToolbox();
    if (panel.GetGroups().empty() || (toolbox && toolbox->HasForm()))
        return;
    mcToolpath* toolpath = theToolpathManager.GetCurrentToolpath();
    if (!toolpath)
        return;
    m_painted = BramlexInfoArea::ToolpathLines(Describe(*toolpath), GetBramlexApp().IsJobMetric(),
                                               GetBramlexApp().GetUnitLabel(), utGetString(180), utGetString(218));
    // Below the icon groups, from the information offset down.
    int y = m_offset;
    for (BramlexTaskPanelGroup* group : panel.GetGroups())
        y = std::max(y, panel.CalcUnscrolledPosition(group->GetRect().GetBottomLeft()).y + m_e);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int h = m_lineHeight;
    const int titleLeft = 10;
    const int labelLeft = 20;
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
            dc.DrawText(wxString(utGetString(line.label)), titleLeft, y);
        } else if (line.label == 0) {
            dc.DrawText(wxString(line.text), labelLeft, y);
        } else {
            dc.DrawText(wxString(utGetString(line.label)), labelLeft, y);
            dc.DrawText(wxString(line.text), labelLeft + m_valueColumn, y);
        }
    }
}

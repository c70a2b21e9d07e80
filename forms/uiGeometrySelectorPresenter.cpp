/*
 * Turns one geometry filter into what the selector shows: the open controls, the layer rows with
 * their checks, and the drawing's selection with its message. The filter is read afresh at each
 * call, so the answers follow the caller's changes without any notice. SetLayerChecked edits only
 * the filter's names; the selection catches up at the next UpdateSelection, which also sets the
 * option state and the selected count. Without a job there are no rows and nothing is selected.
 */
#include "forms/uiGeometrySelectorPresenter.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroupDrawing.h"
#include "geometry/veEntityGroup.h"
#include "util/utStringTable.h"

uiGeometrySelectorPresenter::Rect uiGeometrySelectorPresenter::lastRect;

uiGeometrySelectorPresenter::uiGeometrySelectorPresenter(vcGeometryFilter& filter, bool offerOption,
                                                         vcViewHost* doc)
    : m_filter(filter), m_offerOption(offerOption), m_doc(doc)
{
}

uiGeometrySelectorPresenter::Enabling uiGeometrySelectorPresenter::GetEnabling() const
{
    const vcGeometryFilter& f = m_filter;
    Enabling e;
    e.selectOpen = f.m_allowOpen;
    e.shapeChoice = f.m_selectClosed;
    const bool circles = f.m_selectClosed && f.m_selectCircles;
    e.anyDiameter = e.givenDiameter = circles;
    e.toolDiameter = circles && f.m_allowToolDia;
    e.diameterFields = f.m_selectCircles && !f.m_circleMatchAll;
    // A stored m_selectOpen counts only while m_allowOpen is set. With it as the only choice and
    // m_allowOpen off, nothing can be selected and the layer controls close.
    const bool nothing = !f.m_selectClosed && !f.m_selectCircles && !(f.m_allowOpen && f.m_selectOpen);
    e.layerChoice = !nothing;
    e.layerList = e.layerChoice && f.m_onlyOnLayers;
    return e;
}

std::vector<uiGeometrySelectorPresenter::LayerRow> uiGeometrySelectorPresenter::GetLayerRows() const
{
    std::vector<LayerRow> rows;
    if (!m_doc)
        return rows;
    for (vcCadLayer* layer : m_doc->GetLayers().GetLayers()) {
        if (layer->IsSystemLayer())
            continue;
        LayerRow row;
        row.layer = layer;
        row.name = layer->GetName();
        row.image = layer->IsVisible() ? ImageVisible : ImageHidden;
        // Relies on the Image values lying 2 apart: visible 1 becomes 3, hidden 2 becomes 4.
        if (layer->IsLocked())
            row.image += 2;
        row.checked = m_filter.AcceptsLayer(layer);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool uiGeometrySelectorPresenter::SetLayerChecked(vcCadLayer* layer, bool checked)
{
    if (!layer || !layer->IsVisible())
        return false;
    std::vector<std::wstring>& names = m_filter.m_layerNames;
    // The lookup keeps each name from being added twice; asking for a state the layer already has
    // changes nothing and still answers true.
    const auto found = std::find(names.begin(), names.end(), layer->GetName());
    if (checked && found == names.end())
        names.push_back(layer->GetName());
    else if (!checked && found != names.end())
        names.erase(found);
    return true;
}

std::wstring uiGeometrySelectorPresenter::UpdateSelection()
{
    // Count and selection are reset before the filter is tested, so an inactive filter leaves
    // neither behind.
    m_selected = 0;
    if (m_doc)
        m_doc->GetSelectionList().Clear();
    if (!m_filter.IsActive()) {
        m_optionEnabled = false;
        if (m_doc)
            m_doc->RedrawView(true);
        return utGetString(IdsNothingSelectable);
    }
    m_optionEnabled = true;
    int open = 0, closed = 0;
    if (m_doc) {
        const std::unique_ptr<veEntityGroup> matching(m_filter.SelectMatching(&m_doc->GetLayers(), open, closed));
        if (matching)
            veSelectGroup(*matching, &m_doc->GetLayers(), &m_doc->GetSelectionList(), true);
        m_selected = m_doc->GetSelectionList().GetCount();
        m_doc->RedrawView(true);
        BramlexCadDoc::GetShell().UpdateSelectionStatus();
    }
    std::wstring format;
    if (!utLoadFormatString(IdsSelected, "%d%d%d", format))
        return {};
    // The arguments must keep this order: 5 selected, of them 3 closed and 2 open, are passed as
    // 5, 3, 2.
    wchar_t text[512];
    std::swprintf(text, 512, format.c_str(), m_selected, closed, open);
    return text;
}

#include "drawing/vcGeometryFilter.h"

#include "app/BramlexApp.h"
#include "util/utParameterObject.h"

namespace {
constexpr const wchar_t* kVersion = L"_vcgfVersion";
}

vcGeometryFilter::vcGeometryFilter()
{
    m_circleTolerance = GetBramlexApp().IsJobMetric() ? 0.01 : 0.004;
}

void vcGeometryFilter::SetToolDiameter(double diameter)
{
    m_allowToolDia = diameter > 0.0;
    m_toolDia = m_allowToolDia ? diameter : 0.0;
}

bool vcGeometryFilter::IsActive() const
{
    if (!m_selectOpen && !m_selectClosed)
        return false;
    if (m_onlyOnLayers && !m_layerNames.empty())
        return true;
    if (m_allowOpen && m_selectOpen)
        return true;
    return m_selectClosed && (!m_selectCircles || m_circleMatchAll || (m_matchCircleDia && m_circleDia > 0.0) ||
                              (m_matchToolDia && m_toolDia > 0.0));
}

bool vcGeometryFilter::WriteParameters(utParameterObject* o) const
{
    if (!o)
        return false;
    o->SetInt(kVersion, Version);
    o->SetBool(L"_vcgfInMM", GetBramlexApp().IsJobMetric());
    o->SetBool(L"_vcgfFilterUsed", m_filterUsed);
    o->SetBool(L"_vcgfMixedGroupsOk", m_mixedGroupsOk);
    o->SetBool(L"_vcgfAllowOpen", m_allowOpen);
    o->SetBool(L"_vcgfAllowToolDia", m_allowToolDia);
    o->SetBool(L"_vcgfSelectOpen", m_selectOpen);
    o->SetBool(L"_vcgfSelectClosed", m_selectClosed);
    o->SetBool(L"_vcgfOnlyOnLayers", m_onlyOnLayers);
    o->SetBool(L"_vcgfSelectCircles", m_selectCircles);
    o->SetBool(L"_vcgfCircMatchAll", m_circleMatchAll);
    o->SetBool(L"_vcgfMatchToolDia", m_matchToolDia);
    o->SetBool(L"_vcgfMatchCircleDia", m_matchCircleDia);
    o->SetDouble(L"_vcgfCircDia", m_circleDia);
    o->SetDouble(L"_vcgfToolDia", m_toolDia);
    o->SetDouble(L"_vcgfCircTol", m_circleTolerance);
    o->SetInt(L"_vcgfNumLayers", static_cast<int32_t>(m_layerNames.size()));
    for (size_t i = 0; i < m_layerNames.size(); ++i)
        o->SetString(L"_vcgfLayerName" + std::to_wstring(i), m_layerNames[i]);
    return true;
}

bool vcGeometryFilter::ReadParameters(utParameterObject* o)
{
    if (!HasStoredGeometryFilter(o))
        return false;
    const bool metric = GetBramlexApp().IsJobMetric();
    const bool storedMetric = o->GetBool(L"_vcgfInMM", metric);
    m_filterUsed = o->GetBool(L"_vcgfFilterUsed", m_filterUsed);
    m_mixedGroupsOk = o->GetBool(L"_vcgfMixedGroupsOk", m_mixedGroupsOk);
    m_allowOpen = o->GetBool(L"_vcgfAllowOpen", m_allowOpen);
    m_allowToolDia = o->GetBool(L"_vcgfAllowToolDia", m_allowToolDia);
    m_selectOpen = o->GetBool(L"_vcgfSelectOpen", m_selectOpen);
    m_selectClosed = o->GetBool(L"_vcgfSelectClosed", m_selectClosed);
    m_onlyOnLayers = o->GetBool(L"_vcgfOnlyOnLayers", m_onlyOnLayers);
    m_selectCircles = o->GetBool(L"_vcgfSelectCircles", m_selectCircles);
    m_circleMatchAll = o->GetBool(L"_vcgfCircMatchAll", m_circleMatchAll);
    m_matchToolDia = o->GetBool(L"_vcgfMatchToolDia", m_matchToolDia);
    m_matchCircleDia = o->GetBool(L"_vcgfMatchCircleDia", m_matchCircleDia);
    m_circleDia = o->GetDouble(L"_vcgfCircDia", m_circleDia);
    m_toolDia = o->GetDouble(L"_vcgfToolDia", m_toolDia);
    m_circleTolerance = o->GetDouble(L"_vcgfCircTol", m_circleTolerance);
    m_layerNames.clear();
    const int32_t layers = o->GetInt(L"_vcgfNumLayers", 0);
    for (int32_t i = 0; i < layers; ++i) {
        std::wstring name = o->GetString(L"_vcgfLayerName" + std::to_wstring(i), L"");
        if (!name.empty())
            m_layerNames.push_back(std::move(name));
    }
    if (storedMetric != metric) {
        const double factor = storedMetric ? 0.03937007874 : 25.4;
        m_circleDia *= factor;
        m_toolDia *= factor;
        m_circleTolerance *= factor;
    }
    return true;
}

bool HasStoredGeometryFilter(utParameterObject* object)
{
    if (!object || !object->HasParameter(kVersion, utParamInt))
        return false;
    object->GetInt(kVersion, 999);
    return true;
}

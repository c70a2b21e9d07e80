/*
 * Stores the tab placement values in two ways, as parameters of an object and as profile entries
 * of a section, under the same key names. The parameter form also carries a version and a unit
 * flag, so the distance can be converted when it is read into a job of other units. The profile
 * form has neither and returns the number as it was written.
 */
#include "toolpath/mcTabsData.h"

#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace {
constexpr int32_t kTabsVersion = 1;
}

mcTabsData::mcTabsData()
{
    // The default spacing depends on the job's units when the object is made: 200 in a metric job,
    // 8 otherwise.
    m_tabDistance = mcJobIsMetric() ? 200.0 : 8.0;
}

bool mcTabsData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    object->SetInt(L"tabsVersion", kTabsVersion);
    // Tells ReadParameters which units the distance was written in.
    object->SetBool(L"tabsInMM", mcJobIsMetric());
    object->SetInt(L"tabsAutoType", m_autoType);
    object->SetInt(L"tabsNumTabs", m_numTabs);
    object->SetInt(L"tabsMinNumTabs", m_minNumTabs);
    object->SetInt(L"tabsMaxNumTabs", m_maxNumTabs);
    object->SetDouble(L"tabsTabDistance", m_tabDistance);
    object->SetBool(L"tabsTabAtStart", m_tabAtStart);
    return true;
}

bool mcTabsData::ReadParameters(utParameterObject* object)
{
    if (!object)
        return false;
    m_autoType = object->GetInt(L"tabsAutoType", m_autoType, true);
    m_numTabs = object->GetInt(L"tabsNumTabs", m_numTabs, true);
    m_minNumTabs = object->GetInt(L"tabsMinNumTabs", m_minNumTabs, true);
    m_maxNumTabs = object->GetInt(L"tabsMaxNumTabs", m_maxNumTabs, true);
    // Held in a local until the unit flag has been read, since the scale depends on it. A missing
    // flag counts as the job's own units.
    const double distance = object->GetDouble(L"tabsTabDistance", m_tabDistance, true);
    m_tabAtStart = object->GetBool(L"tabsTabAtStart", m_tabAtStart, true);
    m_tabDistance = distance * mcStoredToJobScale(object->GetBool(L"tabsInMM", mcJobIsMetric(), true));
    return true;
}

void mcTabsData::SaveToRegistry(const std::wstring& section) const
{
    if (section.empty())
        return;
    utWriteProfileInt(section, L"tabsAutoType", m_autoType);
    utWriteProfileInt(section, L"tabsNumTabs", m_numTabs);
    utWriteProfileInt(section, L"tabsMinNumTabs", m_minNumTabs);
    utWriteProfileInt(section, L"tabsMaxNumTabs", m_maxNumTabs);
    utWriteProfileDouble(section, L"tabsTabDistance", m_tabDistance);
    utWriteProfileBool(section, L"tabsTabAtStart", m_tabAtStart);
}

void mcTabsData::LoadFromRegistry(const std::wstring& section)
{
    if (section.empty())
        return;
    m_autoType = utGetProfileInt(section, L"tabsAutoType", m_autoType);
    m_numTabs = utGetProfileInt(section, L"tabsNumTabs", m_numTabs);
    m_minNumTabs = utGetProfileInt(section, L"tabsMinNumTabs", m_minNumTabs);
    m_maxNumTabs = utGetProfileInt(section, L"tabsMaxNumTabs", m_maxNumTabs);
    mcReadProfileDouble(section, L"tabsTabDistance", m_tabDistance);
    m_tabAtStart = utGetProfileBool(section, L"tabsTabAtStart", m_tabAtStart);
}

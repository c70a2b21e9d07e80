// How holding tabs are placed automatically: a fixed number per vector, or by distance between a
// minimum and a maximum number. The keys carry no leading underscore, so the parameter merge of the
// other records carries them along like plain parameters.
#pragma once
#include <cstdint>
#include <string>

class utParameterObject;

class mcTabsData {
public:
    // Defaults of the job's units.
    mcTabsData();

    bool WriteParameters(utParameterObject* object) const;
    // Reads every key with the current value as default (missing keys added) and converts the
    // distance from the stored units; a missing version key does not stop the read.
    bool ReadParameters(utParameterObject* object);
    // The six values under the same names, without version or unit flag: the distance comes back
    // as stored. Nothing for an empty section name.
    void SaveToRegistry(const std::wstring& section) const;
    void LoadFromRegistry(const std::wstring& section);

    int32_t m_autoType = 0;  // 0 a fixed number of tabs, anything else by distance
    int32_t m_numTabs = 1;
    double m_tabDistance = 0.0;
    int32_t m_minNumTabs = 1;
    int32_t m_maxNumTabs = 10;
    bool m_tabAtStart = true;
};

// The values of a drilling toolpath's form, kept on the toolpath under the "_dpd" keys (version 3).
#pragma once
#include <cstdint>
#include <string>

#include "toolpath/mcParameterRecord.h"
#include "util/utParameterObject.h"
#include "util/utUuid.h"

class mcDrillParameterData : public utParameterObject {
public:
    static constexpr int32_t Version = 3;

    mcDrillParameterData();
    mcDrillParameterData(const mcDrillParameterData& other);
    mcDrillParameterData& operator=(const mcDrillParameterData& other);
    ~mcDrillParameterData() override;

    // False, changing nothing, without "_dpdVersion".
    bool ReadParameters(utParameterObject* object);
    bool WriteParameters(utParameterObject* object) const;

    std::wstring m_toolpathName;
    UUID m_toolpathId{};  // no key
    double m_startDepth = 0.0;
    double m_cutDepth = 0.0;
    double m_retractGap = 0.0;
    bool m_peckDrill = false;
    bool m_projectToolpath = false;
    bool m_useSelectionOrder = false;

private:
    mcRecordLayout Layout() const;
};

// True when the object exists and holds "_dpdVersion".
bool mcHasDrillParameters(const utParameterObject* object);

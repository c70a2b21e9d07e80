// The values of a flat-bottom V-bit carving, written onto its toolpath under the "_tkpd" keys
// (version 3). Nothing reads them back here.
#pragma once
#include <cstdint>
#include <string>

#include "toolpath/mcParameterRecord.h"
#include "util/utParameterObject.h"
#include "util/utUuid.h"

class mcTessakParameterData : public utParameterObject {
public:
    static constexpr int32_t Version = 3;

    // The tolerance is the default V-bit carving one in the job's units.
    mcTessakParameterData();
    ~mcTessakParameterData() override;

    bool WriteParameters(utParameterObject* object) const;

    std::wstring m_toolpathName;
    double m_startDepth = 0.0;
    double m_flatDepth = 0.0;
    double m_tolerance = 0.0;
    bool m_preserveArcs = true;
    bool m_doFlatBottom = false;
    bool m_useAreaClearTool = false;
    bool m_projectToolpath = false;
    bool m_useSelectionOrder = false;
    // Filled by the two-tool pocket builder; no keys.
    UUID m_toolpathId{};
    UUID m_secondToolpathId{};
    bool m_flag = false;
};

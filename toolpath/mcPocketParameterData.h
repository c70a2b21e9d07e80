// The values of a pocket toolpath's form, kept on the toolpath under the "_pkpd" keys (version 9).
// A two-tool pocket keeps the settings of its second (area clearance) toolpath here too.
#pragma once
#include "toolpath/mcParameterRecord.h"
#include "toolpath/mcToolpathParameterData.h"

class mcPocketParameterData : public mcToolpathParameterData {
public:
    static constexpr int32_t Version = 9;

    // The defaults of the job's units; the tolerance is the default 2D one, the boundary pass of a
    // raster clearance comes after the raster (type 2).
    mcPocketParameterData();
    mcPocketParameterData(const mcPocketParameterData& other);
    mcPocketParameterData& operator=(const mcPocketParameterData& other);
    ~mcPocketParameterData() override;

    // False, changing nothing, without "_pkpdVersion".
    bool ReadParameters(utParameterObject* object) override;
    bool WriteParameters(utParameterObject* object) const override;

    int32_t m_pocketMode = 0;  // 0 normal, 1 inlay pocket
    bool m_doRaster = false;
    double m_rasterAngle = 0.0;  // degrees
    bool m_do2ndRaster = false;
    double m_rasterAllowance = 0.0;
    bool m_doRamping = false;
    double m_rampDistance = 0.0;
    bool m_projectToolpath = false;
    bool m_useSelectionOrder = false;
    bool m_useAreaClearTool = false;
    int32_t m_2ndSimColourMode = 0;
    int32_t m_2ndSimColour = NoSimColour;
    UUID m_groupId{};            // shared by the two toolpaths of a two-tool pocket; no key
    std::wstring m_secondName;   // no key

private:
    mcRecordLayout Layout() const;
};

// True when the object exists and holds "_pkpdVersion".
bool mcHasPocketParameters(const utParameterObject* object);

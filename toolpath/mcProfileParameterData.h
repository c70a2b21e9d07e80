// The values of a profile toolpath's form, kept on the toolpath under the "_ppd" keys (version 6).
#pragma once
#include "toolpath/mcParameterRecord.h"
#include "toolpath/mcToolpathParameterData.h"

class mcProfileParameterData : public mcToolpathParameterData {
public:
    static constexpr int32_t Version = 6;

    // The defaults of the job's units; the tolerance is the default 2D one.
    mcProfileParameterData();
    mcProfileParameterData(const mcProfileParameterData& other);
    mcProfileParameterData& operator=(const mcProfileParameterData& other);
    ~mcProfileParameterData() override;

    // Goes on without "_ppdVersion" (every key then takes the record's value and is added).
    bool ReadParameters(utParameterObject* object) override;
    bool WriteParameters(utParameterObject* object) const override;

    bool m_keepStartPoints = false;
    bool m_squareCorners = false;
    bool m_cornerSharpen = false;
    bool m_useTabs = false;
    double m_tabLength = 0.0;
    double m_tabThickness = 0.0;
    bool m_3dTabs = false;
    bool m_projectToolpath = false;
    bool m_doFluting = false;
    int32_t m_profileMode = 0;  // 0 normal, 1 to 3 the inlay modes
    double m_inlayStepDepth = 0.0;
    double m_inlayStepWidth = 0.0;

private:
    mcRecordLayout Layout() const;
};

// True when the object exists and holds "_ppdVersion".
bool mcHasProfileParameters(const utParameterObject* object);

/*
 * Copies and resets the shared toolpath fields. Construction goes through SetDefaults, while copy
 * construction starts from a default base and leaves the work to the assignment, so a new field
 * has to be added to both SetDefaults and operator=. The parameter list follows other rules than
 * the fields: a copy merges it and a reset does not touch it. Reading and writing parameters is
 * left to derived records.
 */
#include "toolpath/mcToolpathParameterData.h"

#include "util/utAppServices.h"
#include "toolpath/mcDefaultTolerance.h"

mcToolpathParameterData::mcToolpathParameterData()
{
    SetDefaults();
}

mcToolpathParameterData::mcToolpathParameterData(const mcToolpathParameterData& other)
    : utParameterObject()
{
    *this = other;
}

mcToolpathParameterData::~mcToolpathParameterData() = default;

mcToolpathParameterData& mcToolpathParameterData::operator=(const mcToolpathParameterData& other)
{
    // Without this test a self-assignment would merge the parameter list into itself.
    if (this == &other)
        return *this;
    m_toolpathName = other.m_toolpathName;
    m_toolpathId = other.m_toolpathId;
    m_startDepth = other.m_startDepth;
    m_cutDepth = other.m_cutDepth;
    m_cutDirection = other.m_cutDirection;
    m_type = other.m_type;
    m_allowance = other.m_allowance;
    m_tolerance = other.m_tolerance;
    m_preserveArcs = other.m_preserveArcs;
    m_doEngraving = other.m_doEngraving;
    m_engravingStepover = other.m_engravingStepover;
    m_useNoseCone = other.m_useNoseCone;
    m_numNoseConePasses = other.m_numNoseConePasses;
    m_noseConeDepth = other.m_noseConeDepth;
    m_simColourMode = other.m_simColourMode;
    m_simColour = other.m_simColour;
    m_reserved = other.m_reserved;
    MergeParameterList(&other.GetParameterList(), true, false);
    return *this;
}

void mcToolpathParameterData::SetDefaults()
{
    m_toolpathName.clear();
    utCreateNilUuid(m_toolpathId);
    m_startDepth = 0.0;
    m_cutDepth = 0.0;
    m_cutDirection = 0;
    m_type = 0;
    m_allowance = 0.0;
    // The job's units are read at this moment, so a later change of units does not alter a
    // tolerance already set.
    m_tolerance = mcGetDefaultTolerance(GetAppServices().IsJobMetric(), mcTolerance3d);
    m_preserveArcs = true;
    m_doEngraving = false;
    m_engravingStepover = 0.0;
    m_useNoseCone = 0;
    m_numNoseConePasses = 1;
    m_noseConeDepth = 0.0;
    m_simColourMode = 0;
    m_simColour = NoSimColour;
    m_reserved = 0;
}

bool mcToolpathParameterData::ReadParameters(utParameterObject*)
{
    return false;
}

bool mcToolpathParameterData::WriteParameters(utParameterObject*) const
{
    return false;
}

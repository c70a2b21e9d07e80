/*
 * Binds the settings of a pocket toolpath to their stored keys and copies them between records.
 * One key list, built by Layout(), serves both writing and reading, so the two cannot drift apart.
 * Writing merges the general parameter list into the object before setting the typed keys; reading
 * first checks for the version key, then merges the object's list and reads the keys that version
 * has.
 */
#include "toolpath/mcPocketParameterData.h"

#include "toolpath/mcDefaultTolerance.h"
#include "geometry/mcParameterUnits.h"

mcPocketParameterData::mcPocketParameterData()
{
    // Defaults are chosen in the job's units when the record is made: the ramp distance is 25 in a
    // metric job and 1 otherwise.
    const bool mm = mcJobIsMetric();
    m_tolerance = mcGetDefaultTolerance(mm, mcTolerance2d);
    m_type = 2;
    m_rampDistance = mm ? 25.0 : 1.0;
    utCreateNilUuid(m_groupId);
}

// Leaves all copying to the assignment, base part included, so the fields are listed once.
mcPocketParameterData::mcPocketParameterData(const mcPocketParameterData& other) : mcToolpathParameterData()
{
    *this = other;
}

// Copies field by field: a member added to the class must be added here too, or copies silently
// lose it.
mcPocketParameterData& mcPocketParameterData::operator=(const mcPocketParameterData& other)
{
    if (this == &other)
        return *this;
    mcToolpathParameterData::operator=(other);
    m_pocketMode = other.m_pocketMode;
    m_doRaster = other.m_doRaster;
    m_rasterAngle = other.m_rasterAngle;
    m_do2ndRaster = other.m_do2ndRaster;
    m_rasterAllowance = other.m_rasterAllowance;
    m_doRamping = other.m_doRamping;
    m_rampDistance = other.m_rampDistance;
    m_projectToolpath = other.m_projectToolpath;
    m_useSelectionOrder = other.m_useSelectionOrder;
    m_useAreaClearTool = other.m_useAreaClearTool;
    m_2ndSimColourMode = other.m_2ndSimColourMode;
    m_2ndSimColour = other.m_2ndSimColour;
    m_groupId = other.m_groupId;
    m_secondName = other.m_secondName;
    return *this;
}

mcPocketParameterData::~mcPocketParameterData() = default;

// The const_cast lets the const writer share the list with the reader; writing only reads through
// the pointers. They point into this object, so a layout must not outlive it.
mcRecordLayout mcPocketParameterData::Layout() const
{
    auto* self = const_cast<mcPocketParameterData*>(this);
    // The second toolpath's colour keys are read only while its mode is unset, and then start
    // from the first toolpath's colour.
    mcRecordKey secondMode{L"_pkpd2ndSimColourMode", &self->m_2ndSimColourMode, false, 8};
    // With the second mode at 0 in a version 8 record, both keys are read, and a missing one takes
    // the first toolpath's value. That default is fetched at the moment of reading, so these keys
    // must stay behind the version 7 colour keys in the list below.
    secondMode.readOnlyWhileZero = &m_2ndSimColourMode;
    secondMode.defaultFrom = &m_simColourMode;
    mcRecordKey secondColour{L"_pkpd2ndSimColour", &self->m_2ndSimColour, false, 8};
    secondColour.readOnlyWhileZero = &m_2ndSimColourMode;
    secondColour.defaultFrom = &m_simColour;
    return {L"_pkpdVersion",
            Version,
            L"_pkpdInMM",
            {
                {L"_pkpdToolpathName", &self->m_toolpathName, false, 1, true},
                {L"_pkpdStartDepth", &self->m_startDepth, true},
                {L"_pkpdCutDepth", &self->m_cutDepth, true},
                {L"_pkpdCutDirection", &self->m_cutDirection},
                {L"_pkpdAllowance", &self->m_allowance, true},
                {L"_pkpdTolerance", &self->m_tolerance, true},
                {L"_pkpdPreserveArcs", &self->m_preserveArcs},
                {L"_pkpdDoRaster", &self->m_doRaster, false, 2},
                {L"_pkpdRasterAngle", &self->m_rasterAngle, false, 2},
                {L"_pkpdDo2ndRaster", &self->m_do2ndRaster, false, 2},
                {L"_pkpdProfileType", &self->m_type, false, 2},
                {L"_pkpdRasterAllowance", &self->m_rasterAllowance, true, 2},
                {L"_pkpdDoRamping", &self->m_doRamping, false, 2},
                {L"_pkpdRampDistance", &self->m_rampDistance, true, 2},
                {L"_pkpdDoEngraving", &self->m_doEngraving, false, 3},
                {L"_pkpdEngravingStepover", &self->m_engravingStepover, true, 3},
                {L"_pkpdUseNoseCone", mcIntAsBool{&self->m_useNoseCone}, false, 3},
                {L"_pkpdNumNoseConePasses", &self->m_numNoseConePasses, false, 3},
                {L"_pkpdNoseConeDepth", &self->m_noseConeDepth, true, 3},
                {L"_pkpdProjectToolpath", &self->m_projectToolpath, false, 4},
                {L"_pkpdUseAreaClearTool", &self->m_useAreaClearTool, false, 5},
                {L"_pkpdPocketMode", &self->m_pocketMode, false, 6},
                {L"_pkpdSimColourMode", &self->m_simColourMode, false, 7},
                {L"_pkpdSimColour", &self->m_simColour, false, 7},
                secondMode,
                secondColour,
                {L"_pkpdUseSelectionOrder", &self->m_useSelectionOrder, false, 9},
            }};
}

bool mcPocketParameterData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    // The merge comes first so that the typed keys set next have the last word on their names.
    object->MergeParameterList(&GetParameterList(), true, false);
    mcWriteRecordKeys(*object, Layout());
    return true;
}

bool mcPocketParameterData::ReadParameters(utParameterObject* object)
{
    // Also turns away a null object, before anything in this record changes.
    if (!mcHasPocketParameters(object))
        return false;
    // The fallback of 999 lies above every since in Layout(), so it would let all versions' keys
    // be read.
    const int32_t version = object->GetInt(L"_pkpdVersion", 999, true);
    MergeParameterList(&object->GetParameterList(), true, false);
    mcReadRecordKeys(*object, Layout(), version);
    return true;
}

bool mcHasPocketParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_pkpdVersion", utParamInt);
}

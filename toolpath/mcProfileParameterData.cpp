/*
 * Moves the settings of a profile toolpath between typed fields and a keyed parameter object. One
 * table, built by Layout, ties each key to its field, and both reading and writing go through it,
 * so the two directions can't drift apart. Reading and writing also merge the general parameter
 * list held by the base class, before the table's keys are handled.
 */
#include "toolpath/mcProfileParameterData.h"

#include "toolpath/mcDefaultTolerance.h"
#include "geometry/mcParameterUnits.h"

mcProfileParameterData::mcProfileParameterData()
{
    const bool mm = mcJobIsMetric();
    m_tolerance = mcGetDefaultTolerance(mm, mcTolerance2d);
    // Each unit has its own round default, not a conversion: 0.5 inch would be 12.7 mm, not 12,
    // and 0.125 inch would be 3.175 mm, not 3.
    m_tabLength = mm ? 12.0 : 0.5;
    m_tabThickness = mm ? 3.0 : 0.125;
}

// The base starts from its defaults, then the assignment copies base and own fields alike, so the
// list of fields to copy is kept in one place.
mcProfileParameterData::mcProfileParameterData(const mcProfileParameterData& other) : mcToolpathParameterData()
{
    *this = other;
}

mcProfileParameterData& mcProfileParameterData::operator=(const mcProfileParameterData& other)
{
    if (this == &other)
        return *this;
    // The base copies its own part; a field added to this class must be added below, or copies
    // silently keep the old or default value.
    mcToolpathParameterData::operator=(other);
    m_keepStartPoints = other.m_keepStartPoints;
    m_squareCorners = other.m_squareCorners;
    m_cornerSharpen = other.m_cornerSharpen;
    m_useTabs = other.m_useTabs;
    m_tabLength = other.m_tabLength;
    m_tabThickness = other.m_tabThickness;
    m_3dTabs = other.m_3dTabs;
    m_projectToolpath = other.m_projectToolpath;
    m_doFluting = other.m_doFluting;
    m_profileMode = other.m_profileMode;
    m_inlayStepDepth = other.m_inlayStepDepth;
    m_inlayStepWidth = other.m_inlayStepWidth;
    return *this;
}

mcProfileParameterData::~mcProfileParameterData() = default;

mcRecordLayout mcProfileParameterData::Layout() const
{
    // The table holds writable pointers because reading fills the fields through them; a const
    // caller may only read through it. The pointers lead into this object, so the table must not
    // outlive it.
    auto* self = const_cast<mcProfileParameterData*>(this);
    // Key strings are the stored format: respelling one cuts off values already saved under it.
    // Lengths are flagged true after the pointer, and the number that follows is the version that
    // brought the key, up to 6.
    return {L"_ppdVersion",
            Version,
            L"_ppdInMM",
            {
                {L"_ppdToolpathName", &self->m_toolpathName, false, 1, true},
                {L"_ppdStartDepth", &self->m_startDepth, true},
                {L"_ppdCutDepth", &self->m_cutDepth, true},
                {L"_ppdCutDirection", &self->m_cutDirection},
                {L"_ppdProfileType", &self->m_type},
                {L"_ppdAllowance", &self->m_allowance, true},
                {L"_ppdTolerance", &self->m_tolerance, true},
                {L"_ppdPreserveArcs", &self->m_preserveArcs},
                {L"_ppdKeepStatrPoints", &self->m_keepStartPoints},
                {L"_ppdSquareCorners", &self->m_squareCorners},
                {L"_ppdCornerSharpen", &self->m_cornerSharpen},
                {L"_ppdUseTabs", &self->m_useTabs},
                {L"_ppdTabLength", &self->m_tabLength, true},
                {L"_ppdTabThickness", &self->m_tabThickness, true},
                {L"_ppd3dTabs", &self->m_3dTabs},
                {L"_ppdDoEngraving", &self->m_doEngraving, false, 2},
                {L"_ppdEngravingStepover", &self->m_engravingStepover, true, 2},
                {L"_ppdUseNoseCone", mcIntAsBool{&self->m_useNoseCone}, false, 2},
                {L"_ppdNumNoseConePasses", &self->m_numNoseConePasses, false, 2},
                {L"_ppdNoseConeDepth", &self->m_noseConeDepth, true, 2},
                {L"_ppdProjectToolpath", &self->m_projectToolpath, false, 3},
                {L"_ppdDoFluting", &self->m_doFluting, false, 4},
                {L"_ppdProfileMode", &self->m_profileMode, false, 5},
                {L"_ppdInlayStepDepth", &self->m_inlayStepDepth, true, 6},
                {L"_ppdInlayStepWidth", &self->m_inlayStepWidth, true, 6},
            }};
}

bool mcProfileParameterData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    // Merged first, so that the keys written next come from the current fields.
    object->MergeParameterList(&GetParameterList(), true, false);
    mcWriteRecordKeys(*object, Layout());
    return true;
}

bool mcProfileParameterData::ReadParameters(utParameterObject* object)
{
    if (!object)
        return false;
    // A missing version counts as 999, above every number in the table, so no key is taken as
    // newer than the object.
    const int32_t version = object->GetInt(L"_ppdVersion", 999, true);
    MergeParameterList(&object->GetParameterList(), true, false);
    mcReadRecordKeys(*object, Layout(), version);
    return true;
}

// Worth asking before ReadParameters, which returns true for any object that isn't null, even one
// without profile keys.
bool mcHasProfileParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_ppdVersion", utParamInt);
}

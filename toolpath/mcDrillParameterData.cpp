/*
 * Carries the drill form's values between its fields and the parameter list of another object,
 * usually in both directions over time. ReadParameters and WriteParameters share the table from
 * Layout, so keys and fields are paired in one place. Both also merge the plain parameter list,
 * which lets entries without a field travel along.
 */
#include "toolpath/mcDrillParameterData.h"

mcDrillParameterData::mcDrillParameterData()
{
    utCreateNilUuid(m_toolpathId);
}

mcDrillParameterData::mcDrillParameterData(const mcDrillParameterData& other) : utParameterObject()
{
    *this = other;
}

// The fields, and the other's plain parameters merged in as the other records do.
mcDrillParameterData& mcDrillParameterData::operator=(const mcDrillParameterData& other)
{
    if (this == &other)
        return *this;
    m_toolpathName = other.m_toolpathName;
    m_toolpathId = other.m_toolpathId;
    m_startDepth = other.m_startDepth;
    m_cutDepth = other.m_cutDepth;
    m_retractGap = other.m_retractGap;
    m_peckDrill = other.m_peckDrill;
    m_projectToolpath = other.m_projectToolpath;
    m_useSelectionOrder = other.m_useSelectionOrder;
    MergeParameterList(&other.GetParameterList(), true, false);
    return *this;
}

mcDrillParameterData::~mcDrillParameterData() = default;

mcRecordLayout mcDrillParameterData::Layout() const
{
    // The table holds pointers to non-const fields because reading fills them; the cast lets the
    // const WriteParameters use the same table. m_toolpathId has no row, so only assignment and
    // copying carry it over.
    auto* self = const_cast<mcDrillParameterData*>(this);
    return {L"_dpdVersion",
            Version,
            L"_dpdInMM",
            {
                {L"_dpdToolpathName", &self->m_toolpathName, false, 1, true},
                {L"_dpdStartDepth", &self->m_startDepth, true},
                {L"_dpdCutDepth", &self->m_cutDepth, true},
                {L"_dpdRetractGap", &self->m_retractGap, true},
                {L"_dpdPeckDrill", &self->m_peckDrill},
                {L"_dpdProjectToolpath", &self->m_projectToolpath, false, 2},
                {L"_dpdUseSelectionOrder", &self->m_useSelectionOrder, false, 3},
            }};
}

bool mcDrillParameterData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    // The merged list may hold "_dpd" values from an earlier ReadParameters, so the keys are
    // written after it and the current fields win.
    object->MergeParameterList(&GetParameterList(), true, false);
    mcWriteRecordKeys(*object, Layout());
    return true;
}

bool mcDrillParameterData::ReadParameters(utParameterObject* object)
{
    if (!mcHasDrillParameters(object))
        return false;
    const int32_t version = object->GetInt(L"_dpdVersion", 999, true);
    MergeParameterList(&object->GetParameterList(), true, false);
    mcReadRecordKeys(*object, Layout(), version);
    return true;
}

bool mcHasDrillParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_dpdVersion", utParamInt);
}

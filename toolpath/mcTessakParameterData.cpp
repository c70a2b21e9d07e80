/*
 * Writes a carving's settings onto another parameter object as one versioned record. The
 * constructor supplies a tolerance that suits the job's units, and WriteParameters describes the
 * members in a layout table that mcWriteRecordKeys turns into keys. The two toolpath ids and
 * m_flag are not in that table.
 */
#include "toolpath/mcTessakParameterData.h"

#include "toolpath/mcDefaultTolerance.h"
#include "geometry/mcParameterUnits.h"

mcTessakParameterData::mcTessakParameterData()
{
    m_tolerance = mcGetDefaultTolerance(mcJobIsMetric(), mcToleranceVCarve);
    utCreateNilUuid(m_toolpathId);
    utCreateNilUuid(m_secondToolpathId);
}

mcTessakParameterData::~mcTessakParameterData() = default;

bool mcTessakParameterData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    // The layout table takes non-const pointers to the members, so const is cast away here; this
    // method assigns to none of them.
    auto* self = const_cast<mcTessakParameterData*>(this);
    const mcRecordLayout layout{L"_tkpdVersion",
                                Version,
                                L"_tkpdInMM",
                                {
                                    {L"_tkpdToolpathName", &self->m_toolpathName},
                                    {L"_tkpdStartDepth", &self->m_startDepth, true},
                                    {L"_tkpdFlatDepth", &self->m_flatDepth, true},
                                    {L"_tkpdTolerance", &self->m_tolerance, true},
                                    {L"_tkpdPreserveArcs", &self->m_preserveArcs},
                                    {L"_tkpdDoFlatBottom", &self->m_doFlatBottom},
                                    {L"_tkpdUseAreClearTool", &self->m_useAreaClearTool},
                                    {L"_tkpdProjectToolpath", &self->m_projectToolpath},
                                    {L"_tkpdUseSelectionOrder", &self->m_useSelectionOrder},
                                }};
    // The object's own parameter list is merged first and the record's keys are written after it.
    object->MergeParameterList(&GetParameterList(), true, false);
    mcWriteRecordKeys(*object, layout);
    return true;
}

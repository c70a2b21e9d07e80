/*
 * Implements the list entries that open and close a group: mcTool does the naming, copying and
 * storing of the cutting data, and this class adds the opened state, which Clone and Serialize
 * carry along.
 */
#include "tools/mcToolGroupMarker.h"

#include "platform/CArchive.h"
#include "util/utStringTable.h"

IMPLEMENT_SERIAL(mcToolGroupMarker, mcTool, 1)


mcToolGroupMarker::mcToolGroupMarker() { m_kind = mcToolGroupStart; }

mcToolGroupMarker::mcToolGroupMarker(int kind, const mcToolData& data) : mcTool(kind, data)
{
    std::wstring name = L"ToolGroup - End";
    std::wstring start;
    if (kind == mcToolGroupStart && utLoadString(kGroupStartNameId, start))
        name = start;
    SetName(name);
}

std::unique_ptr<mcTool> mcToolGroupMarker::Clone(bool metric) const
{
    auto tool = std::make_unique<mcToolGroupMarker>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    // Set separately, since CopyFrom is given the units and the source but the opened state
    // belongs to this class.
    tool->m_expanded = m_expanded;
    return tool;
}

bool mcToolGroupMarker::IsSameTool(const CObject* other) const
{
    return other && other->IsKindOf(RUNTIME_CLASS(mcToolGroupMarker))
        && IsSameSizeAndNumber(static_cast<const mcTool*>(other));
}

void mcToolGroupMarker::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1) << m_expanded;
        return;
    }
    // Must follow the base part, in the order of the storing branch.
    ReadKindVersion(ar, 1, true, L"mcToolGroupMarker");
    uint8_t expanded = 0;
    ar >> expanded;
    m_expanded = expanded != 0;
}

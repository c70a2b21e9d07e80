/*
 * Handles a cutter whose shape is just its stored profile. There are no shape fields from which to
 * rebuild it, so copying and loading rely on the base class to carry the profile over, and
 * comparing two tools has to look at the profiles themselves.
 */
#include "tools/mcFormTool.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(mcFormTool, mcTool, 1)


mcFormTool::mcFormTool() { m_kind = mcToolForm; }

std::wstring mcFormTool::GetDescription() const
{
    return FormatText(kDescriptionId, {LengthText(Diameter()), UnitsLabel()});
}

void mcFormTool::SetDefaultName() { SetName(GetDescription()); }

std::unique_ptr<mcTool> mcFormTool::Clone(bool metric) const
{
    auto tool = std::make_unique<mcFormTool>();
    if (!tool->CopyFrom(*this, metric))
        return nullptr;
    return tool;
}

bool mcFormTool::IsSameTool(const CObject* other) const
{
    if (!other || !other->IsKindOf(RUNTIME_CLASS(mcFormTool)))
        return false;
    const auto* tool = static_cast<const mcFormTool*>(other);
    if (!IsSameSizeAndNumber(tool))
        return false;
    // Two tools without a profile count as the same; one with and one without do not.
    if (!m_profile || !tool->m_profile)
        return !m_profile && !tool->m_profile;
    return m_profile->IsEqual(tool->m_profile.get(), kSameProfile);
}

void mcFormTool::Serialize(CArchive& ar)
{
    mcTool::Serialize(ar);
    if (ar.IsStoring())
        ar << int32_t(1);
    else
        ReadKindVersion(ar, 1, true, L"mcFormTool");
}

// The start (kind 11) or the end (kind 12) of a group in the tool list. A marker has cutting data
// (its name is the group's) but no profile.
#pragma once
#include "tools/mcTool.h"

class mcToolGroupMarker : public mcTool {
    DECLARE_SERIAL(mcToolGroupMarker)
public:
    mcToolGroupMarker();
    // Named "ToolGroup - End"; a group start takes the text of its string instead when there is
    // one.
    mcToolGroupMarker(int kind, const mcToolData& data);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<mcTool> Clone(bool metric) const override;
    bool IsSameTool(const CObject* other) const override;

    // Whether the tool list shows the group opened.
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }

private:
    static constexpr unsigned kGroupStartNameId = 788;
    bool m_expanded = false;
};

// A toolpath that follows a ready-made group of contours at a list of pass depths: each contour is
// cut span by span, with links between contours, an optional ramp into each contour, and the passes
// taken by contour, level by level, or run by run of linked contours. The moves are made once, when
// the toolpath is constructed.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/gePoint3.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDepths.h"

class mcRampingData;
class vdContour;
class vdContourGroup;
class vdSpan;

class mcContourGroupToolpath : public mcToolpath {
    DECLARE_SERIAL(mcContourGroupToolpath)
public:
    static constexpr int32_t Version = 2;

    mcContourGroupToolpath();
    // Takes tool and vectors over as the base does; reads the contours and the ramping data only.
    // byLevel matters only with grouped set: level by level over the group, else run by run.
    mcContourGroupToolpath(const std::wstring& name, mcTool* tool, const mcToolpathDepths& depths, bool grouped,
                           bool byLevel, const mcToolpathPosData& posData, const mcRampingData* ramping,
                           const vdContourGroup* contours, veEntityGroup* vectors);
    // The same holding a tool shared with other toolpaths (see mcToolpath).
    mcContourGroupToolpath(const std::wstring& name, std::shared_ptr<mcTool> tool, const mcToolpathDepths& depths,
                           bool grouped, bool byLevel, const mcToolpathPosData& posData, const mcRampingData* ramping,
                           const vdContourGroup* contours, veEntityGroup* vectors);

    void PrepareForEditing() override;
    void Serialize(CArchive& ar) override;

    const mcToolpathDepths& GetDepths() const { return m_depths; }
    bool IsGrouped() const { return m_grouped; }

    // The last contour of the run of linked contours that starts at index first.
    static int FindLinkedRunEnd(const std::vector<const vdContour*>& contours, int first);

private:
    struct Build;
    // What each arc span becomes, worked out once for every pass and for both writes.
    using ArcCache = std::unordered_map<const vdSpan*, mcArcMoves>;
    int64_t BuildMoves(const std::vector<const vdContour*>& contours, const mcRampingData* ramping,
                   mcMoveCursor* buffer, ArcCache& arcs) const;

    mcToolpathDepths m_depths;
    bool m_grouped = false;
    bool m_byLevel = false;  // used while building only
};

// What the toolpaths' previews on the drawing ask of the job: the toolpath's form opened from its
// preview, and the 3D views redrawn when a preview changed what they show.
#pragma once
#include "util/utUuid.h"

class vcToolpathPreviewHost {
public:
    virtual ~vcToolpathPreviewHost() = default;
    // Opens the form of the toolpath the preview shows; false when there is no such toolpath.
    virtual bool EditToolpathOfPreview(const UUID& toolpathId) = 0;
    virtual void Redraw3dViews() = 0;
    // The open job's previews' host; none without a job.
    static vcToolpathPreviewHost* GetActive();
};

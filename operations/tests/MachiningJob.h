// The job the machining tests without a main frame work in: a document of its own started as a
// new job, then given a millimetre block (300 x 200 x 18, Z zero on the surface, unless asked
// otherwise), so what the new-job settings held before does not count; no toolpaths. At the end
// its toolpaths go, the document closes and the job's material block is put back.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcVBitTool.h"

// A closed rectangle from (x0, y0) along X first.
inline vdContour* Rectangle(double x0, double y0, double w, double h)
{
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(x0, y0);
    c->LineTo(x0 + w, y0);
    c->LineTo(x0 + w, y0 + h);
    c->LineTo(x0, y0 + h);
    c->LineTo(x0, y0);
    return c;
}

// The contour as a drawing object on the job's active layer, added to the selection.
inline vcCadContour* SelectContour(BramlexCadDoc& doc, vdContour* contour)
{
    auto* object = new vcCadContour(contour);
    doc.GetLayers().GetActiveLayer()->AddObject(object, true);
    doc.GetSelectionList().Add(object, true, false);
    return object;
}

// The V-bit the engraving tests cut with: 90 degrees, 12 mm across, named "V-bit 90".
inline std::unique_ptr<mcTool> VBit90()
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(12.0);
    data.SetStepdown(2.0);
    data.SetStepover(0.5);
    data.SetClearStepover(1.0);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName("V-bit 90");
    return std::make_unique<mcVBitTool>(90.0, data);
}

class MachiningJob {
public:
    explicit MachiningJob(double thickness = 18, int zOrigin = mcMaterialBlock::ZSurface, double width = 300,
                          double height = 200)
        : saved(GetJobMaterialBlock()), doc(std::make_unique<BramlexCadDoc>())
    {
        EXPECT_TRUE(doc->OnNewDocument());
        EXPECT_TRUE(GetJobMaterialBlock().Define(true, width, height, thickness, 0, {0, 0}, zOrigin));
        theToolpathManager.DeleteAll();
    }
    ~MachiningJob()
    {
        theToolpathManager.DeleteAll();
        doc.reset();
        GetJobMaterialBlock() = saved;
    }
    MachiningJob(const MachiningJob&) = delete;
    MachiningJob& operator=(const MachiningJob&) = delete;

    vcCadContour* Select(vdContour* contour) const { return SelectContour(*doc, contour); }

    mcMaterialBlock saved;
    std::unique_ptr<BramlexCadDoc> doc;
};

// The document's side of the simulation and of the toolpath outlines: the simulation grid over the
// job, the simulation relief through the model manager, the outline of what a V-bit toolpath cuts,
// and the grey pictures the sibling products' files are shown by (drawn in bcdSiblingFiles).
#include <cmath>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdNoticeStyle.h"
#include "document/bcdSiblingFiles.h"
#include "drawing/vcCadToolpathOutline.h"
#include "components/vcModelManagerLink.h"
#include "geometry/geBox3.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "post/mcTessakToContours.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/controls/utCommandIds.h"

namespace {
constexpr int Show3dViewCommand = cmd::View3d;
constexpr int MarginCells = 2;
// Requests below this, such as the 0 that SimulateToolpath passes, fall back to the profile's
// quality setting.
constexpr int MinimumPointCount = 50000;  // (not a command)

// A missing setting reads as 0 and, like any value other than 1 and 2, gives one million points.
int QualityPointCount()
{
    switch (utGetProfileInt(L"Shading", L"SimulationQuality", 0)) {
    case 1:
        return 2000000;
    case 2:
        return 4000000;
    default:
        return 1000000;
    }
}
}  // namespace

bool BramlexCadDoc::HasSimulation() const
{
    const vcModelManagerLink* manager = GetModelManagerLink();
    return manager && manager->HasSimulation();
}

void BramlexCadDoc::ResetSimulation()
{
    if (vcModelManagerLink* manager = GetModelManagerLink())
        manager->ResetSimulation();
}

// Divides the block into square cells so that columns times rows comes close to the wanted point
// count. For a 200 by 100 block and 1000000 points, the cell is 200 / sqrt(2000000), about 0.1414,
// giving 1414 by 707 cells, or 1418 by 711 with the margin.
void BramlexCadDoc::GetSimulationGrid(geBox3& box, int& columns, int& rows, bool margin, int pointCount) const
{
    // Zeroed first, so each early return below reports a grid of 0 by 0.
    columns = rows = 0;
    box = GetJobMaterialBlock().GetBox();
    if (box.IsEmpty())
        return;
    const double w = box.GetWidth(), h = box.GetHeight();
    // Written as a negation so that a NaN size is turned away too; a zero height would otherwise
    // divide by zero below.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    const double n = pointCount >= MinimumPointCount ? pointCount : QualityPointCount();
    const double cell = w / std::sqrt(n * w / h);
    const int m = margin ? MarginCells : 0;
    const double grow = m * cell;
    box.AddPoint(gePoint3(box.minX - grow, box.minY - grow, box.minZ));
    box.AddPoint(gePoint3(box.maxX + grow, box.maxY + grow, box.maxZ));
    // w and h were taken before the box grew, so the block's own cells are rounded first and the
    // margin then adds exactly two whole cells on each side.
    columns = static_cast<int>(w / cell + 0.5) + 2 * m;
    rows = static_cast<int>(h / cell + 0.5) + 2 * m;
}

bool BramlexCadDoc::SimulateToolpath()
{
    vcModelManagerLink* manager = GetModelManagerLink();
    if (!manager)
        return false;
    geBox3 box;
    int columns = 0, rows = 0;
    GetSimulationGrid(box, columns, rows, true, 0);
    const bool empty = box.IsEmpty();
    // An empty box sends zeros for its size and corner along with 0 columns and rows, and the
    // manager's answer decides whether the notice appears.
    if (manager->CreateSimulation(columns, rows, empty ? 0.0 : box.GetWidth(), empty ? 0.0 : box.GetHeight(),
                                         empty ? 0.0 : box.minX, empty ? 0.0 : box.minY, 0.0))
        return true;
    utMessageBox(SimulateErrorText, StyleNotice);
    return false;
}

void BramlexCadDoc::CreateToolpathOutline(mcToolpath* toolpath, utImage* picture, const gePoint2& origin,
                                          double width, double height)
{
    // Ours whatever happens: it goes to the outline or with this function.
    std::unique_ptr<utImage> owned(picture);
    if (!toolpath)
        return;
    const mcMaterialBlock& block = GetJobMaterialBlock();
    // The tolerance follows the job's units: 0.01 for a metric block, 0.001 otherwise.
    mcTessakToContours sink(toolpath, block.GetSurfaceZ(), block.IsMetric() ? 0.01 : 0.001, false, true);
    if (sink.IsFailed())
        return;
    if (toolpath->GetTool() && toolpath->GetTool()->GetKind() == mcToolDiamondDrag)
        sink.SetPolylineMode(true);
    mcToolpathInfo header;
    header.SetFromToolpath(toolpath);
    // Moves are sent only after the sink accepts the header, and EndOutput closes the output
    // before the contours are taken from it.
    if (sink.BeginOutput(&header, true, nullptr)) {
        toolpath->OutputMoves(&sink, true, nullptr, 0);
        sink.EndOutput();
    }
    std::unique_ptr<vdContourGroup> group(sink.TakeContourGroup());
    if (!group || group->IsEmpty())
        return;
    // release() gives the group away here, so it must not be used after this call.
    vcCadObject* made = AddContourGroup(group.release(), true, true, defaultCreateKind, true, nullptr, -1);
    // A null result or another kind of object skips the linking; the picture is then freed on
    // return, while the 3D view command is still posted.
    if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(made)) {
        // The link runs both ways: the outline records the toolpath's id, and the toolpath's
        // vector group holds the outline's.
        outline->AddToolpathId(toolpath->GetUUID());
        toolpath->SetVectorGroup(new veEntityGroup(std::vector<UUID>{outline->GetGuid()}));
        bcdGiveOutlinePicture(*outline, std::move(owned), origin, width, height, GetOutlinePictureFlag());
    }
    GetShell().PostCommand(Show3dViewCommand);
}

std::unique_ptr<utImage> BramlexCadDoc::MakeReliefPicture(cmMeshModel* model)
{
    return model ? bcdReliefPicture(*model) : nullptr;
}

bool BramlexCadDoc::MaskPictureByRelief(utImage* picture, cmMeshModel* model)
{
    if (!picture || !model)
        return false;
    // Checked before masking, so a picture that doesn't fit the relief is left as it was and the
    // user gets a notice.
    if (!bcdPictureFitsRelief(*picture, *model)) {
        utMessageBox(MaskSizeText, StyleNotice);
        return false;
    }
    bcdMaskPictureByRelief(*picture, *model);
    return true;
}

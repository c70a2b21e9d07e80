// The document's side of the simulation and of the toolpath outlines: the simulation grid over the
// job, the simulation relief through the model manager, the outline of what a V-bit toolpath cuts,
// and the grey pictures the sibling products' files are shown by.
#include <cmath>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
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
constexpr unsigned StyleNotice = MB_USERICON;
constexpr uint32_t Transparent = 0x00FF00;  // pure green, 0x00BBGGRR
constexpr int Show3dViewCommand = cmd::View3d;
constexpr int MarginCells = 2;
constexpr int MinimumPointCount = 50000;
constexpr float NoHeight = cmMeshModel::NoHeight;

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

uint32_t Grey(int value)
{
    const auto g = static_cast<uint32_t>(value & 0xFF);
    return g | (g << 8) | (g << 16);
}

// The picture and the grid agree on pixel (column, row) = cell (column, row).
bool SameSize(const utImage& picture, const cmMeshModel& model)
{
    return picture.GetWidth() == model.m_columns && picture.GetHeight() == model.m_rows;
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

void BramlexCadDoc::GetSimulationGrid(geBox3& box, int& columns, int& rows, bool margin, int pointCount) const
{
    columns = rows = 0;
    box = GetJobMaterialBlock().GetBox();
    if (box.IsEmpty())
        return;
    const double w = box.GetWidth(), h = box.GetHeight();
    if (!(w > 0.0) || !(h > 0.0))
        return;
    const double n = pointCount >= MinimumPointCount ? pointCount : QualityPointCount();
    const double cell = w / std::sqrt(n * w / h);
    const int m = margin ? MarginCells : 0;
    const double grow = m * cell;
    box.AddPoint(gePoint3(box.minX - grow, box.minY - grow, box.minZ));
    box.AddPoint(gePoint3(box.maxX + grow, box.maxY + grow, box.maxZ));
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
    mcTessakToContours sink(toolpath, block.GetSurfaceZ(), block.IsMetric() ? 0.01 : 0.001, false, true);
    if (sink.IsFailed())
        return;
    if (toolpath->GetTool() && toolpath->GetTool()->GetKind() == mcToolDiamondDrag)
        sink.SetPolylineMode(true);
    mcToolpathInfo header;
    header.SetFromToolpath(toolpath);
    if (sink.BeginOutput(&header, true, nullptr)) {
        toolpath->OutputMoves(&sink, true, nullptr, 0);
        sink.EndOutput();
    }
    std::unique_ptr<vdContourGroup> group(sink.TakeContourGroup());
    if (!group || group->IsEmpty())
        return;
    vcCadObject* made = AddContourGroup(group.release(), true, true, defaultCreateKind, true, nullptr, -1);
    if (auto* outline = dynamic_cast<vcCadToolpathOutline*>(made)) {
        outline->AddToolpathId(toolpath->GetUUID());
        toolpath->SetVectorGroup(new veEntityGroup(std::vector<UUID>{outline->GetGuid()}));
        bcdGiveOutlinePicture(*outline, std::move(owned), origin, width, height, GetOutlinePictureFlag());
    }
    GetShell().PostCommand(Show3dViewCommand);
}

std::unique_ptr<utImage> BramlexCadDoc::MakeReliefPicture(cmMeshModel* model)
{
    if (!model || !model->HasGrid())
        return nullptr;
    auto picture = std::make_unique<utImage>();
    if (!picture->Create(model->m_columns, model->m_rows, 24))
        return nullptr;
    float z0 = 0.0f, z1 = 0.0f;
    model->GetHeightRange(z0, z1);
    // A relief of one height has no steps: all of it is the darkest grey.
    const double step = (static_cast<double>(z1) - z0) / 245.0;
    for (int row = 0; row < model->m_rows; ++row)
        for (int column = 0; column < model->m_columns; ++column) {
            const float h = model->Height(column, row);
            if (h == NoHeight)
                picture->SetPixelColour(column, row, Transparent);
            else
                picture->SetPixelColour(column, row, Grey(step > 0.0 ? static_cast<int>((h - z0) / step) : 0));
        }
    picture->SetTransparentIndex(0);
    picture->SetTransparentColour(Transparent);
    return picture;
}

bool BramlexCadDoc::MaskPictureByRelief(utImage* picture, cmMeshModel* model)
{
    if (!picture || !model)
        return false;
    if (!SameSize(*picture, *model)) {
        utMessageBox(MaskSizeText, StyleNotice);
        return false;
    }
    for (int row = 0; row < model->m_rows; ++row)
        for (int column = 0; column < model->m_columns; ++column) {
            if (model->Height(column, row) == NoHeight) {
                picture->SetPixelColour(column, row, Transparent);
                continue;
            }
            const uint32_t c = picture->GetPixelColour(column, row);
            const double red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
            const double luminance = 0.59 * green / 255 + 0.3 * red / 255 + 0.11 * blue / 255;
            picture->SetPixelColour(column, row, Grey(static_cast<int>(luminance * 245 + 5)));
        }
    picture->SetTransparentIndex(0);
    picture->SetTransparentColour(Transparent);
    return true;
}

// A cross section of the job's 3D model along a line drawn with the measure tool: the heights
// met along the line become a contour drawn beside it, each height standing off the line by its
// value, so the profile of the relief can be read (and machined) in the 2D view.
#include <cmath>
#include <memory>

#include "components/BramlexModelManager.h"
#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdCommandTable.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "util/utMessageBox.h"

namespace {
constexpr int KindCrossSection = 910;

// The box renders the tags: a heading, a rule and the explanation below.
constexpr wchar_t NoModelWarning[] =
    L"<h2><font color='maroon'>Warning: There is no 3d model</font></h2><br><hr><br><br>"
    L"You can only create a cross section if you have a 3d model";

// The height of the model's cell holding point; 0 off the model or where it has no height.
double HeightUnder(const cmMeshModel& model, const gePoint2& point)
{
    int column = 0;
    int row = 0;
    if (!model.WorldToCell(point.x, point.y, column, row))
        return 0.0;
    const float height = model.Height(column, row);
    return cmMeshModel::IsInvalidHeight(height) ? 0.0 : height;
}
}  // namespace

bool BramlexCadDoc::CreateCrossSection(const gePoint2& start, const gePoint2& end)
{
    if (!bcdNotWorking() || !m_manager)
        return false;
    if ((end - start).Length() < 1e-6)
        return false;
    cmMeshModel* model = m_manager->GetCompositeModel();
    float lowest = cmMeshModel::NoHeight;
    float highest = cmMeshModel::NoHeight;
    if (!model || !model->HasValues() || !model->GetHeightRange(lowest, highest) ||
        cmMeshModel::IsInvalidHeight(lowest) || cmMeshModel::IsInvalidHeight(highest)) {
        utMessageBox(NoModelWarning, StyleNotice);
        return false;
    }

    const double step = model->GetMeanCellSize();
    const gePoint2 along = end - start;
    const double length = along.Length();
    gePoint2 unit = along;
    unit.Normalise();
    const gePoint2 direction = unit * step;
    // The heights stand on the left of the line, so a line drawn left to right shows the
    // profile upright.
    const gePoint2 normal(-unit.y, unit.x);
    const long count = step > 0.0 ? static_cast<long>(length / step) : 0;

    const double tolerance = GetDefaultTolerance();
    vdContour section(-1, tolerance);
    section.MoveTo(start);
    for (long i = 1; i <= count; ++i) {
        const gePoint2 point = start + direction * static_cast<double>(i);
        section.LineTo(point + normal * HeightUnder(*model, point));
    }
    section.LineTo(end);
    vdContour* merged = section.CreateMerged(tolerance);
    if (!merged)
        return false;

    auto object = std::make_unique<vcCadContour>(merged);
    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (layer) {
        vcCadContour* added = object.release();
        layer->AddObject(added, false);
        layer->NotifyChanged();
        AddUndoState(std::make_unique<umVectorCreateState>(KindCrossSection, added));
    }
    RedrawView();
    return layer != nullptr;
}

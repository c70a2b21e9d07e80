#include "drawing/MirrorSelection.h"

#include <cstdint>
#include <vector>

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcDrawingHost.h"
#include "drawing/vcSelectionTransform.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geMatrix3.h"
#include "platform/vcKeyState.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utWorkingFlag.h"

namespace {
constexpr int KindMirror = 325;
// Half the space between a copy and the objects it was made from.
constexpr double GapMillimetres = 0.001;
constexpr double GapInches = 0.00003937007874;

unsigned char g_busy = 0;
}  // namespace

bool MirrorSelection(int type, const vcCadObjectList* list, bool copy, bool aboutMaterial)
{
    if (g_busy)
        return false;
    utWorkingFlag working(&g_busy);
    // The whole active job: a mirror copies through the edits, transforms through the view and
    // records its steps in the undo history.
    vcDrawingHost* doc = vcDrawingHost::GetActive();
    if (!doc || doc->GetSelectionList().IsEmpty())
        return false;
    vcSelectionList& selection = doc->GetSelectionList();
    const geBox2 box = selection.GetBounds();
    if (box.IsEmpty())
        return false;
    if (!copy)
        copy = vcIsKeyDown(VK_CONTROL);
    if (list && list->HasObjectsOfClass(RUNTIME_CLASS(vcCadToolpathOutline), false))
        copy = false;
    const double g = copy ? (GetAppServices().IsJobMetric() ? GapMillimetres : GapInches) : 0.0;
    const gePoint2 centre = box.GetCentre();
    gePoint2 material = centre;
    if (aboutMaterial && !GetJobMaterialBlock().IsEmpty()) {
        const geBox3& block = GetJobMaterialBlock().GetBox();
        material = {(block.minX + block.maxX) / 2, (block.minY + block.maxY) / 2};
    }
    double sx = 1.0, sy = 1.0, fx = 0.0, fy = 0.0;
    switch (type) {
    case 0: sx = -1.0; fx = box.minX - g; break;
    case 1: sx = -1.0; fx = box.maxX + g; break;
    case 2: sy = -1.0; fy = box.maxY + g; break;
    case 3: sy = -1.0; fy = box.minY - g; break;
    case 4: sx = -1.0; fx = aboutMaterial ? material.x : centre.x; break;
    case 5: sy = -1.0; fy = aboutMaterial ? material.y : centre.y; break;
    default: return false;
    }
    vcAddUndoStateThroughView(*doc, new umBatchUndoRedoState(KindMirror, true));
    if (copy) {
        // Through the private clipboard, so the desktop's clipboard keeps what the user put there.
        std::vector<uint8_t> block;
        if (doc->CopySelectionToBlock(block) && doc->PasteBlock(block, true, true))
            doc->RedrawView(true);
    }
    vcTransformSelection(*doc, KindMirror, geMatrix3::ScalingAbout({fx, fy}, {sx, sy}));
    vcAddUndoStateThroughView(*doc, new umBatchUndoRedoState(KindMirror, false));
    return true;
}

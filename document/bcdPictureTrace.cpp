#include "document/bcdPictureTrace.h"

#include <memory>
#include <utility>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcSelectionList.h"
#include "geometry/veEntityGroup.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utImage.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/utAppServices.h"

namespace {
// The undo step's name and the layer-created state's.
constexpr int32_t kKindTracePicture = 1100;
constexpr int32_t kKindLayerCreated = 457;

bcdTracePictureRunner& Runner()
{
    static bcdTracePictureRunner runner;
    return runner;
}
}  // namespace

imgGreyPicture bcdPictureGrey(const vcCadBitmap& picture)
{
    if (!picture.GetImage())
        return {};
    return imgGreyOf(*picture.GetImage(), picture.GetTruePalette().data());
}

std::wstring bcdPictureLayerName(const vcCadBitmap& picture, const std::wstring& fallback)
{
    std::wstring name = picture.GetFileName();
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? fallback : name;
}

bcdTraceOutcome bcdAddTracedPicture(BramlexCadDoc& doc, const vcCadBitmap& picture, const imgTraceSettings& settings,
                                    utProgressBar* progress, int* made)
{
    if (made)
        *made = 0;
    const vcCadContour* frame = picture.GetFrame();
    const int columns = picture.GetPixelWidth(), rows = picture.GetPixelHeight();
    if (!frame || columns <= 0 || rows <= 0 || !settings.IsValid())
        return bcdTraceOutcome::Refused;
    const geBox2 box = const_cast<vcCadContour*>(frame)->GetBounds();
    if (box.IsEmpty() || box.GetWidth() <= 0 || box.GetHeight() <= 0)
        return bcdTraceOutcome::Refused;
    imgPictureTraceResult traced = imgTracePicture(bcdPictureGrey(picture), settings, progress);
    if (traced.cancelled)
        return bcdTraceOutcome::Cancelled;
    if (traced.overLimit)
        return bcdTraceOutcome::TooMany;
    if (!traced.contours)
        return bcdTraceOutcome::Nothing;
    // From here the outlines go into the job: the bar shows no Cancel, and a press seen before
    // still leaves the job as it was.
    if (progress && progress->DropCancel())
        return bcdTraceOutcome::Cancelled;
    // Pixel corners onto the picture's frame: the vectors lie over the picture they came from.
    traced.contours->Transform(geMatrix3::Translation({box.minX, box.minY}) *
                               geMatrix3::Scaling({box.GetWidth() / columns, box.GetHeight() / rows}));

    vcCadLayerManager& layers = doc.GetLayers();
    // A new layer becomes the current one; what is drawn next still goes where it went before.
    vcCadLayer* const current = layers.PeekActiveLayer();
    auto* layer = new vcCadLayer(layers.MakeUniqueLayerName(bcdPictureLayerName(picture, utGetString(1113))));
    if (!layers.InsertLayer(layer, -1)) {
        delete layer;
        return bcdTraceOutcome::Refused;
    }
    doc.AddUndoState(std::make_unique<umBatchUndoRedoState>(kKindTracePicture, true));
    doc.GetUndoManager().Push(std::make_unique<umLayerCreateState>(kKindLayerCreated, layer));
    if (current && current != layer)
        layers.SetActiveLayer(current);
    // The outlines come in selected, so that they show over the picture they lie on (drawn in
    // black over a dark picture they would not).
    vcSelectionList& selection = doc.GetSelectionList();
    selection.Clear();
    veEntityGroup added;
    while (vdContour* contour = traced.contours->RemoveFirstContour()) {
        contour->SetId(-1);
        auto* object = new vcCadContour(contour);
        layer->AddObject(object, false);
        selection.Add(object, true, false);
        added.AddGuid(object->GetGuid());
    }
    doc.AddUndoState(std::make_unique<umVectorCreateState>(kKindTracePicture, &added));
    doc.AddUndoState(std::make_unique<umBatchUndoRedoState>(kKindTracePicture, false));
    doc.RedrawView(true);
    // The outlines are the selection now: the status bar gives their size and count, as after
    // any selection.
    BramlexCadDoc::GetShell().UpdateSelectionStatus();
    if (made)
        *made = added.GetCount();
    return bcdTraceOutcome::Added;
}

void bcdRunTracePicture(BramlexCadDoc& doc)
{
    if (IsAppWorking())
        return;
    vcCadBitmap* picture = vcSelectedPicture(&doc.GetSelectionList());
    if (!picture) {
        utMessageBoxId(1102, 0x80);
        return;
    }
    if (const bcdTracePictureRunner& runner = Runner())
        runner(doc, *picture);
}

bcdTracePictureRunner bcdSetTracePictureRunner(bcdTracePictureRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

const bcdTracePictureRunner& bcdGetTracePictureRunner()
{
    return Runner();
}

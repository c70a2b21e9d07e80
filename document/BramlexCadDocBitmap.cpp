// Pictures brought onto the drawing: a scan or photo to trace over, placed on the bitmap layer at
// the size its resolution gives.
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdFormatText.h"
#include "document/bcdPictureFile.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadLayer.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
// The file's name and why it was refused.
void ShowUnreadable(const std::wstring& path, bcdPictureFault fault)
{
    // The six reasons lie in a row from IdsBitmapRefusedReason, in the order of the faults from
    // Unopened on, so the distance between faults is also the distance between strings. Keep both
    // in the same order. A fault outside that run, or a string that does not load, gets the
    // general message below.
    const int which = static_cast<int>(fault) - static_cast<int>(bcdPictureFault::Unopened);
    std::wstring reason;
    std::wstring format;
    if (which >= 0 && which <= 5 && utLoadString(BramlexCadDoc::IdsBitmapRefusedReason + which, reason) &&
        utLoadFormatString(BramlexCadDoc::IdsBitmapRefused, "%ls%ls", format)) {
        const std::size_t slash = path.find_last_of(L"/\\");
        const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        utMessageBox(bcdFormatText(format, name.c_str(), reason.c_str()), MB_USERICON);
        return;
    }
    std::wstring text = utGetString(BramlexCadDoc::IdsBitmapUnreadable);
    if (text.empty())
        text = L"The picture could not be read.";
    utMessageBox(text, MB_USERICON);
}
}  // namespace

// Returns true only when the picture is on the layer with its undo step. An empty path or a
// missing bitmap layer fails silently; an unreadable picture is reported here, so callers need not
// do it.
bool BramlexCadDoc::ImportBitmap(const std::wstring& path, bool select)
{
    if (path.empty())
        return false;
    vcCadLayer* layer = m_layers.GetBitmapLayer();
    if (!layer)
        return false;
    if (!layer->IsVisible())
        layer->SetVisible(true);
    auto picture = std::make_unique<utImage>();
    bcdPictureResolution resolution;
    bcdPictureFault fault = bcdPictureFault::None;
    if (!bcdReadPictureFile(path, *picture, resolution, &fault)) {
        ShowUnreadable(path, fault);
        return false;
    }
    // Job units per pixel: at a resolution of 300, 3000 pixels come to 10 inches, or 254 mm in a
    // metric job.
    double pixel = 1.0 / bcdPlacementResolution(resolution);
    if (GetJobMaterialBlock().IsMetric())
        pixel *= 25.4;
    double w = pixel * picture->GetWidth();
    double h = pixel * picture->GetHeight();
    const geBox2 material = GetMaterialBounds();
    // Without material the picture's centre lies on the origin.
    gePoint2 centre(0.0, 0.0);
    if (!material.IsEmpty()) {
        const double mw = material.GetWidth(), mh = material.GetHeight();
        // The smaller factor serves both sides, which keeps the proportions, and neither exceeds
        // 1, so a small picture is not enlarged. A 10 x 8 picture on 5 x 6 material gives 0.5 and
        // 0.75, and is placed at 5 x 4.
        const double fx = mw < w ? mw / w : 1.0;
        const double fy = mh < h ? mh / h : 1.0;
        const double f = fx < fy ? fx : fy;
        w *= f;
        h *= f;
        centre = gePoint2((material.minX + material.maxX) / 2, (material.minY + material.maxY) / 2);
    }
    const gePoint2 corner(centre.x - w / 2, centre.y - h / 2);
    // The release leaves the local pointer null, so the pixel size has to be read before this.
    auto bitmap = std::make_unique<vcCadBitmap>(picture.release(), corner, w, h, path);
    if (!bitmap->GetImage()) {
        ShowUnreadable(path, bcdPictureFault::DataDamaged);
        return false;
    }
    vcCadBitmap* placed = bitmap.get();
    if (!layer->AddObject(bitmap.release(), true))
        return false;
    // Pushed after the layer has taken the bitmap, so a refused one leaves no undo step.
    m_undo.Push(std::make_unique<umVectorCreateState>(IdsBitmapImport, placed));
    if (select) {
        DeselectAll();
        m_selection.Add(placed, true, false);
    }
    RedrawView();
    return true;
}

void BramlexCadDoc::OnImportBitmap()
{
    if (IsAppWorking())
        return;
    std::wstring filter = utGetString(IdsBitmapFilter);
    if (filter.empty())
        filter = L"Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.gif)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.gif";
    std::wstring chosen;
    if (!GetShell().AskOpenFileName(filter, L"bmp", chosen) || chosen.empty())
        return;
    ImportBitmap(chosen, true);
}

#include "forms/uiPropertyDialogs.h"

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcDrawingForm.h"
#include "drawing/vcGeometryFilter.h"
#include "forms/uiBitmapPropertiesDialog.h"
#include "forms/uiGeometrySelectorDialog.h"
#include "forms/uiGuidePropertiesDialog.h"
#include "forms/uiNodePropertiesDialog.h"
#include "forms/uiTracePictureDialog.h"
#include "document/bcdPictureTrace.h"
#include "util/controls/utWxWindowHandle.h"

void uiInstallPropertyDialogs()
{
    vcSetNodePropertiesRunner([](const gePoint2& position) { return uiNodePropertiesDialog::Run(position); });
    vcSetGuidePropertiesRunner([](vcGuideLine& guide, vcCadView* view) {
        uiGuidePropertiesDialog::Run(GetMainWindow(), guide, view, GetActiveCadDoc());
    });
    vcSetBitmapPropertiesDialog([](vcCadBitmap& bitmap) { uiBitmapPropertiesDialog::Run(bitmap); });
    bcdSetTracePictureRunner([](vcCadBitmap& picture) { uiTracePictureDialog::Run(picture); });
    uiSetGeometrySelectorRunner([](vcGeometryFilter& filter, bool* useFilter) {
        return uiGeometrySelectorDialog::Run(GetMainWindow(), filter, useFilter);
    });
}

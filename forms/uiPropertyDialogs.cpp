/*
 * Gives the drawing and document layers the functions that open their dialogs, so that those
 * layers need not know the form classes. The lambdas capture nothing and so rely on no object's
 * lifetime; whatever a dialog works on comes in with the call.
 */
#include "forms/uiPropertyDialogs.h"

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
    vcSetGuidePropertiesRunner([](vcGuideHost& guides, vcGuideLine& guide, vcCadView* view) {
        uiGuidePropertiesDialog::Run(GetMainWindow(), guide, view, guides);
    });
    vcSetBitmapPropertiesDialog(
        [](vcViewHost& job, vcCadBitmap& bitmap) { uiBitmapPropertiesDialog::Run(job, bitmap); });
    bcdSetTracePictureRunner([](BramlexCadDoc& job, vcCadBitmap& picture) { uiTracePictureDialog::Run(job, picture); });
    // The dialog's answer goes back to the caller, as with the node dialog; the other runners
    // return nothing.
    uiSetGeometrySelectorRunner([](vcViewHost& job, vcGeometryFilter& filter, bool* useFilter) {
        return uiGeometrySelectorDialog::Run(GetMainWindow(), job, filter, useFilter);
    });
}

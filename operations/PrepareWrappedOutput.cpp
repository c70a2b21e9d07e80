/*
 * Works out the diameter and Z offset that output wrapped round a cylinder needs and puts them in
 * the toolpath header. The state of the document and the program is first copied into a plain
 * uiWrapJob; the deciding routine then works from that copy, the saved Z choice and the dialog.
 * Refusals come before the header is touched, so a false answer leaves both header and saved
 * choice unchanged.
 */
#include "operations/PrepareWrappedOutput.h"

#include <numbers>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "geometry/geBox2.h"
#include "operations/ToolpathPosForm.h"
#include "operations/uiRotaryMcDialog.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathInfo.h"
#include "tools/mcMaterialBlock.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

namespace {
constexpr const wchar_t* kSaveSection = L"ToolpathSaveForm";
constexpr const wchar_t* kZOnSurface = L"WrappedZOriginOnSurface";
constexpr double kMinDiameter = 0.00001;
}  // namespace

bool uiIsDocumentWrapped(BramlexCadDoc& doc)
{
    return doc.IsWrapped();
}

bool uiGetDocumentWrapParameters(BramlexCadDoc& doc, double& diameter, bool& zOnSurface, bool& wrapX,
                                 bool& userCanChange)
{
    return doc.GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange);
}

uiWrapJob uiGetWrapJob(BramlexCadDoc& doc)
{
    uiWrapJob job;
    job.hasDocument = true;
    const mcMaterialBlock& block = doc.GetJob().GetMaterial();
    job.metric = block.IsMetric();
    job.shownAxis = mcGetRotaryWrapAxis();
    // The program keeps the circumference, so a value of 314.159 is shown as a diameter of 100.
    job.shownDiameter = mcGetRotaryWrapCircumference() / std::numbers::pi;
    job.thickness = doc.GetJob().GetMaterialThickness();
    job.zOrigin = block.GetZOriginMode();
    const geBox2 bounds = doc.GetMaterialBounds();
    // Empty bounds leave both lengths at their initial 0.
    if (!bounds.IsEmpty()) {
        job.lengthX = bounds.GetWidth();
        job.lengthY = bounds.GetHeight();
    }
    job.documentWrapped = uiGetDocumentWrapParameters(doc, job.documentDiameter, job.documentZOnSurface,
                                                      job.documentWrapX, job.documentUserCanChange);
    return job;
}

bool PrepareWrappedOutput(bool wrapX, mcToolpathInfo* header, const uiWrapJob& job)
{
    if (!header || !job.hasDocument)
        return false;
    bool zOnSurface = utGetProfileBool(kSaveSection, kZOnSurface, false);
    // A job shown flat, or with a diameter of practically zero, conflicts with neither axis and
    // passes on.
    if (job.shownAxis != 0 && job.shownDiameter > kMinDiameter) {
        if (job.shownAxis == 1 && !wrapX) {
            utMessageBoxId(uiIdsWrappedAboutX, MB_USERICON);
            return false;
        }
        if (job.shownAxis == 2 && wrapX) {
            utMessageBoxId(uiIdsWrappedAboutY, MB_USERICON);
            return false;
        }
    }
    // The axis of a cylinder cannot be placed from the middle of flat material: say so before the
    // user fills in the dialog.
    if (job.zOrigin == mcMaterialBlock::ZMiddle) {
        utMessageBoxId(uiIdsWrapZInMiddle, MB_USERICON);
        return false;
    }
    const double length = wrapX ? job.lengthX : job.lengthY;
    // Without a wrap in the document the thickness is taken as the radius: material 25 thick
    // proposes a cylinder of 50.
    double diameter = 2.0 * job.thickness;
    bool showDialog = true;
    // A document wrapped about the other axis keeps the diameter proposed above, but its Z choice
    // and its say over the dialog still count.
    if (job.documentWrapped) {
        if (job.documentWrapX == wrapX)
            diameter = job.documentDiameter > 0.0 ? job.documentDiameter : length / std::numbers::pi;
        zOnSurface = job.documentZOnSurface;
        showDialog = job.documentUserCanChange;
    }
    if (showDialog) {
        uiRotaryMcDialog dialog(wrapX, diameter, length, zOnSurface, job.metric);
        if (uiRunRotaryMcDialog(dialog) != uiRotaryMcDialog::IdOK)
            return false;
        diameter = dialog.GetDiameter();
        zOnSurface = dialog.IsZOnSurface();
    }
    header->wrapDiameter = diameter;
    // The offset is the height of the zero point above the cylinder's axis: none for zero on the
    // surface, the radius otherwise.
    header->wrapZOffset = zOnSurface ? 0.0 : diameter / 2.0;
    // Zero on the table lowers the offset by the thickness. With diameter 100 and thickness 10,
    // the offset 50 becomes 40, and the offset 0 becomes -10.
    if (job.zOrigin == mcMaterialBlock::ZTable)
        header->wrapZOffset -= job.thickness;
    // Reached without the dialog too, so a document that fixes its wrap also sets the choice
    // proposed next time.
    utWriteProfileBool(kSaveSection, kZOnSurface, zOnSurface);
    return true;
}

bool PrepareWrappedOutput(BramlexCadDoc& doc, bool wrapX, mcToolpathInfo* header)
{
    return PrepareWrappedOutput(wrapX, header, uiGetWrapJob(doc));
}

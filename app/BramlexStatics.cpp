/*
 * Makes the application object, then hands the class descriptors of the table, one after another,
 * to the registry in CRuntimeClass. The table is constant and private to this file, so it is the
 * one place to change when a class becomes storable: add its header above and a row in the list,
 * which runs in name order. Some rows, such as utGradientPeg and vcDistortedContour, have no
 * header of their own name here; their declarations come in through another include.
 */
#include "app/BramlexStatics.h"

#include "app/BramlexApp.h"
#include "platform/CObject.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcCadSheetManager.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "drawing/vcDistortableContours.h"
#include "drawing/vcGeometryFilter.h"
#include "drawing/vcToolpathTab.h"
#include "geometry/veEntityGroup.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourCarriage.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdDrawableContourGroup.h"
#include "geometry/vdEnvelopeDistorter.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"
#include "geometry/vdTabLineSpan.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcFormTool.h"
#include "tools/mcMachineProperties.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcRadiusedEndMillTool.h"
#include "tools/mcRadiusedEngravingTool.h"
#include "tools/mcTool.h"
#include "tools/mcToolData.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "geometry/utCurveInterpolator.h"
#include "util/controls/utGradient.h"
#include "util/utClassData.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utRandomValue.h"

namespace {
// The names are stored in project, tool database, clipboard and component data.
const CRuntimeClass* const kClasses[] = {
    RUNTIME_CLASS(mcBallNoseTool),
    RUNTIME_CLASS(mcDiamondDragTool),
    RUNTIME_CLASS(mcDrillTool),
    RUNTIME_CLASS(mcEndMillTool),
    RUNTIME_CLASS(mcEngravingTool),
    RUNTIME_CLASS(mcFormTool),
    RUNTIME_CLASS(mcMachineProperties),
    RUNTIME_CLASS(mcMaterialBlock),
    RUNTIME_CLASS(mcRadiusedEndMillTool),
    RUNTIME_CLASS(mcRadiusedEngravingTool),
    RUNTIME_CLASS(mcTool),
    RUNTIME_CLASS(mcToolData),
    RUNTIME_CLASS(mcToolGroupMarker),
    RUNTIME_CLASS(mcToolpathPosData),
    RUNTIME_CLASS(mcVBitTool),
    RUNTIME_CLASS(utClassData),
    RUNTIME_CLASS(utCurveInterpolator),
    RUNTIME_CLASS(utGradient),
    RUNTIME_CLASS(utGradientPeg),
    RUNTIME_CLASS(utParameter),
    RUNTIME_CLASS(utParameterList),
    RUNTIME_CLASS(utRandomValue),
    RUNTIME_CLASS(vcCadContour),
    RUNTIME_CLASS(vcCadLayer),
    RUNTIME_CLASS(vcCadLayerManager),
    RUNTIME_CLASS(vcCadMarker),
    RUNTIME_CLASS(vcCadObject),
    RUNTIME_CLASS(vcCadObjectGroup),
    RUNTIME_CLASS(vcCadObjectList),
    RUNTIME_CLASS(vcCadPolyline),
    RUNTIME_CLASS(vcCadSheet),
    RUNTIME_CLASS(vcCadSheetManager),
    RUNTIME_CLASS(vcContourEnvelopeDistorter),
    RUNTIME_CLASS(vcDistortableContours),
    RUNTIME_CLASS(vcDistortableObject),
    RUNTIME_CLASS(vcDistortedContour),
    RUNTIME_CLASS(vcEnvelopeDistorter),
    RUNTIME_CLASS(vcGeometryFilter),
    RUNTIME_CLASS(vcToolpathTab),
    RUNTIME_CLASS(vdArcSpan),
    RUNTIME_CLASS(vdBezierSpan),
    RUNTIME_CLASS(vdContour),
    RUNTIME_CLASS(vdContourCarriage),
    RUNTIME_CLASS(vdContourGroup),
    RUNTIME_CLASS(vdDrawableContourGroup),
    RUNTIME_CLASS(vdEnvelopeDistorter),
    RUNTIME_CLASS(vdLineSpan),
    RUNTIME_CLASS(vdSpan),
    RUNTIME_CLASS(vdTabLineSpan),
    RUNTIME_CLASS(veEntityGroup),
};
}  // namespace

// Runs the table from mcBallNoseTool to veEntityGroup, base classes and derived ones alike,
// because a row registers just the class it names: the row for mcTool does not cover mcDrillTool.
// The call returns nothing, so the caller learns of no failure here. It has to come before the
// first read of stored data, since a class is found by its stored name only after its row has been
// registered.
void BramlexConstructStatics()
{
    // Called for its effect alone, as the result is not used. It stands ahead of the loop so that
    // the application object exists before the first class is registered.
    GetBramlexApp();
    // The default toolpath tolerances start at the standard value by their own construction and
    // are read from the settings on first use, once the settings key is known.
    for (const CRuntimeClass* cls : kClasses)
        CRuntimeClass::Register(cls);
}


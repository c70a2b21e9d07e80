// The vector filter of the machining forms: which vectors by shape (open, closed, circles of a
// diameter or of the tool's) and by layer. Its settings are kept with a toolpath under the
// "_vcgf" keys so that the same vectors can be picked again when the toolpath is recalculated.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CObject.h"
#include "util/utParameterRecord.h"

class utParameterObject;
class vcCadLayer;
class vcCadLayerManager;
class vcCadObject;
class vcViewHost;
class vdContour;
class veEntityGroup;

class vcGeometryFilter : public CObject, public utParameterRecord {
    DECLARE_SERIAL(vcGeometryFilter)
public:
    static constexpr int32_t Version = 1;

    // The defaults in the job's units.
    vcGeometryFilter();

    // A diameter above 0 is known from then on; otherwise none is.
    void SetToolDiameter(double diameter);
    // Whether the settings can pick anything.
    bool IsActive() const;
    // False for no layer, the system layer and hidden layers; with only-on-layers, whether the
    // layer's name is in the list (without regard to case).
    bool AcceptsLayer(const vcCadLayer* layer) const;
    // The objects of the current sheet, on accepted layers, that pass the filter: a new group the
    // caller owns, or null when the filter is not active, no drawing is given or nothing passes.
    // The counts get the open and closed contours of the passing objects.
    veEntityGroup* SelectMatching(vcCadLayerManager* layers, int& openCount, int& closedCount) const;
    // Whether the object passes; its passing contours are added to the counts.
    bool ObjectPasses(vcCadObject& object, int& openCount, int& closedCount) const;
    // Whether one contour passes; open tells which count it belongs to.
    bool ContourPasses(const vdContour* contour, bool& open) const;

    // False for no object. Every key is written.
    bool WriteParameters(utParameterObject* object) const override;
    // False, reading nothing, without the "_vcgfVersion" key; every other key is read with the
    // current value as default and the lengths are brought to the job's units.
    bool ReadParameters(utParameterObject* object) override;
    // Version 1 (mixed groups are not stored); a later version throws.
    void Serialize(CArchive& ar) override;

    bool m_filterUsed = false;
    bool m_mixedGroupsOk = true;
    bool m_allowOpen = true;
    bool m_allowToolDia = false;
    bool m_selectOpen = false;
    bool m_selectClosed = false;
    bool m_onlyOnLayers = false;
    std::vector<std::wstring> m_layerNames;
    bool m_selectCircles = false;
    bool m_circleMatchAll = true;
    bool m_matchToolDia = false;
    bool m_matchCircleDia = false;
    double m_circleDia = 0.0;
    double m_toolDia = 0.0;
    double m_circleTolerance = 0.0;
};

// Whether the object holds filter settings ("_vcgfVersion"); false for no object.
bool HasStoredGeometryFilter(utParameterObject* object);

// The geometry selector dialog, shown modally on the filter over the job's drawing (it selects what
// the filter passes as the user changes it). useFilter, when given, is its use-filter check box
// (the machining forms offer it; the document's selection command does not), in with the filter's
// mark and out as the user left it. The answer is whether the user pressed OK. The forms install
// the dialog, tests a script; with none installed nothing is shown.
using uiGeometrySelectorRunner = std::function<bool(vcViewHost& drawing, vcGeometryFilter& filter, bool* useFilter)>;
// Installs the runner (empty: none) and answers the one it replaces.
uiGeometrySelectorRunner uiSetGeometrySelectorRunner(uiGeometrySelectorRunner runner);
bool uiHasGeometrySelector();
// False without a runner or when the user cancelled.
bool uiRunGeometrySelector(vcViewHost& drawing, vcGeometryFilter& filter, bool* useFilter);

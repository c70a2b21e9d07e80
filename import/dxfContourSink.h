// Builds the program's geometry from the primitives of a DXF drawing: every layer of the drawing
// becomes a layer of the target manager, pieces whose ends meet are chained into one contour
// (dxfContourChainer), and each finished contour becomes a vcCadContour on the layer of its entity,
// its height in "DXF_Z".
#pragma once

#include "import/reader/dxfContourChainer.h"

class vcCadLayer;
class vcCadLayerManager;
class vdContour;

class dxfContourSink : public dxfContourChainer {
public:
    // metric chooses the tolerance of new contours: 0.001 mm or 0.00004 inch.
    dxfContourSink(vcCadLayerManager* layers, bool metric);
    // Flushes the open contour.
    ~dxfContourSink() override;
    dxfContourSink(const dxfContourSink&) = delete;
    dxfContourSink& operator=(const dxfContourSink&) = delete;

    void AddLayer(const std::wstring& name, uint32_t colour) override;
    // Case ignored; a name that matches no layer changes nothing.
    void SetCurrentLayer(const std::wstring& name) override;

protected:
    bool HasTarget() const override { return m_layers != nullptr; }
    void AddContour(vdContour* contour, double height) override;

private:
    void EnsureLayer();

    vcCadLayerManager* m_layers;
};

// The contours of a DXF drawing grouped by layer, without the program's drawing: what a job built
// without windows machines. The layers come in the drawing's table order; entities on a layer the
// table does not name go to the current one, and before any layer to "DXF Data".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import/reader/dxfContourChainer.h"

class vdContourGroup;

class dxfLayerContours : public dxfContourChainer {
public:
    explicit dxfLayerContours(bool metric);
    ~dxfLayerContours() override;

    void AddLayer(const std::wstring& name, uint32_t colour) override;
    // Case ignored; a name that matches no layer changes nothing.
    void SetCurrentLayer(const std::wstring& name) override;

    // The contours of the layer (case ignored) in the drawing's order, or null for a layer it does
    // not have. Each contour's height is in Heights().
    vdContourGroup* GetLayer(const std::wstring& name) const;
    // The height of each contour of the layer, as "DXF_Z" keeps it in the drawing.
    const std::vector<double>* Heights(const std::wstring& name) const;
    // The layers' names in the drawing's table order.
    std::vector<std::wstring> LayerNames() const;
    // The layers whose names read as name (dxfSameNameIgnoringCase), in table order.
    std::vector<std::wstring> LayersNamed(const std::wstring& name) const;

protected:
    bool HasTarget() const override { return true; }
    void AddContour(vdContour* contour, double height) override;

private:
    struct Layer {
        std::wstring name;
        std::unique_ptr<vdContourGroup> contours;
        std::vector<double> heights;
    };
    Layer* Find(const std::wstring& name) const;

    std::vector<std::unique_ptr<Layer>> m_layers;
    Layer* m_current = nullptr;
};

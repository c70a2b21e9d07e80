/*
 * Sorts the contours the base class chains together into one group per layer. AddLayer builds the
 * list, SetCurrentLayer picks the target and AddContour appends to it. A contour lands in
 * whichever layer is current when it is added, so the pending one is flushed before the target
 * changes.
 */
#include "import/reader/dxfLayerContours.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

dxfLayerContours::dxfLayerContours(bool metric) : dxfContourChainer(metric) {}

// Flushed here because in the base destructor AddContour would no longer dispatch to this class.
dxfLayerContours::~dxfLayerContours() { FlushContour(); }

dxfLayerContours::Layer* dxfLayerContours::Find(const std::wstring& name) const
{
    // A layer of exactly that name first: a drawing whose layers "A" and "a" both hold vectors
    // keeps each on its own.
    for (const auto& layer : m_layers)
        if (layer->name == name)
            return layer.get();
    // With layers "Wall" and "WALL", the name "wall" gives whichever comes first in the table.
    for (const auto& layer : m_layers)
        if (dxfSameNameIgnoringCase(layer->name, name))
            return layer.get();
    return nullptr;
}

std::vector<std::wstring> dxfLayerContours::LayersNamed(const std::wstring& name) const
{
    std::vector<std::wstring> names;
    for (const auto& layer : m_layers)
        if (dxfSameNameIgnoringCase(layer->name, name))
            names.push_back(layer->name);
    return names;
}

void dxfLayerContours::AddLayer(const std::wstring& name, uint32_t)
{
    auto layer = std::make_unique<Layer>();
    layer->name = name;
    layer->contours = std::make_unique<vdContourGroup>(true);
    // Layers are held by pointer, so m_current stays valid when the vector grows.
    m_layers.push_back(std::move(layer));
    // As the drawing's layers: the first one is current until an entity names another.
    if (!m_current)
        m_current = m_layers.back().get();
}

void dxfLayerContours::SetCurrentLayer(const std::wstring& name)
{
    Layer* layer = Find(name);
    // Repeating the current layer's name does not flush, so chaining can run on across its
    // entities.
    if (layer && layer != m_current) {
        FlushContour();
        m_current = layer;
    }
}

void dxfLayerContours::AddContour(vdContour* contour, double height)
{
    if (!m_current) {
        AddLayer(L"DXF Data", 0);
        m_current = m_layers.back().get();
    }
    m_current->contours->AddContour(contour);
    // Kept in step with the group: one height per contour, in the order added.
    m_current->heights.push_back(height);
}

vdContourGroup* dxfLayerContours::GetLayer(const std::wstring& name) const
{
    const Layer* layer = Find(name);
    return layer ? layer->contours.get() : nullptr;
}

const std::vector<double>* dxfLayerContours::Heights(const std::wstring& name) const
{
    const Layer* layer = Find(name);
    return layer ? &layer->heights : nullptr;
}

std::vector<std::wstring> dxfLayerContours::LayerNames() const
{
    std::vector<std::wstring> names;
    for (const std::unique_ptr<Layer>& layer : m_layers)
        names.push_back(layer->name);
    return names;
}

#include "import/dxfContourSink.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContour.h"
#include "platform/HeapReserve.h"


dxfContourSink::dxfContourSink(vcCadLayerManager* layers, bool metric) : dxfContourChainer(metric), m_layers(layers) {}

dxfContourSink::~dxfContourSink() { FlushContour(); }

void dxfContourSink::EnsureLayer()
{
    if (m_layers && m_layers->GetLayerCount() == 0) m_layers->InsertLayer(new vcCadLayer(L"DXF Data"), -1);
}

void dxfContourSink::AddLayer(const std::wstring& name, uint32_t colour)
{
    if (!m_layers) return;
    auto* layer = new vcCadLayer(name);
    layer->SetColour(colour);
    m_layers->InsertLayer(layer, -1);
}

void dxfContourSink::SetCurrentLayer(const std::wstring& name)
{
    if (!m_layers) return;
    // The layer of exactly that name first, then one that reads as it: a job whose layers "A" and
    // "a" both exist keeps each drawing layer's vectors on its own.
    vcCadLayer* exact = nullptr;
    for (vcCadLayer* layer : m_layers->GetLayers())
        if (!exact && layer->GetName() == name) exact = layer;
    for (vcCadLayer* layer : m_layers->GetLayers()) {
        if (exact ? layer != exact : !dxfSameNameIgnoringCase(layer->GetName(), name)) continue;
        if (layer != m_layers->PeekActiveLayer()) {
            FlushContour();
            m_layers->SetActiveLayer(layer);
        }
        return;
    }
}

void dxfContourSink::AddContour(vdContour* contour, double height)
{
    EnsureLayer();
    // The contour and its spans were the last blocks made on the heap (the object has a pool of
    // its own).
    HeapReserve::NoteUse(contour);
    auto* object = new vcCadContour(contour);
    object->SetParameterDouble(L"DXF_Z", height);
    vcCadLayer* layer = m_layers ? m_layers->GetActiveLayer() : nullptr;
    if (!layer || !layer->AddObject(object, false)) delete object;
}


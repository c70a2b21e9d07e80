/*
 * Reads a DXF file into a per-layer collector that the other methods then query by layer name.
 * Until a Read succeeds, Contours gives null and both name lists are empty. A failed Read leaves
 * the layers of an earlier successful one in place.
 */
#include "import/reader/dxfJobDrawing.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/reader/dxfLayerContours.h"
#include "import/reader/dxfReader.h"
#include "util/utUuid.h"

dxfJobDrawing::dxfJobDrawing() = default;
dxfJobDrawing::~dxfJobDrawing() = default;

bool dxfJobDrawing::Read(const std::filesystem::path& path, bool metric, std::wstring& error)
{
    // As the import reads a drawing (dxfImport): the job's units, curves within its tolerance.
    dxfReadOptions options;
    options.metric = metric;
    options.deviation = metric ? 0.001 : 0.00004;
    auto layers = std::make_unique<dxfLayerContours>(metric);
    dxfReader reader;
    if (!reader.ReadFile(path.string(), *layers, options)) {
        error = reader.GetReason();
        return false;
    }
    // A contour still being chained has to reach its layer before Contours can hand it out.
    layers->FlushContour();
    m_layers = std::move(layers);
    return true;
}

std::unique_ptr<vdContourGroup> dxfJobDrawing::Contours(const std::wstring& name) const
{
    std::vector<vdContourGroup*> layers;
    for (const std::wstring& layer : name.empty() ? Layers() : std::vector<std::wstring>{name})
        if (vdContourGroup* found = m_layers ? m_layers->GetLayer(layer) : nullptr)
            layers.push_back(found);
    // Null means no layer matched; a layer that exists without contours gives an empty group.
    if (layers.empty())
        return nullptr;
    auto copies = std::make_unique<vdContourGroup>(true);
    for (vdContourGroup* layer : layers)
        for (vdContour* contour : layer->GetContours()) {
            // Each vector is named by a UUID of its own, as a drawing object is.
            if (utIsNilUuid(contour->GetUuid())) {
                UUID id;
                utCreateUuid(id);
                contour->SetUuid(id);
            }
            copies->AddContour(contour->Clone());
        }
    copies->SetZ(0.0);
    return copies;
}

std::vector<std::wstring> dxfJobDrawing::LayersNamed(const std::wstring& layer) const
{
    return m_layers ? m_layers->LayersNamed(layer) : std::vector<std::wstring>{};
}

std::vector<std::wstring> dxfJobDrawing::Layers() const
{
    return m_layers ? m_layers->LayerNames() : std::vector<std::wstring>{};
}

#include "document/bcdModelManagerHost.h"

#include "components/cmDistortedInstanceNode.h"
#include "components/cmMeshModel.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadModelPreview.h"
#include "geometry/geBox3.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "view3d/CSimulationFormLink.h"

namespace {
bool g_workingPreview = true;

// The shaded working model on the drawing: a faded bitmap the manager owns.
class bcdWorkingModelPicture : public vcCadBitmap, public cmPreviewPicture {
public:
    bcdWorkingModelPicture(utImage* image, const gePoint2& corner, double width, double height,
                           const std::wstring& name)
        : vcCadBitmap(image, corner, width, height, name), m_corner(corner), m_width(width), m_height(height)
    {
    }
    int GetPixelWidth() const override { return vcCadBitmap::GetPixelWidth(); }
    int GetPixelHeight() const override { return vcCadBitmap::GetPixelHeight(); }
    bool ReplacePixels(std::unique_ptr<utImage> image) override
    {
        const int fade = GetFadeLevel();
        if (!SetImage(image.release(), m_corner, m_width, m_height))
            return false;
        SetFadeLevel(fade);
        return true;
    }
    vcCadBitmap* GetBitmap() override { return this; }

private:
    gePoint2 m_corner;
    double m_width;
    double m_height;
};
}  // namespace

bool bcdModelManagerHost::GetWorkingPreviewOption() { return g_workingPreview; }
void bcdModelManagerHost::SetWorkingPreviewOption(bool on) { g_workingPreview = on; }

void bcdModelManagerHost::GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel* gridTemplate)
{
    m_document.GetSimulationGrid(box, columns, rows, false, 0);
    if (!gridTemplate || !gridTemplate->HasGrid())
        return;
    // The template's own grid, at the job's depth.
    const double low = box.IsEmpty() ? 0.0 : box.minZ, high = box.IsEmpty() ? 0.0 : box.maxZ;
    box.Reset();
    box.AddPoint(gePoint3(gridTemplate->m_originX, gridTemplate->m_originY, low));
    box.AddPoint(gePoint3(gridTemplate->m_originX + gridTemplate->m_width,
                          gridTemplate->m_originY + gridTemplate->m_height, high));
    columns = gridTemplate->m_columns;
    rows = gridTemplate->m_rows;
}

double bcdModelManagerHost::GetMaterialThickness() const { return GetJobMaterialBlock().GetThickness(); }

bool bcdModelManagerHost::IsZZeroOnMaterialSurface() const
{
    return GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZSurface;
}

void bcdModelManagerHost::RedrawView() { m_document.RedrawView(true); }
void bcdModelManagerHost::Redraw3dViews() { m_document.Redraw3dViews(); }
void bcdModelManagerHost::Show3dView() { BramlexCadDoc::GetShell().Show3dView(); }

std::unique_ptr<utProgressBar> bcdModelManagerHost::CreateProgressBar(const std::wstring& text)
{
    return BramlexCadDoc::GetShell().CreateProgressBar(text);
}

bool bcdModelManagerHost::IsWorkingPreviewOn() const { return g_workingPreview; }

cmPreviewPicture* bcdModelManagerHost::CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y,
                                                            double width, double height, const std::wstring& name)
{
    auto picture = std::make_unique<bcdWorkingModelPicture>(image.release(), gePoint2(x, y), width, height, name);
    if (!picture->GetImage())
        return nullptr;
    picture->SetFadeLevel(vcCadBitmap::DefaultFadeLevel);
    return picture.release();
}

bool bcdModelManagerHost::CreateComponentPreview(cmObjectNode* node, const GUID& previewId)
{
    vcCadLayer* layer = node ? m_document.GetLayers().GetActiveLayer() : nullptr;
    // Distorted components are shown by their envelope, which this drawing cannot make yet.
    if (!layer || dynamic_cast<cmDistortedInstanceNode*>(node))
        return false;
    if (!layer->IsVisible())
        layer->SetVisible(true);
    auto* preview = new vcCadModelPreview(node);
    if (!utIsNilUuid(previewId))
        preview->SetGuid(previewId);
    node->SetPreviewObjectId(preview->GetGuid());
    layer->AddObject(preview, false);
    layer->NotifyChanged();
    return true;
}

void bcdModelManagerHost::FreeSimulationTextures() { CSimulationFormLink::Get().FreeTextures(); }

void bcdModelManagerHost::ApplyMaterialShading(rlfDrawableRelief* relief)
{
    CSimulationFormLink::Get().ApplyMaterialShading(relief);
}

bool bcdModelManagerHost::FindTextureByName(const std::wstring& name, std::wstring& path)
{
    return CSimulationFormLink::Get().FindTextureByName(name, path);
}

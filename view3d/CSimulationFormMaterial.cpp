// The simulation block's colours: the texture with one pixel per cell, the cut mask, painting the
// material, resetting the block, and the loose pieces.
#include <cmath>
#include <memory>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dTextureImage.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utByteGrid.h"
#include "view3d/CSimulationForm.h"

namespace {
// Owned here, while the relief only borrows the pointer; it must be taken off the relief before
// this is reset.
std::unique_ptr<b3dTextureImage> g_texture;
// Per cell, 0 means uncut; any other value is the low byte of a toolpath's simulation index.
std::unique_ptr<utByteGrid> g_mask;
bool g_formOpen = false;

BramlexModelManager* Manager()
{
    BramlexCadDoc* doc = GetActiveCadDoc();
    return doc ? doc->GetModelManager() : nullptr;
}

// Top of the material: 0 with Z zero on its surface, else its thickness.
float MaterialTop()
{
    // A block 20 thick has its top at 0 and its underside at -20 with ZSurface, otherwise its top
    // at 20 and its underside at 0.
    const mcMaterialBlock& block = GetJobMaterialBlock();
    return block.GetZOriginMode() == mcMaterialBlock::ZSurface ? 0.0f : static_cast<float>(block.GetThickness());
}

bool SameSize(const utByteGrid& mask, const cmMeshModel& model)
{
    // Checked before mask and relief are indexed by the same column and row, as the mask may still
    // belong to a block of another size.
    return mask.GetWidth() == model.m_columns && mask.GetHeight() == model.m_rows;
}
}  // namespace

// The form's open flag lives with the block's colours: both are program-wide.
void SetSimulationFormOpen(bool open) { g_formOpen = open; }

bool CSimulationForm::IsFormOpen() { return g_formOpen; }

bool CSimulationForm::HasModel()
{
    const BramlexCadDoc* doc = GetActiveCadDoc();
    return doc && doc->HasSimulation() && GetSimulationModel();
}

rlfDrawableRelief* CSimulationForm::GetSimulationModel()
{
    BramlexModelManager* manager = Manager();
    return manager ? manager->GetSimulationRelief() : nullptr;
}

b3dTextureImage* CSimulationForm::GetSimulationTexture() { return g_texture.get(); }

utByteGrid* CSimulationForm::GetCutMask() { return g_mask.get(); }

void CSimulationForm::FreeTextures()
{
    // The block a paused run cuts into is replaced or goes.
    EndPausedRun();
    // A block still showing the texture lets go of it first.
    if (rlfDrawableRelief* relief = GetSimulationModel(); relief && g_texture && relief->GetTexture() == g_texture.get())
        relief->SetTextureImage(nullptr);
    g_texture.reset();
    g_mask.reset();
}

bool CSimulationForm::CreateSimulationTexture()
{
    // Texture and mask are dropped before the block is checked, so a block that is missing or has
    // no grid leaves neither behind.
    g_mask.reset();
    rlfDrawableRelief* relief = GetSimulationModel();
    if (g_texture) {
        // Only a borrowed texture is taken off here; one the relief owns is left to it.
        if (relief && relief->GetTexture() == g_texture.get() && !relief->OwnsTexture())
            relief->SetTextureImage(nullptr);
        g_texture.reset();
    }
    if (!relief || !relief->HasGrid())
        return false;
    // Both are built in locals and handed over only when both succeeded, so there is never a new
    // texture without its mask.
    auto texture = std::make_unique<b3dTextureImage>(relief->m_columns, relief->m_rows);
    auto mask = std::make_unique<utByteGrid>(relief->m_columns, relief->m_rows);
    if (!texture->HasImage() || mask->GetWidth() != relief->m_columns)
        return false;
    g_texture = std::move(texture);
    g_mask = std::move(mask);
    relief->SetTextureImage(g_texture.get());
    // Texture and mask are set by now, so PaintMaterial does not call back into this method. If it
    // answers false for an unreadable picture, both still stay in place.
    return PaintMaterial(false);
}

bool CSimulationForm::PaintMaterial(bool uncutOnly)
{
    // A missing texture or mask is made first, which already paints the whole block once.
    if ((!g_texture || !g_mask) && !CreateSimulationTexture())
        return false;
    b3dTextureImage& texture = *g_texture;
    const utByteGrid& mask = *g_mask;
    const int columns = mask.GetWidth(), rows = mask.GetHeight();
    const CSimulationSettings& s = Settings();
    std::wstring path;
    if (!GetMaterialTexturePath(s.defaultMaterialIndex, path)) {
        if (!uncutOnly) {
            texture.FillWithColour(s.materialColour);
        } else {
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    if (mask.At(column, row) == 0)
                        texture.SetImagePixel(column, row, s.materialColour);
        }
        // Comes last because a full repaint has just covered the toolpaths' colours; outside fill
        // mode 2 it does nothing.
        PaintToolpathColours();
        return true;
    }
    b3dTextureImage picture(path, L"BaseTexture");
    // Tested before the first pixel is set, so an unreadable picture leaves the texture as it was.
    if (!picture.HasImage())
        return false;
    // Cells of toolpaths without a colour of their own count as material too.
    bool material[256] = {true};
    // Slot 0, the uncut cells, starts as true and all others as false. The mask holds one byte per
    // cell, so indices are cut to that width: 257 looks up slot 1.
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (const mcToolpath* tp = theToolpathManager.GetToolpath(i); tp && !tp->UsesOwnColour())
            material[tp->GetSimulationIndex() & 0xFF] = true;
    // Fits the picture to the grid, so that GetColourAt can be asked with the block's own column
    // and row.
    picture.SetTargetSize(columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (!uncutOnly || material[mask.At(column, row)])
                texture.SetImagePixel(column, row, picture.GetColourAt(column, row));
    PaintToolpathColours();
    return true;
}

void CSimulationForm::PaintToolpathColours()
{
    if (Settings().fillMode != 2 || !g_texture || !g_mask)
        return;
    // The colour of each slot whose toolpath has one of its own.
    bool coloured[256] = {};
    uint32_t colours[256] = {};
    for (int i = 0; i < theToolpathManager.GetCount(); ++i)
        if (const mcToolpath* tp = theToolpathManager.GetToolpath(i); tp && tp->UsesOwnColour()) {
            const int slot = tp->GetSimulationIndex() & 0xFF;
            // Slot 0 stays off even if a toolpath has that index, or its colour would cover all
            // uncut material. When two toolpaths share a slot, the later one's colour is used.
            coloured[slot] = slot != 0;
            colours[slot] = tp->GetColour();
        }
    const utByteGrid& mask = *g_mask;
    for (int row = 0; row < mask.GetHeight(); ++row)
        for (int column = 0; column < mask.GetWidth(); ++column)
            if (const uint8_t slot = mask.At(column, row); coloured[slot])
                g_texture->SetImagePixel(column, row, colours[slot]);
}

void CSimulationForm::ApplyMaterialShading(rlfDrawableRelief* relief)
{
    if (!relief)
        relief = GetSimulationModel();
    if (!relief)
        return;
    const float top = MaterialTop();
    // Cleared before painting: with no cut cells left in the mask, the toolpath colours find
    // nothing to paint and the block comes out as plain material.
    if (g_mask && SameSize(*g_mask, *relief))
        g_mask->Clear();
    // Colouring by toolpath needs a texture, so this mode makes one when it is missing; the other
    // modes only repaint one that exists.
    if (Settings().fillMode == 2) {
        if (g_texture)
            PaintMaterial(false);
        else
            CreateSimulationTexture();
    } else if (g_texture) {
        PaintMaterial(false);
    }
    relief->SetMaterialLimits(top, static_cast<float>(GetJobMaterialBlock().GetThickness()));
    relief->Fill(top);
    relief->OnGridChanged(false);
    // The relief passed in may be a new one that has not been given the texture yet.
    if (g_texture)
        relief->SetTextureImage(g_texture.get());
    relief->Redraw();
}

void CSimulationForm::ShowSimulationModel()
{
    BramlexModelManager* manager = Manager();
    if (!manager)
        return;
    if (rlfDrawableRelief* composite = manager->GetCompositeRelief(); composite && composite->IsShown())
        composite->SetVisible(false, false);
    if (rlfDrawableRelief* relief = manager->GetSimulationRelief()) {
        // Added only while it is in no list, so showing the block again does not enter it twice.
        if (!relief->GetDrawableList())
            theDrawableList.Add(relief, false, false);
        relief->SetVisible(true, true);
    }
}

void CSimulationForm::ShowCompositeModel()
{
    BramlexModelManager* manager = Manager();
    rlfDrawableRelief* composite = manager ? manager->GetCompositeRelief() : nullptr;
    // Returns before the simulation block is hidden, so without a composite model the block stays
    // in view.
    if (!composite)
        return;
    if (rlfDrawableRelief* relief = manager->GetSimulationRelief())
        relief->SetVisible(false, false);
    if (!composite->GetDrawableList())
        theDrawableList.Add(composite, false, false);
    composite->SetVisible(true, true);
}

void CSimulationForm::KeepCutFreePieces()
{
    rlfDrawableRelief* relief = GetSimulationModel();
    if (!relief)
        return;
    const double thickness = GetJobMaterialBlock().GetThickness();
    // Lies 0.1% of the thickness above the underside, so a cut need not reach it exactly: 20 thick
    // with ZSurface gives -19.98 against an underside at -20.
    const auto level = static_cast<float>(MaterialTop() - 0.999 * thickness);
    if (relief->IsolateCutOutParts(level, cmMeshModel::NoHeight))
        relief->OnGridChanged(false);
    relief->Redraw();
}

// Marks the cells the last toolpath changed with its slot: only when block, backup and mask share
// one grid.
void RecordSimulationCut(const cmMeshModel* backup, const cmMeshModel& relief, int slot)
{
    utByteGrid* mask = CSimulationForm::GetCutMask();
    // Without a backup on the same grid there is nothing to compare cell by cell, so the mask
    // keeps its earlier slots.
    if (!backup || !mask || !backup->HasSameGrid(relief) || !SameSize(*mask, relief))
        return;
    // Differences up to 0.00001 count as unchanged. A cell cut again takes the new slot, so the
    // mask names the last toolpath that changed it. The cast keeps the low byte, matching the &
    // 0xFF used in painting.
    for (int row = 0; row < relief.m_rows; ++row)
        for (int column = 0; column < relief.m_columns; ++column)
            if (std::fabs(backup->Height(column, row) - relief.Height(column, row)) > 0.00001f)
                mask->At(column, row) = static_cast<uint8_t>(slot);
}

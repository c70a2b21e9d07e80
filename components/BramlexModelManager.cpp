/*
 * Keeps the meshes made from a tree of model nodes: a composite rendered from the tree, a working
 * relief with a model and backup cloned from it, and a simulation block with its own backup.
 * UpdateCompositeModel is the centre: it builds the composite when a piece is missing, resets it,
 * renders the tree into it, tints the selection and notifies monitors. The composite takes its
 * grid from the working relief when there is one, otherwise from the job. The roles supply the
 * job, views, textures, previews and progress bar, and a null role is tolerated. A
 * cmModelUpdateHold postpones updates and merges them into one.
 */
#include "components/BramlexModelManager.h"

#include <cmath>
#include <vector>

#include "components/b3dColourSetterMap.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelManagerNotice.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dTextureImage.h"
#include "geometry/geBox3.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utBlendColours.h"
#include "util/utImage.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utWorkingFlag.h"

// The schema number here is separate from ArchiveVersion, which Serialize writes and checks
// itself.
IMPLEMENT_SERIAL(BramlexModelManager, cmModelTree, 1)

namespace {
constexpr double kOriginTolerance = 1e-8;
// Side in pixels of the plain-colour image used when no texture file is found for the material.
constexpr int kMaterialTextureSize = 256;

// Takes the pointer by reference and nulls it, so a member can be dropped again, or tested for
// null, afterwards.
template <class T>
void Drop(T*& p)
{
    delete p;
    p = nullptr;
}

// Length of a range, with an inverted one counted as nothing: 10 to 25 gives 15, 25 to 10 gives 0.
double Extent(double low, double high) { return high > low ? high - low : 0.0; }
}  // namespace

BramlexModelManager::BramlexModelManager() = default;

BramlexModelManager::~BramlexModelManager()
{
    Drop(m_composite);
    Drop(m_workingRelief);
    Drop(m_workingModel);
    Drop(m_workingBackup);
    Drop(m_simulation);
    Drop(m_simulationBackup);
    Drop(m_materialTexture);
    Drop(m_compositeTexture);
    Drop(m_baseTexture);
    Drop(m_componentMap);
    DeletePreview();
    DetachAllMonitors();
    // The tree goes before the master list, and the loop below then deletes whatever entries are
    // still in m_masters.
    m_root.DeleteAllChildren();
    PurgeUnusedMasters();
    while (!m_masters.empty()) {
        delete m_masters.back();
        m_masters.pop_back();
    }
}

// ---- archive ----

void BramlexModelManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        // Reading computes the ranges left unknown; so does writing, and a job opened and saved
        // again writes the same bytes.
        RecomputeMissingHeightRanges();
    cmModelTree::Serialize(ar);
    if (ar.IsStoring()) {
        // The reliefs' blocks carry their cached height range: have it computed, so that a job
        // opened and saved again writes the same bytes whether or not the range was asked for.
        float low = 0.0f, high = 0.0f;
        for (rlfDrawableRelief* relief : {m_composite, m_workingRelief})
            if (relief)
                relief->GetHeightRange(low, high);
        // The reading branch takes these in the same order. A field added here needs a higher
        // ArchiveVersion and a version test there, or older jobs would be read out of step.
        ar << ArchiveVersion << static_cast<const CObject*>(m_composite) << static_cast<const CObject*>(m_workingRelief)
           << m_compositeZOrigin << m_materialTextureName << static_cast<int32_t>(m_materialColour);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // A newer version is refused here, before the reliefs held now are dropped.
    if (version > ArchiveVersion)
        throw PersistError(VersionErrorText);
    // Each piece is ours as soon as it is read, so a failure further on frees it with the manager.
    Drop(m_composite);
    // Drop has nulled the member by now, so if ReadObject throws, no pointer to the deleted relief
    // is left for the destructor.
    m_composite = static_cast<rlfDrawableRelief*>(ar.ReadObject(RUNTIME_CLASS(rlfDrawableRelief)));
    Drop(m_workingRelief);
    m_workingRelief = static_cast<rlfDrawableRelief*>(ar.ReadObject(RUNTIME_CLASS(rlfDrawableRelief)));
    if (m_workingRelief && m_workingRelief == m_composite)
        throw CArchiveException(CArchiveException::badIndex, "working relief is the composite");
    if (version == 2) {
        // These versions kept the master list here.
        int32_t count = 0;
        ar >> count;
        if (count < 0)
            throw CArchiveException(CArchiveException::genericException, "negative master count");
        ar.CheckCount(static_cast<uint64_t>(count), 2);
        for (int32_t i = 0; i < count; ++i) {
            bool created = false;
            auto* entry = static_cast<bmmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(bmmObjectNode), &created));
            if (!entry)
                continue;
            // An object the archive has already handed out comes back with created false. Listing
            // it twice would make the destructor delete it twice.
            if (!created)
                throw CArchiveException(CArchiveException::badIndex, "master entry listed twice");
            m_masters.push_back(entry);
        }
    } else {
        // Version 4 brought the Z origin and version 5 the material, so a version 3 job ends after
        // the two reliefs and the members keep the values they have.
        if (version > 3)
            ar >> m_compositeZOrigin;
        if (version > 4) {
            int32_t colour = 0;
            ar >> m_materialTextureName >> colour;
            m_materialColour = static_cast<uint32_t>(colour);
        }
    }
    if (m_workingRelief) {
        // Only the relief is archived; the working model and its backup are derived from it again,
        // as CreateWorkingModel does. Both clones are made before the old ones are dropped.
        std::unique_ptr<cmMeshModel> model = m_workingRelief->Clone(false);
        std::unique_ptr<cmMeshModel> backup = model ? model->Clone(true) : nullptr;
        Drop(m_workingModel);
        Drop(m_workingBackup);
        m_workingModel = model.release();
        m_workingBackup = backup.release();
    }
    RecomputeMissingHeightRanges();
}

// Looks at the root's direct children only, and computes a range when either end still holds the
// NoHeight marker; known ranges are left alone.
void BramlexModelManager::RecomputeMissingHeightRanges()
{
    for (cmObjectNode* child : m_root.GetChildren()) {
        if (child->GetMinimumHeight() == cmMeshModel::NoHeight || child->GetMaximumHeight() == cmMeshModel::NoHeight)
            child->ComputeHeightRange();
    }
}

// ---- the composite model ----

cmMeshModel* BramlexModelManager::GetCompositeModel() const { return m_composite; }

// The composite and its textures and map share one grid size, so they are dropped together and
// never mixed with pieces of another size.
void BramlexModelManager::DeleteComposite()
{
    Drop(m_composite);
    Drop(m_compositeTexture);
    Drop(m_baseTexture);
    Drop(m_componentMap);
}

void BramlexModelManager::SetHost(cmModelManagerHost* host)
{
    // One host fills all six roles. A null host empties them, after which the methods that need a
    // job return false or null and the view calls do nothing.
    m_roles = host ? cmModelManagerRoles{host, host, host, host, host, host} : cmModelManagerRoles{};
    m_host = host;
}

void BramlexModelManager::SetRoles(const cmModelManagerRoles& roles)
{
    m_roles = roles;
    // The roles may now belong to different objects, so no single host is remembered.
    m_host = nullptr;
}

std::unique_ptr<utProgressBar> BramlexModelManager::ProgressBar()
{
    return m_roles.progress ? m_roles.progress->CreateProgressBar(kProgressText) : nullptr;
}

void BramlexModelManager::Redraw2dView()
{
    if (m_roles.views)
        m_roles.views->RedrawView();
}

void BramlexModelManager::Redraw3dViews()
{
    if (m_roles.views)
        m_roles.views->Redraw3dViews();
}

void BramlexModelManager::Show3dView()
{
    if (m_roles.views)
        m_roles.views->Show3dView();
}

// Returns true when the composite was rendered and also when a hold merely postponed the work, so
// true doesn't mean the composite is up to date. A call made while another update is running is
// refused with false.
bool BramlexModelManager::UpdateCompositeModel(bool open3dView, bool showProgress)
{
    if (m_updating)
        return false;
    utWorkingFlag working(&m_updating);
    if (m_held) {
        // The hold's Release sees this mark and runs the update then; however many requests arrive
        // meanwhile, one render answers them.
        m_pending = true;
        return true;
    }
    m_pending = false;
    if (!m_roles.job)
        return false;
    // One missing piece is enough to rebuild all four, since CreateCompositeModel starts by
    // deleting whatever is left of them.
    if (!m_composite || !m_compositeTexture || !m_baseTexture || !m_componentMap)
        if (!CreateCompositeModel(open3dView))
            return false;
    ResetCompositeModel();

    const float x = m_composite->m_originX, y = m_composite->m_originY, z = m_composite->m_originZ;
    // Rendering is done with the composite at Z 0 and the offset is put back afterwards: an origin
    // Z of 2.5 becomes 0 here and 2.5 again below, while 1e-9 is within the tolerance and stays
    // untouched.
    const bool moved = std::fabs(z) > kOriginTolerance;
    if (moved)
        m_composite->SetOrigin(x, y, 0.0f);
    std::unique_ptr<utProgressBar> progress = showProgress ? ProgressBar() : nullptr;
    m_composite->CheckValid();
    // Edits that placed nodes without refreshing the tree's bounds must not hide them.
    UpdateBounds();
    RenderInto(m_composite, m_baseTexture, m_componentMap, false, progress.get());
    // Counts renders actually carried out; postponed and refused calls never get here.
    ++m_renderCount;
    m_composite->CheckValid();
    // Has to follow RenderInto, which is given the component map and base texture that the
    // highlight reads. No redraw is asked for because the views are refreshed further down.
    UpdateSelectionHighlight(false);
    progress.reset();

    if (m_roles.previews && m_roles.previews->IsWorkingPreviewOn()) {
        if (!m_preview)
            CreateWorkingModelPreview();
        if (m_preview)
            RefreshWorkingModelPreview(m_preview, m_workingModel);
    }
    // The simulation and the composite are not shown together: it is hidden here before the
    // composite appears, and CreateSimulation does the same from its side.
    if (m_simulation && m_simulation->IsShown())
        m_simulation->SetVisible(false, true);
    if (!m_composite->IsShown()) {
        if (!m_composite->GetDrawableList())
            theDrawableList.Add(m_composite, true, false);
        m_composite->SetVisible(true, true);
    }
    m_composite->Redraw();
    // The cells have just been rewritten, so a height range cached earlier no longer describes
    // them.
    m_composite->InvalidateHeightRange();
    m_composite->SetPlaneWeight(m_planeTint ? PlaneTintWeight : 0.0);
    // Put back before the bounding box is asked for, so the box is taken at the real height.
    if (moved)
        m_composite->SetOrigin(x, y, z);
    m_composite->GetBoundingBox();
    Redraw2dView();
    NotifyMonitors(cmNotifyCompositeUpdated, nullptr);
    return true;
}

bool BramlexModelManager::CreateCompositeModel(bool open3dView)
{
    DeleteComposite();
    if (!m_roles.job)
        return false;
    geBox3 box;
    int columns = 0, rows = 0;
    // Taking the working relief's columns, rows and box keeps the two grids alike cell for cell;
    // the job's simulation grid is used only without one.
    if (m_workingRelief) {
        columns = m_workingRelief->m_columns;
        rows = m_workingRelief->m_rows;
        box = m_workingRelief->GetBoundingBox();
    } else {
        m_roles.job->GetSimulationGrid(box, columns, rows, nullptr);
    }
    // An empty box has no usable limits, so its size and origin are taken as 0 instead of being
    // read from it.
    const bool empty = box.IsEmpty();
    const double width = empty ? 0.0 : Extent(box.minX, box.maxX);
    const double height = empty ? 0.0 : Extent(box.minY, box.maxY);
    m_composite = new rlfDrawableRelief(columns, rows, static_cast<float>(width), static_cast<float>(height));
    if (!m_composite->HasGrid()) {
        utMessageBox(CompositeErrorText, kNoticeStyle);
        DeleteComposite();
        return false;
    }
    m_composite->SetPlaneWeight(m_planeTint ? PlaneTintWeight : 0.0);
    // A material texture kept from an earlier composite has to be told the new size before its
    // colours are copied.
    if (m_materialTexture)
        m_materialTexture->SetTargetSize(columns, rows);
    m_composite->SetOrigin(empty ? 0.0f : static_cast<float>(box.minX), empty ? 0.0f : static_cast<float>(box.minY),
                           static_cast<float>(m_compositeZOrigin));
    m_composite->OnGridChanged(false);
    m_compositeTexture = new b3dTextureImage(columns, rows);
    m_baseTexture = new b3dTextureImage(columns, rows);
    m_componentMap = new b3dColourSetterMap(columns, rows);
    // The composite joins the drawable list only once both images and the map exist at full size,
    // so on failure it can be deleted without ever having been listed.
    if (m_compositeTexture->HasImage() && m_baseTexture->HasImage() && m_componentMap->GetColumns() == columns &&
        m_componentMap->GetRows() == rows) {
        theDrawableList.Add(m_composite, true, false);
        if (open3dView)
            Show3dView();
        ApplyMaterialTexture();
        return true;
    }
    utMessageBox(TextureErrorText, kNoticeStyle);
    DeleteComposite();
    return false;
}

void BramlexModelManager::ResetCompositeModel()
{
    if (!m_composite)
        return;
    // Every cell goes back to the NoHeight marker, so heights of nodes since moved or removed
    // don't survive into the next render.
    m_composite->Fill(cmMeshModel::NoHeight);
    ApplyMaterialTexture();
}

void BramlexModelManager::ClearMaterialTexture() { Drop(m_materialTexture); }

// Fills the composite and base textures with the material, from the named file or as plain colour,
// and clears the component map. The base copy stays untinted, which is what lets
// UpdateSelectionHighlight take a tint off again.
void BramlexModelManager::ApplyMaterialTexture()
{
    if (!m_compositeTexture || !m_composite)
        return;
    auto fillBoth = [this] {
        m_compositeTexture->FillWithColour(m_materialColour);
        if (m_baseTexture)
            m_baseTexture->FillWithColour(m_materialColour);
    };
    // The name's file in the simulation form's list; an unlisted name is forgotten.
    auto lookUp = [this](std::wstring& path) {
        if (m_materialTextureName.empty())
            return false;
        if (m_roles.textures && m_roles.textures->FindTextureByName(m_materialTextureName, path))
            return true;
        // With the name cleared, the test further down takes the plain-colour path, even if a
        // texture image was loaded before. Having no textures role counts as unlisted too.
        m_materialTextureName.clear();
        return false;
    };
    std::wstring path;
    if (!m_materialTexture) {
        if (lookUp(path)) {
            m_materialTexture = new b3dTextureImage(path, L"Master");
        } else {
            fillBoth();
            m_materialTexture = new b3dTextureImage(kMaterialTextureSize, kMaterialTextureSize);
            m_materialTexture->FillWithColour(m_materialColour);
        }
        if (!m_materialTexture->HasImage()) {
            // The name is kept and the pointer is null again, so the next call tries the file once
            // more; until then the plain colour stands in.
            Drop(m_materialTexture);
            fillBoth();
            return;
        }
        m_materialTexture->SetTargetSize(m_compositeTexture->GetImageWidth(), m_compositeTexture->GetImageHeight());
    } else if (lookUp(path)) {
        // The file is loaded again on each call, so a changed name or path takes effect without
        // dropping the texture first.
        m_materialTexture->LoadImageFile(path);
    }
    if (m_materialTextureName.empty()) {
        // A plain material: the copies are the colour itself, without the texture's lookups.
        m_materialTexture->FillWithColour(m_materialColour);
        fillBoth();
    } else {
        m_materialTexture->CopyColoursTo(*m_compositeTexture);
        if (m_baseTexture)
            m_materialTexture->CopyColoursTo(*m_baseTexture);
    }
    m_composite->SetTextureImage(m_compositeTexture);
    if (m_componentMap)
        m_componentMap->Clear();
}

// Rewrites the selected bit of each map entry and recolours the composite texture to match,
// without rendering any heights. It is therefore cheap enough to run on each change of selection.
bool BramlexModelManager::UpdateSelectionHighlight(bool redraw)
{
    if (!m_roles.job || !m_componentMap)
        return false;
    const int n = m_root.GetChildCount();
    std::vector<cmObjectNode*> selected;
    GetSelectedNodes(selected, false);
    std::vector<bool> marks;
    // The marks stay empty when nothing is selected, which the loop below takes as the order to
    // clear every selected bit.
    if (n > 0 && !selected.empty()) {
        marks.reserve(static_cast<size_t>(n));
        for (const cmObjectNode* child : m_root.GetChildren()) {
            bool mark = false;
            // Nodes are matched by GUID, and only top-level children get a mark, because the map
            // stores positions in the root's child list.
            for (const cmObjectNode* s : selected)
                mark = mark || s->GetGuid() == child->GetGuid();
            marks.push_back(mark);
        }
    }
    const int columns = m_componentMap->GetColumns(), rows = m_componentMap->GetRows();
    // Both textures hold one pixel per cell.
    const bool tinting = m_compositeTexture && m_baseTexture && m_compositeTexture->GetImageWidth() == columns &&
                         m_baseTexture->GetImageWidth() == columns && m_compositeTexture->GetImageHeight() == rows &&
                         m_baseTexture->GetImageHeight() == rows;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            uint16_t entry = m_componentMap->Get(j, i);
            // None serves both as the mask for the position bits and as the position of a cell
            // that no component owns.
            const uint16_t position = entry & b3dColourSetterMap::None;
            if (marks.empty()) {
                entry = position;
            } else if (position != b3dColourSetterMap::None && position < n) {
                // With three children and the second selected, the marks are false, true, false:
                // an entry with position 1 gains the bit and one with position 2 loses it. The
                // test against n keeps a position left from a longer child list from indexing past
                // the marks.
                entry = static_cast<uint16_t>(position | (marks[position] ? b3dColourSetterMap::SelectedBit : 0));
            }
            m_componentMap->Set(j, i, entry);
            if (!tinting)
                continue;
            // Starting from the base colour each time keeps repeated calls from tinting a cell
            // deeper and deeper, and gives a deselected cell its plain colour back.
            uint32_t colour = m_baseTexture->GetImagePixel(j, i);
            if (entry & b3dColourSetterMap::SelectedBit)
                colour = BlendColours(colour, SelectionTint, 0.5);
            m_compositeTexture->SetImagePixel(j, i, colour);
        }
    if (redraw)
        Redraw3dViews();
    return true;
}

void BramlexModelManager::SetPlaneTint(bool on)
{
    if (on == m_planeTint)
        return;
    // Remembered even without a composite; CreateCompositeModel applies it when one is made.
    m_planeTint = on;
    if (!m_composite)
        return;
    m_composite->SetPlaneWeight(on ? PlaneTintWeight : 0.0);
    theDrawableList.Redraw();
}

// ---- the working model ----

bool BramlexModelManager::CreateWorkingModel(const cmMeshModel* gridTemplate, bool updateComposite, bool open3dView)
{
    // Tested before anything is dropped, so a call without a job leaves the present working model
    // intact.
    if (!m_roles.job)
        return false;
    DeletePreview();
    Drop(m_workingRelief);
    Drop(m_workingModel);
    Drop(m_workingBackup);
    geBox3 box;
    int columns = 0, rows = 0;
    m_roles.job->GetSimulationGrid(box, columns, rows, gridTemplate);
    const bool empty = box.IsEmpty();
    const double width = empty ? 0.0 : Extent(box.minX, box.maxX);
    const double height = empty ? 0.0 : Extent(box.minY, box.maxY);
    m_workingRelief = new rlfDrawableRelief(columns, rows, static_cast<float>(width), static_cast<float>(height));
    if (!m_workingRelief->HasGrid()) {
        utMessageBox(WorkingErrorText, kNoticeStyle);
        Drop(m_workingRelief);
        return false;
    }
    m_workingRelief->SetOrigin(empty ? 0.0f : static_cast<float>(box.minX),
                               empty ? 0.0f : static_cast<float>(box.minY), 0.0f);
    m_workingRelief->OnGridChanged(false);
    if (!m_composite) {
        CreateWorkingModelPreview();
    } else {
        // The composite takes its grid from the working relief.
        const bool wasEmpty = m_composite->IsEmpty();
        // Whether the old composite was empty had to be read before this. Only one that had
        // content is rendered again below, and only if the caller asked for it.
        Drop(m_composite);
        CreateCompositeModel(open3dView);
        if (m_composite && !wasEmpty && updateComposite)
            UpdateCompositeModel(true, true);
        CreateWorkingModelPreview();
    }
    // The backup is cloned from the new model, not from the relief, so it stays null if the first
    // clone fails.
    std::unique_ptr<cmMeshModel> model = m_workingRelief->Clone(false);
    std::unique_ptr<cmMeshModel> backup = model ? model->Clone(true) : nullptr;
    m_workingModel = model.release();
    m_workingBackup = backup.release();
    return true;
}

// Creates the relief on first use, which also rebuilds an existing composite. The result is null
// without a job or when the grid can't be made, so callers have to test it.
rlfDrawableRelief* BramlexModelManager::GetWorkingRelief()
{
    if (!m_workingRelief && m_roles.job)
        CreateWorkingModel(nullptr, true, true);
    return m_workingRelief;
}

cmMeshModel* BramlexModelManager::GetWorkingModel()
{
    if (!m_workingModel && m_roles.job)
        CreateWorkingModel(nullptr, true, true);
    return m_workingModel;
}

// Renders the tree into the working relief, not into m_composite, and without textures or a
// component map; returns false if there is no relief to render into.
bool BramlexModelManager::RenderCompositeModel()
{
    unsigned char working = 0;
    utWorkingFlag flag(&working);
    rlfDrawableRelief* relief = GetWorkingRelief();
    if (!relief)
        return false;
    std::unique_ptr<utProgressBar> progress = ProgressBar();
    return RenderInto(relief, nullptr, nullptr, true, nullptr);
}

void BramlexModelManager::RebuildCompositeModel()
{
    // GetWorkingRelief may create the relief here, so this call can do more than clear it.
    if (rlfDrawableRelief* relief = GetWorkingRelief())
        relief->Fill(cmMeshModel::NoHeight);
    UpdateCompositeModel(true, true);
}

// The manager owns the picture the previews role returned, and deletes it here.
void BramlexModelManager::DeletePreview()
{
    delete m_preview;
    m_preview = nullptr;
}

// The old preview goes first, so after a failure there is none, rather than one showing an earlier
// model.
bool BramlexModelManager::CreateWorkingModelPreview()
{
    DeletePreview();
    if (!m_roles.previews || !m_workingModel || !m_workingModel->HasGrid())
        return false;
    auto image = std::make_unique<utImage>();
    // One 8-bit pixel per cell of the model; RefreshWorkingModelPreview relies on that when it
    // compares sizes.
    if (!image->Create(m_workingModel->m_columns, m_workingModel->m_rows, 8) ||
        !m_workingModel->MakeHeightImage(*image, 5, 250, 0xFFFF, 0xFF00))
        return false;
    const double cell = m_workingModel->GetMeanCellSize();
    // The picture is one mean cell smaller than the model each way: a width of 100 with cells of
    // 0.5 gives 99.5.
    m_preview = m_roles.previews->CreatePreviewPicture(std::move(image), m_workingModel->m_originX, m_workingModel->m_originY,
                                             m_workingModel->m_width - cell, m_workingModel->m_height - cell,
                                             WorkingPreviewName);
    return m_preview != nullptr;
}

cmPreviewPicture* BramlexModelManager::GetWorkingModelPreview()
{
    if (!m_preview)
        CreateWorkingModelPreview();
    return m_preview;
}

bool BramlexModelManager::RefreshWorkingModelPreview(cmPreviewPicture* picture, cmMeshModel* model)
{
    // Only the pixels are replaced, so a model whose grid has changed is refused; it needs a new
    // picture from CreateWorkingModelPreview.
    if (!picture || !model || picture->GetPixelWidth() != model->m_columns ||
        picture->GetPixelHeight() != model->m_rows)
        return false;
    auto image = std::make_unique<utImage>();
    if (!image->Create(model->m_columns, model->m_rows, 8) || !model->MakeHeightImage(*image, 5, 250, 0xFFFF, 0xFF00))
        return false;
    return picture->ReplacePixels(std::move(image));
}

cmPreviewPicture* BramlexModelManager::GetActiveComponentBitmap()
{
    // No component is looked up: the answer is the working model's preview, created if need be.
    return GetWorkingModelPreview();
}

// ---- the simulation block ----

bool BramlexModelManager::CreateSimulation(int columns, int rows, double width, double height, double x, double y,
                                           double z)
{
    // The old block and its backup go before the new grid is tried, so a failure leaves no
    // simulation at all.
    DeleteSimulation();
    auto relief = std::make_unique<rlfDrawableRelief>(columns, rows, static_cast<float>(width),
                                                      static_cast<float>(height));
    if (!relief->HasGrid()) {
        utMessageBox(SimulationErrorText, kNoticeStyle);
        return false;
    }
    const double thickness = m_roles.job ? m_roles.job->GetMaterialThickness() : 0.0;
    // The height of the block's top depends on where the job has Z zero: for a thickness of 18 it
    // is 0 with zero on the material surface and 18 otherwise. Without a job both values are 0.
    const double top = m_roles.job && !m_roles.job->IsZZeroOnMaterialSurface() ? thickness : 0.0;
    relief->SetMaterialLimits(static_cast<float>(top), static_cast<float>(thickness));
    // Each cell starts at the top of the material, which is the uncut block.
    relief->Fill(static_cast<float>(top));
    relief->SetOrigin(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    relief->OnGridChanged(false);
    m_simulation = relief.release();
    if (m_roles.textures)
        m_roles.textures->ApplyMaterialShading(m_simulation);
    theDrawableList.Add(m_simulation, true, false);
    if (m_composite && m_composite->IsShown())
        m_simulation->SetVisible(false, true);
    return true;
}

void BramlexModelManager::DeleteSimulation()
{
    Drop(m_simulation);
    // A backup belongs to the block it was taken from, so the two go together.
    Drop(m_simulationBackup);
    if (m_roles.textures)
        m_roles.textures->FreeSimulationTextures();
}

bool BramlexModelManager::BackupSimulation()
{
    if (!m_simulation)
        return false;
    // A backup with the same grid is reused by combining the block into it; any other grid needs a
    // fresh clone.
    if (m_simulationBackup && m_simulationBackup->HasSameGrid(*m_simulation))
        return m_simulationBackup->Combine(m_simulation, 5);
    Drop(m_simulationBackup);
    m_simulationBackup = m_simulation->Clone(true).release();
    return m_simulationBackup != nullptr;
}

// ---- previews and the tree's operations ----

bool BramlexModelManager::CreateComponentPreview(cmObjectNode* node, const GUID& previewId)
{
    // A null node or a missing previews role gives false.
    return node && m_roles.previews && m_roles.previews->CreateComponentPreview(node, previewId);
}

int BramlexModelManager::RemoveInstancesOf(const GUID& master) { return m_root.RemoveInstancesOf(master, true); }

void BramlexModelManager::SetNodeSelected(const GUID& guid, bool selected)
{
    cmModelTree::SetNodeSelected(guid, selected);
    // During a hold the map and texture are left alone; UpdateCompositeModel runs the highlight
    // itself when it renders.
    if (!m_held)
        UpdateSelectionHighlight(true);
}

void BramlexModelManager::NotifyNodeShown(const GUID& guid, bool shown)
{
    cmModelTree::NotifyNodeShown(guid, shown);
    // The bounds are refreshed at once, even during a hold, when the update below is only marked
    // as pending.
    UpdateBounds();
    UpdateCompositeModel(true, true);
}

// ---- holds ----

cmModelUpdateHold::cmModelUpdateHold(BramlexModelManager* manager, bool open3dView, bool showProgress)
    : m_manager(manager), m_open3dView(open3dView), m_showProgress(showProgress)
{
    if (!m_manager)
        return;
    // Holds can be nested: only the outermost one finds the manager free and takes it, while an
    // inner one remembers that it was held already and later releases nothing.
    m_wasHeld = m_manager->m_held;
    if (!m_wasHeld) {
        m_manager->m_held = true;
        // The hold starts with no request pending, so its release answers only those made while it
        // lasted.
        m_manager->m_pending = false;
    }
}

// Leaving the scope releases the hold. After an explicit Release this does nothing, as m_released
// is set.
cmModelUpdateHold::~cmModelUpdateHold() { Release(); }

bool cmModelUpdateHold::Release()
{
    if (m_released || m_wasHeld || !m_manager)
        return false;
    const bool pending = m_manager->m_pending;
    // Both flags are cleared before the update, which would otherwise find the manager still held,
    // mark itself pending again and render nothing. That is why the pending mark is copied first.
    // Three nodes shown or hidden during a hold thus cost one render here.
    m_manager->m_held = false;
    m_manager->m_pending = false;
    if (pending)
        m_manager->UpdateCompositeModel(m_open3dView, m_showProgress);
    m_released = true;
    // True means this hold let the manager go, whether or not an update was pending.
    return true;
}

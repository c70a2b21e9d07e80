#include "components/cmActiveComponentNode.h"

#include <atomic>

#include "components/cmMeshModel.h"
#include "components/cmModelTree.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utMD5.h"
#include "util/utProgressBar.h"

IMPLEMENT_SERIAL(cmActiveComponentNode, cmObjectNode, 1)

const GUID cmActiveComponentNode::kActiveGuid = {0x57EB7366, 0x6B91, 0x4351,
                                                  {0xAC, 0xAC, 0xAC, 0xAC, 0xAC, 0xAC, 0xAC, 0xAC}};

namespace {
// Raised in Init and lowered in the destructor, so each constructor must call Init exactly once.
std::atomic<int> g_liveActiveNodes{0};
}  // namespace

int cmActiveComponentNode::GetLiveCount() { return g_liveActiveNodes.load(); }

void cmActiveComponentNode::Init()
{
    utCreateNilUuid(m_previewLayer);
    utCreateNilUuid(m_previewGuid);
    cmObjectNodeProperties::SetGuid(kActiveGuid);
    ++g_liveActiveNodes;
}

// Holds no source, so IsInvalid is true for such a node.
cmActiveComponentNode::cmActiveComponentNode() { Init(); }

cmActiveComponentNode::cmActiveComponentNode(cmObjectNode* source, cmModelTree* manager, utProgressBar* progress)
{
    Init();
    if (!source)
        return;
    // Falls back to the tree the source hangs in, so the source must still have its parent at this
    // point.
    if (!manager && source->GetParent())
        manager = source->GetParent()->GetOwnTree();
    m_source = source;
    // Kept because the node's own mode may change just below; GetSourceCombineMode still reports
    // the source's.
    m_sourceCombineMode = source->GetCombineMode();
    cmObjectNode::CopyFrom(source);
    if (m_sourceCombineMode == cmCombineSubtract)
        cmObjectNodeProperties::SetCombineMode(cmCombineAdd);
    m_heightScale = 1.0f;

    // The node works in world coordinates: the planes' points go with the transform.
    const bool hadTilt = m_tiltPlane != nullptr, hadFade = m_fadePlane != nullptr;
    // Must run before ResetGeometry, while m_transform still holds the source's placement. An
    // unset point is a marker, not a position, so it passes through untransformed.
    const auto toParent = [&](const gePoint2& p) { return p.IsUnset() ? p : m_transform.TransformXY(p); };
    const gePoint2 tiltStart = toParent(m_tiltStart), tiltEnd = toParent(m_tiltEnd);
    const gePoint2 fadeStart = toParent(m_fadeStart), fadeEnd = toParent(m_fadeEnd);
    ResetGeometry();
    if (hadTilt)
        cmObjectNodeProperties::SetTilt(tiltStart, tiltEnd, m_tiltAngle);
    if (hadFade)
        cmObjectNodeProperties::SetFade(fadeStart, fadeEnd, m_fadeAmount);

    cmMeshModel* working = manager ? manager->GetWorkingModel() : nullptr;
    // Without a working model the node still holds the source and its placement, but has no hash
    // or bounds from a model.
    if (!working)
        return;
    // RenderNodeIntoModel feeds each cell's present value in as the incoming height, so leftovers
    // from an earlier edit would mix with the source.
    working->Fill(cmNoHeight);
    // A false result counts as a cancel only if the progress bar says so; a mesh without extent
    // also gives false. An unlinked source is not rendered, which leaves the model blank.
    if (!source->IsUnlinked() && !RenderNodeIntoModel(source, working, progress) && progress &&
        progress->IsCancelled()) {
        m_cancelled = true;
        // The rows finished before the cancel are already in the model, so it is blanked again.
        working->Fill(cmNoHeight);
    }
    // Taken after the fill, as the state that IsModified compares with.
    m_md5 = HashModel(*working);
    working->GetBounds(m_bounds);
    m_localExtents = m_bounds;
}

cmActiveComponentNode::~cmActiveComponentNode()
{
    // Whoever wants to keep the source must call TakeSource first; after that this deletes null,
    // which does nothing.
    delete m_source;
    --g_liveActiveNodes;
}

void cmActiveComponentNode::Serialize(CArchive&)
{
    throw PersistError(L"cmActiveComponentNode::Serialize - should not be serialized!");
}

cmModelTree* cmActiveComponentNode::GetRootTree() const { return m_parent ? m_parent->GetOwnTree() : nullptr; }

std::string cmActiveComponentNode::HashModel(const cmMeshModel& model)
{
    utMD5 md5;
    // Hashes the raw bytes of the heights, so any bit change in a cell counts, while the node's
    // planes, base height or colour do not.
    return md5.HashBuffer(model.GetValues(), model.m_heights.size() * sizeof(float));
}

void cmActiveComponentNode::ComputeBounds(geBox2& box)
{
    box.Reset();
    cmModelTree* tree = GetRootTree();
    if (const cmMeshModel* working = tree ? tree->GetWorkingModel() : nullptr)
        working->GetBounds(box);
    // Both boxes are the same because the node's transform is the identity.
    m_localExtents = m_bounds = box;
}

void cmActiveComponentNode::BeginRender()
{
    cmModelTree* tree = GetRootTree();
    // Looked up afresh for each pass; without a tree it stays null and GetHeightAt passes the
    // incoming height through.
    m_workingMesh = tree ? tree->GetWorkingModel() : nullptr;
}

float cmActiveComponentNode::GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool, bool, int,
                                         int)
{
    if (!m_workingMesh)
        return incoming;
    float h = m_workingMesh->GetHeightAt(point.x, point.y);
    // A blank cell contributes nothing, so what lies beneath shows through with its colour
    // untouched.
    if (h == cmNoHeight)
        return incoming;
    float offset = m_baseHeight;
    ApplyFadeAndTilt(h, offset, point);
    // Stays without colour in any other mode, and also when the incoming colour is wanted but the
    // caller passed no colour pointer.
    uint32_t nodeColour = cmNoColour;
    if (m_colourMode == cmColourOwn)
        nodeColour = m_colour;
    else if (m_colourMode == cmColourIncoming && colour)
        nodeColour = *colour;
    return cmCombineHeights(incoming, h, m_combineMode, m_heightScale, offset, nodeColour, colour);
}

cmObjectNode* cmActiveComponentNode::TakeSource()
{
    cmObjectNode* source = m_source;
    // Cleared so that the destructor does not delete what the caller now owns; a second call
    // returns null.
    m_source = nullptr;
    return source;
}

bool cmActiveComponentNode::IsModified() const
{
    cmModelTree* tree = GetRootTree();
    const cmMeshModel* working = tree ? tree->GetWorkingModel() : nullptr;
    // Rehashes the whole model on every call, so the cost grows with the grid. Without a tree or
    // working model the answer is false.
    return working && HashModel(*working) != m_md5;
}

bool RenderNodeIntoModel(cmObjectNode* node, cmMeshModel* mesh, utProgressBar* progress)
{
    if (!node || node->IsUnlinked() || !mesh || !mesh->HasGrid())
        return false;
    geBox2 bounds;
    mesh->GetBounds(bounds);
    if (bounds.IsEmpty())
        return false;

    // The component's own heights only: no planes, no base, for this pass.
    const bool tiltOn = node->GetTiltOn(), fadeOn = node->GetFadeOn();
    const float base = node->GetScaledBaseHeight();
    // The active node applies its own copies of the planes and base height in GetHeightAt; left on
    // here, they would be baked into the mesh and then applied twice. The qualified calls bypass
    // any override in the node's class.
    node->cmObjectNodeProperties::SetTiltOn(false);
    node->cmObjectNodeProperties::SetFadeOn(false);
    node->cmObjectNodeProperties::SetBaseHeight(0.0f);

    bool finished = true;
    node->BeginRender();
    float* values = mesh->GetValues();
    for (int i = 0; i < mesh->m_rows && finished; ++i) {
        for (int j = 0; j < mesh->m_columns; ++j) {
            // Samples at the grid point without a half-cell shift: column 10 with cell width 0.5
            // and origin -2 gives x = 3.
            const float x = static_cast<float>(j * mesh->m_cellWidth + mesh->m_originX);
            const float y = static_cast<float>(static_cast<float>(i) * mesh->m_cellHeight + mesh->m_originY);
            float& cell = values[static_cast<size_t>(i) * mesh->m_columns + j];
            cell = node->GetCombinedHeightAt({x, y}, cell, nullptr, false, false, j, i);
        }
        // Progress is reported once a row is complete: row index 49 of 200 gives 25 percent. A
        // refusal stops before the next row but still reaches EndRender and the restoring below.
        if (progress && !progress->SetPercent(static_cast<int>((i + 1) * 100.0 / mesh->m_rows)))
            finished = false;
    }
    node->EndRender();
    // The heights were written straight through the pointer, so a range worked out earlier no
    // longer holds.
    mesh->InvalidateHeightRange();

    node->cmObjectNodeProperties::SetTiltOn(tiltOn);
    node->cmObjectNodeProperties::SetFadeOn(fadeOn);
    node->cmObjectNodeProperties::SetBaseHeight(base);
    return finished;
}

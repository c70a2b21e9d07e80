/*
 * Gives a component of the job tree its placement, its height combining and its archive form. A
 * height query enters GetCombinedHeightAt in the parent's coordinates, is filtered by visibility,
 * render mark and bounds, and goes on to GetHeightAt in node coordinates. SampleWorld runs that
 * query over a grid in world coordinates, and both the stored height range and the preview image
 * are built on it. Most setters store through cmObjectNodeProperties first and then tell the
 * owning tree, which passes the change to its monitors. Loading relies on per-thread state: a
 * depth counter for parent references, the groups noted as references, and the set of nodes built
 * while noting is on.
 */
#include "components/cmObjectNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "components/cmGroupNode.h"
#include "components/cmLoadSaveProgress.h"
#include "components/cmModelTree.h"
#include "platform/CArchive.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"

// The schema number stays 1; layout changes are tracked by the version number that Serialize
// writes itself.
IMPLEMENT_SERIAL(cmObjectNode, CObject, 1)

namespace {

// Limit for walks along parent links, so that a damaged tree whose links form a cycle cannot hang
// the program.
constexpr int kMaxTreeSteps = 100;

// A depth and not a flag, because reading one parent can lead to reading that parent's own parent.
thread_local int s_parentReferenceDepth = 0;
thread_local std::vector<cmGroupNode*> s_referenceGroups;
thread_local bool s_noteLoadedNodes = false;
thread_local std::unordered_set<cmObjectNode*> s_loadedNodes;
// Unlike the load state above, the hook is shared by all threads.
cmLoadSaveStepHook s_stepHook = nullptr;

void WriteGuid(CArchive& ar, const GUID& g)
{
    uint8_t b[16];
    utUuidToBytes(g, b);
    ar.Write(b, 16);
}

void ReadGuid(CArchive& ar, GUID& g)
{
    uint8_t b[16];
    ar.ReadExact(b, 16);
    utUuidFromBytes(g, b);
}

// Maps all four corners, since under a rotation any of them can become an extreme. A unit square
// turned by 45 degrees gives a box about 1.414 wide. An empty box stays empty.
geBox2 MapBox(const geMatrix3& m, const geBox2& box)
{
    geBox2 out;
    if (box.IsEmpty())
        return out;
    out.AddPoint(m.TransformXY({box.minX, box.minY}));
    out.AddPoint(m.TransformXY({box.maxX, box.minY}));
    out.AddPoint(m.TransformXY({box.maxX, box.maxY}));
    out.AddPoint(m.TransformXY({box.minX, box.maxY}));
    return out;
}

// The z where the vertical line through p meets the plane.
bool PlaneHeight(const gePlane& plane, const gePoint2& p, double& z)
{
    // The ray starts at z = 0 with direction (0, 0, 1), so its parameter at the plane is the
    // height itself.
    return plane.IntersectRayParameter(gePoint3(p.x, p.y, 0.0), gePoint3(0.0, 0.0, 1.0), z);
}

}  // namespace

cmLoadSaveStepHook cmSetLoadSaveStepHook(cmLoadSaveStepHook hook)
{
    // After the swap the parameter holds the previous hook, which the caller can put back later.
    std::swap(hook, s_stepHook);
    return hook;
}

void cmStepLoadSaveProgress()
{
    if (s_stepHook)
        s_stepHook();
}

geBox2 cmMapBox(const geMatrix3& m, const geBox2& box) { return MapBox(m, box); }

// Example with incoming 2, node height 3, scale 2 and offset 1: n is 7, so add gives 9, subtract
// -5, merge high 7, merge low 2 and multiply 14. The colour is written only when the node's height
// takes part in the result, and multiply never passes it on.
float cmCombineHeights(float incoming, float nodeHeight, int mode, float scale, float offset, uint32_t colour,
                       uint32_t* outColour)
{
    if (nodeHeight == cmNoHeight)
        return incoming;
    // The inner cast rounds the product to float before the offset is added, also where the
    // compiler calculates in a wider type.
    const float n = static_cast<float>(static_cast<float>(nodeHeight * scale) + offset);
    const bool none = incoming == cmNoHeight;
    float result = incoming;
    bool passColour = false;
    switch (mode) {
    case cmCombineAdd:
        result = none ? n : incoming + n;
        passColour = true;
        break;
    case cmCombineSubtract:
        // With nothing below, subtracting counts from zero and leaves a negative height.
        result = none ? -n : incoming - n;
        passColour = true;
        break;
    case cmCombineMergeHigh:
        if (none || incoming < n) {
            result = n;
            passColour = true;
        }
        break;
    case cmCombineMergeLow:
        if (none || incoming > n) {
            result = n;
            passColour = true;
        }
        break;
    case cmCombineMultiply:
        // Multiply creates no height where there was none. A node sampled on its own would
        // therefore come out empty, which is why ComputeHeightRange and MakePreviewImage switch to
        // add for a while.
        if (!none)
            result = incoming * n;
        break;
    default:
        break;
    }
    if (passColour && outColour && colour != cmNoColour)
        *outColour = colour;
    return result;
}

cmObjectNode::cmObjectNode() : luaParameterList(&(cmObjectNodeProperties::m_parameters)) { Init(); }

cmObjectNode::cmObjectNode(int combineMode, const std::wstring& name) : luaParameterList(&(cmObjectNodeProperties::m_parameters))
{
    Init();
    m_combineMode = combineMode;
    // An empty name leaves the one the node was constructed with.
    if (!name.empty())
        m_name = name;
}

cmObjectNode::~cmObjectNode()
{
    // Keeps deleted nodes out of TakeLoadedNodes, for example those dropped when a load fails half
    // way. The set belongs to one thread, so the deletion must happen on the thread that loads.
    if (s_noteLoadedNodes)
        s_loadedNodes.erase(this);
}

void cmObjectNode::Init()
{
    // Runs in the constructor, so every node built while noting is on gets recorded, however the
    // load ends.
    if (s_noteLoadedNodes)
        s_loadedNodes.insert(this);
    m_combineMode = cmCombineMergeHigh;
    m_visible = true;
    m_heightScale = 1.0f;
    m_xyScale = 1.0f;
    m_colour = 0x7F7F7F;
    m_fadeAmount = 0.5;
}

bool cmObjectNode::IsReadingParentReference() { return s_parentReferenceDepth > 0; }
// Takes the depth to set, so that a caller can save the old value and restore it exactly.
void cmObjectNode::SetReadingParentReference(int depth) { s_parentReferenceDepth = depth; }
int cmObjectNode::GetReadingParentReference() { return s_parentReferenceDepth; }
void cmObjectNode::NoteReferenceGroup(cmGroupNode* group) { s_referenceGroups.push_back(group); }

// Compares addresses only. The answer holds until TakeReferenceGroups empties the list.
bool cmObjectNode::IsReferenceGroup(const cmObjectNode* node)
{
    return std::find(s_referenceGroups.begin(), s_referenceGroups.end(), node) != s_referenceGroups.end();
}

void cmObjectNode::NoteLoadedNodes()
{
    // Drops entries left by a load that never reached TakeLoadedNodes.
    s_loadedNodes.clear();
    s_noteLoadedNodes = true;
}

// Ends the noting and hands over the nodes in no particular order. From here on the destructor no
// longer removes deleted nodes from the result.
std::vector<cmObjectNode*> cmObjectNode::TakeLoadedNodes()
{
    s_noteLoadedNodes = false;
    std::vector<cmObjectNode*> nodes(s_loadedNodes.begin(), s_loadedNodes.end());
    s_loadedNodes.clear();
    return nodes;
}

std::vector<cmGroupNode*> cmObjectNode::TakeReferenceGroups()
{
    std::vector<cmGroupNode*> groups;
    groups.swap(s_referenceGroups);
    return groups;
}

// ---- tree links ----

cmModelTree* cmObjectNode::FindTree() const
{
    // Climbs from the node itself to the first one that has a tree of its own. A detached node
    // gets null, and so does a walk that runs past the step limit.
    const cmObjectNode* node = this;
    for (int steps = 0; node && steps <= kMaxTreeSteps; ++steps) {
        if (cmModelTree* tree = node->GetOwnTree())
            return tree;
        node = node->GetParent();
    }
    return nullptr;
}

void cmObjectNode::SetParent(cmObjectNode* parent)
{
    // Sets only this side of the link; the parent's child list is not touched. The GUID is a copy
    // of the parent's at this moment.
    m_parent = parent;
    if (parent)
        m_parentGuid = parent->GetGuid();
    else
        utCreateNilUuid(m_parentGuid);
}

// Finds the ancestor directly below the root. In root > A > B > C, both C and A give A, while the
// root itself or a detached node gives null.
cmObjectNode* cmObjectNode::GetTopLevelNode()
{
    cmObjectNode* node = this;
    for (int steps = 0; node->GetParent(); ++steps) {
        if (!node->GetParent()->GetParent() || steps > kMaxTreeSteps)
            return node;
        node = node->GetParent();
    }
    return nullptr;
}

void cmObjectNode::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Set before the tree is told, so a call back with the same value ends at the test above.
    m_selected = selected;
    TellTree([&](cmModelTree& tree) { tree.SetNodeSelected(m_guid, selected); });
}

void cmObjectNode::SetName(const std::wstring& name)
{
    cmObjectNodeProperties::SetName(name);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeNameChanged(m_guid); });
}

void cmObjectNode::SetGuid(const GUID& guid)
{
    // Must be copied before the new GUID is stored. The tree then gets the new GUID to find the
    // node by and the old one for its monitors.
    const GUID old = m_guid;
    cmObjectNodeProperties::SetGuid(guid);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeIdChanged(m_guid, old); });
}

void cmObjectNode::SetCombineMode(int mode)
{
    cmObjectNodeProperties::SetCombineMode(mode);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeChanged(m_guid); });
}

void cmObjectNode::SetBaseHeight(float height)
{
    cmObjectNodeProperties::SetBaseHeight(height);
    // The stored range includes the base height, so it has to be sampled again.
    ComputeHeightRange();
}

void cmObjectNode::SetVisible(bool visible)
{
    cmObjectNodeProperties::SetVisible(visible);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeShown(m_guid, visible); });
}

void cmObjectNode::SetTiltOn(bool on)
{
    cmObjectNodeProperties::SetTiltOn(on);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeChanged(m_guid); });
}

void cmObjectNode::SetFadeOn(bool on)
{
    cmObjectNodeProperties::SetFadeOn(on);
    TellTree([&](cmModelTree& tree) { tree.NotifyNodeChanged(m_guid); });
}

bool cmObjectNode::SetFade(const gePoint2& start, const gePoint2& end, double amount)
{
    const bool done = cmObjectNodeProperties::SetFade(start, end, amount);
    // A rejected fade changes nothing for the tree, so it is told only on success.
    if (done)
        TellTree([&](cmModelTree& tree) { tree.NotifyNodeChanged(m_guid); });
    return done;
}

bool cmObjectNode::SetTilt(const gePoint2& start, const gePoint2& end, double angle)
{
    const bool done = cmObjectNodeProperties::SetTilt(start, end, angle);
    if (done)
        TellTree([&](cmModelTree& tree) { tree.NotifyNodeChanged(m_guid); });
    return done;
}

bool cmObjectNode::SetTexture(const std::wstring& path, const std::wstring& name)
{
    (void)path;
    (void)name;
    return false;
}

bool cmObjectNode::SetColourMode(int mode)
{
    // A mode the node cannot serve, such as children's colours on a node that is no group, does
    // not keep the previous mode: it falls back to the incoming colour and answers false.
    const bool ok = mode == cmColourIncoming || mode == cmColourOwn || (mode == cmColourTexture && HasTexture()) ||
                    (mode == cmColourChildren && const_cast<cmObjectNode*>(this)->AsGroup());
    m_colourMode = ok ? mode : cmColourIncoming;
    return ok;
}

// ---- heights ----

float cmObjectNode::GetCombinedHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                                        bool workingRender, int column, int row)
{
    if (!m_visible && !includeHidden)
        return incoming;
    // In a working render only marked nodes count. The root has no parent and is let through
    // unmarked, otherwise no component below it would be reached.
    if (workingRender && !m_workingRenderMark && m_parent)
        return incoming;
    // The bounds are in the parent's coordinates like the point, so the test comes before the
    // mapping into node coordinates.
    if (!m_bounds.Contains(point, 0.0))
        return incoming;
    return GetHeightAt(m_inverse.TransformXY(point), incoming, colour, includeHidden, workingRender, column, row);
}

float cmObjectNode::GetHeightAt(const gePoint2&, float incoming, uint32_t*, bool, bool, int, int) { return incoming; }

void cmObjectNode::ApplyFadeAndTilt(float& height, float& offset, const gePoint2& point) const
{
    // The no-height marker must not be scaled or shifted, or it would turn into an ordinary
    // height.
    if (height == cmNoHeight)
        return;
    double z = 0.0;
    if (IsFadeActive() && PlaneHeight(*m_fadePlane, point, z)) {
        // Beyond the ends of the fade the plane runs below 0 or above 1; the clamp holds the
        // factor at nothing or full height there.
        const float factor = static_cast<float>(std::clamp(z, 0.0, 1.0));
        height *= factor;
        offset *= factor;
    }
    // The tilt is added after the fade and is not faded itself. Height 10 and offset 4 with factor
    // 0.25 and a tilt of 2 become 4.5 and 1.
    if (IsTiltActive() && PlaneHeight(*m_tiltPlane, point, z))
        height = static_cast<float>(height + z);
}

// ---- transform and bounds ----

float cmObjectNode::ComputeXYScale(const geMatrix3& matrix)
{
    // Length of a diagonal of about unit length after mapping; subtracting the mapped origin
    // removes the translation. Unequal scales are averaged: 3 along x and 1 along y give about
    // 2.24.
    return static_cast<float>((matrix.TransformXY({0.7071, 0.7071}) - matrix.TransformXY({0.0, 0.0})).Length());
}

void cmObjectNode::SetTransform(const geMatrix3& matrix, bool refreshTree)
{
    geMatrix3 inverse;
    if (!matrix.Inverse(inverse))
        return;  // a singular placement would lose the node; keep the current one
    m_transform = matrix;
    m_inverse = inverse;
    const float old = m_xyScale;
    const float scale = ComputeXYScale(matrix);
    // A zero length keeps the previous scale, as the ratio below and later calls divide by it.
    if (scale > 0.0f)
        m_xyScale = scale;
    // The angle follows the change of scale: going from 1 to 2 turns 5 into 10.
    m_tiltAngle *= old != 0.0f ? m_xyScale / old : 1.0f;
    // The stored plane points are node coordinates, so they keep their places on the node; the
    // planes are rebuilt for the new scale.
    auto toParent = [&](const gePoint2& p) { return p.IsUnset() ? p : matrix.TransformXY(p); };
    // The tilt goes through this class's SetTilt and so tells the tree when accepted; the fade
    // below is rebuilt without a notification.
    if (m_tiltPlane)
        SetTilt(toParent(m_tiltStart), toParent(m_tiltEnd), m_tiltAngle);
    if (m_fadePlane)
        cmObjectNodeProperties::SetFade(toParent(m_fadeStart), toParent(m_fadeEnd), m_fadeAmount);
    // With false the bounds stay as they were, and the caller must refresh them once its changes
    // are complete.
    if (refreshTree)
        RefreshTreeBounds();
}

// The new matrix stands on the left, so it acts after the current placement, in the parent's
// coordinates.
void cmObjectNode::Transform(const geMatrix3& matrix, bool refreshTree) { SetTransform(matrix * m_transform, refreshTree); }

void cmObjectNode::UpdateBounds()
{
    m_bounds.Reset();
    geBox2 box;
    ComputeBounds(box);
}

// Updates from the top of the tree and not from this node, because moving one node can change the
// box of every group above it.
void cmObjectNode::RefreshTreeBounds()
{
    cmObjectNode* node = this;
    for (int steps = 0; node->GetParent(); ++steps) {
        if (steps > kMaxTreeSteps) {
            utMessageBox(L"ObjectNode::SetTransform - Internal Tree Error", 128);
            return;
        }
        node = node->GetParent();
    }
    node->UpdateBounds();
}

// The matrix returned leads from the parent's coordinates to the world and leaves out the node's
// own transform; the box includes it. For a node moved by 5 in a group moved by 10, the matrix
// moves by 10 and extents 0 to 1 become 15 to 16.
bool cmObjectNode::GetRealWorldBounds(geBox2& box, geMatrix3& matrix) const
{
    box.Reset();
    matrix = geMatrix3::Identity();
    if (m_localExtents.IsEmpty() || m_bounds.IsEmpty())
        return false;
    int steps = 0;
    for (const cmObjectNode* p = m_parent; p; p = p->GetParent()) {
        if (++steps > kMaxTreeSteps) {
            utMessageBox(L"ObjectNode::GetRealWorldBounds - Internal Tree Error", 128);
            return false;
        }
        matrix = p->GetTransform() * matrix;
    }
    // Maps the local extents in one step. Mapping m_bounds, already a box around a mapped box,
    // would add slack under rotation.
    box = MapBox(matrix * m_transform, m_localExtents);
    return true;
}

void cmObjectNode::CopyFrom(const cmObjectNode* o)
{
    if (!o || o == this)
        return;
    m_colour = o->m_colour;
    // A source scale of zero is not taken over; the node keeps its own.
    if (o->m_heightScale != 0.0f)
        m_heightScale = o->m_heightScale;
    // Takes the source's scaled base height, and uses the base class setter to avoid sampling the
    // range in the middle of the copy.
    cmObjectNodeProperties::SetBaseHeight(o->GetScaledBaseHeight());
    SetTransform(o->m_transform, false);
    // Can end as the incoming colour when this node lacks the texture or children that the
    // source's mode needs.
    SetColourMode(o->m_colourMode);
    // Comes after SetTransform, which rescales the tilt angle; in the other order the copied tilt
    // would be scaled a second time.
    cmObjectNodeProperties::CopyFrom(o, cmCopyTilt | cmCopyFade | cmCopyCombineMode | cmCopyName);
}

// ---- height range and preview ----

bool cmObjectNode::SampleWorld(const geMatrix3& toParent, const geBox2& world, int columns, int rows, double step,
                               bool includeHidden, geBox2* grow, float& minimum, float& maximum)
{
    // Grid points are laid out in the world but GetCombinedHeightAt expects the parent's
    // coordinates. If the chain of transforms cannot be inverted, the answer is false and minimum
    // and maximum stay untouched.
    geMatrix3 fromWorld;
    if (!toParent.Inverse(fromWorld))
        return false;
    bool found = false;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // Samples lie at the lower corner of each cell, so the far edges of the box are not
            // sampled.
            const gePoint2 w(j * step + world.minX, i * step + world.minY);
            // Starting from no height yields the node's own contribution, without anything beneath
            // it.
            const float h = GetCombinedHeightAt(fromWorld.TransformXY(w), cmNoHeight, nullptr, includeHidden, false, j, i);
            if (h == cmNoHeight)
                continue;
            if (!found || h < minimum)
                minimum = h;
            if (!found || h > maximum)
                maximum = h;
            found = true;
            if (grow)
                grow->AddPoint(w);
        }
    return found;
}

void cmObjectNode::ComputeHeightRange()
{
    // Stays at no height on every path that finds no sample.
    m_minHeight = m_maxHeight = cmNoHeight;
    geBox2 world;
    geMatrix3 toWorld;
    if (m_localExtents.IsEmpty() || m_bounds.IsEmpty() || !GetRealWorldBounds(world, toWorld))
        return;
    const double w = world.GetWidth(), h = world.GetHeight();
    if (w < 0.001 || h < 0.001)
        return;
    // Picks square cells, about 100000 in all, whatever the shape. A box of 200 by 50 gives 632
    // columns and 158 rows, or 99856 samples.
    const int columns = static_cast<int>(std::lround(std::sqrt(100000.0 / (h / w))));
    const double step = w / columns;
    const int rows = static_cast<int>(std::lround(h / step));
    BeginRender();
    const int mode = m_combineMode;
    // Written to the member directly, so the tree hears nothing of the temporary mode. It must be
    // restored before returning.
    if (mode == cmCombineMultiply)
        m_combineMode = cmCombineAdd;
    float minimum = cmNoHeight, maximum = cmNoHeight;
    const bool found = SampleWorld(toWorld, world, columns, rows, step, true, nullptr, minimum, maximum);
    m_combineMode = mode;
    EndRender();
    if (found) {
        m_minHeight = minimum;
        m_maxHeight = maximum;
    }
}

void cmObjectNode::GetRelativeHeightRange(float& minimum, float& maximum) const
{
    const float base = GetScaledBaseHeight();
    minimum = m_minHeight == cmNoHeight ? cmNoHeight : m_minHeight - base;
    maximum = m_maxHeight == cmNoHeight ? cmNoHeight : m_maxHeight - base;
    // Widens the range to include the base level. With base 1, a range of 3 to 5 becomes 2 to 4
    // and then 0 to 4; the next test does the same for a range wholly below the base.
    if (minimum > 0 && maximum > 0)
        minimum = 0;
    if (minimum < 0 && maximum < 0)
        maximum = 0;
}

// Works in two passes: a first grid finds the height range and the tight box around real heights,
// then a second grid over that box fills the pixels. The caller gets the box in world coordinates,
// margin included. The stored height range is replaced on the way.
std::unique_ptr<utImage> cmObjectNode::MakePreviewImage(int pixelCount, geBox2& box, int margin)
{
    box.Reset();
    geBox2 world;
    geMatrix3 toWorld;
    if (pixelCount <= 0 || !GetRealWorldBounds(world, toWorld))
        return nullptr;
    double w = world.GetWidth(), h = world.GetHeight();
    if (w < 0.001 || h < 0.001)
        return nullptr;
    int columns = static_cast<int>(std::lround(std::sqrt(pixelCount / (h / w))));
    const double step = w / columns;
    int rows = static_cast<int>(std::lround(h / step));
    BeginRender();
    const int mode = m_combineMode;
    if (mode == cmCombineMultiply)
        m_combineMode = cmCombineAdd;
    m_minHeight = m_maxHeight = cmNoHeight;
    float minimum = cmNoHeight, maximum = cmNoHeight;
    const bool found = SampleWorld(toWorld, world, columns, rows, step, false, &box, minimum, maximum);
    // Each exit after BeginRender has to go through this, to restore the combine mode and close
    // the render.
    auto finish = [&] {
        m_combineMode = mode;
        EndRender();
    };
    if (!found || box.IsEmpty()) {
        finish();
        return nullptr;
    }
    m_minHeight = minimum;
    m_maxHeight = maximum;
    // The first pass sampled lower corners, so the box ends one step short: samples at 0 to 9 with
    // step 1 cover up to 10.
    box.AddXY(box.maxX + step, box.maxY + step);
    w = box.GetWidth();
    h = box.GetHeight();
    if (w < 0.001 || h < 0.001) {
        finish();
        return nullptr;
    }
    // The tight box can be very thin; at least one column and row keeps the cell sizes below
    // finite.
    columns = std::max(1, static_cast<int>(std::lround(std::sqrt(pixelCount / (h / w)))));
    rows = std::max(1, static_cast<int>(std::lround(h / (w / columns))));
    const double cellW = w / columns, cellH = h / rows;
    // The box and the counts grow by the same number of cells, so the cell size stays valid: 100
    // by 50 with a margin of 2 becomes 104 by 54.
    box.AddXY(box.minX - margin * cellW, box.minY - margin * cellH);
    box.AddXY(box.maxX + margin * cellW, box.maxY + margin * cellH);
    columns += 2 * margin;
    rows += 2 * margin;

    auto image = std::make_unique<utImage>();
    if (!image->Create(columns, rows, 8)) {
        finish();
        return nullptr;
    }
    for (int k = 0; k < 256; ++k) {
        // Clearing the low three bits makes eight neighbouring indexes share a grey. Index 0 is
        // kept for places without height and gets a green that no grey equals.
        const uint32_t v = static_cast<uint32_t>(k) & 0xF8;
        image->SetPaletteColour(k, k == 0 ? 0x00FF00u : (v << 16) | (v << 8) | v);
    }
    image->SetTransparentIndex(0);
    image->SetTransparentColour(0x00FF00u);
    // The lowest height lands on index 5 and the highest on 250. For a range of 0 to 245 the step
    // is 1 and height 100 gets index 105.
    double levelStep = (maximum - minimum) / 245.0;
    int firstLevel = 5;
    // A flat component has no range to divide by, so it is drawn in one middle level. The negated
    // test also catches a step that is not a number.
    if (!(levelStep > 0.0)) {
        levelStep = 1.0;
        firstLevel = 100;
    }
    geMatrix3 fromWorld;
    // Cannot fail here: SampleWorld has already inverted the same matrix, or nothing would have
    // been found.
    toWorld.Inverse(fromWorld);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const gePoint2 centre(box.minX + (j + 0.5) * cellW, box.minY + (i + 0.5) * cellH);
            const float v = GetCombinedHeightAt(fromWorld.TransformXY(centre), cmNoHeight, nullptr, true, false, j, i);
            if (v == cmNoHeight)
                continue;
            const int index = static_cast<int>((v - minimum) / levelStep) + firstLevel;
            // Cell centres are other points than those of the first pass, so a height may lie
            // outside the range found there; the clamp keeps the index within a byte.
            image->SetPixelIndex(j, i, static_cast<uint8_t>(std::clamp(index, 0, 255)));
        }
    finish();
    return image;
}

// ---- archive ----

void cmObjectNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        geMatrix3 transform = m_transform, inverse = m_inverse;
        geBox2 extents = m_localExtents, bounds = m_bounds;
        gePoint2 points[4] = {m_tiltStart, m_tiltEnd, m_fadeStart, m_fadeEnd};
        // The order of the fields below is the file format and must match the reading half. A new
        // field goes at the end, with a higher version and a test for it when reading.
        ar << int32_t(11);
        WriteGuid(ar, m_guid);
        ar << m_placeholder << m_combineMode;
        transform.Serialize(ar);
        inverse.Serialize(ar);
        ar << static_cast<const CObject*>(m_parent);
        extents.Serialize(ar);
        bounds.Serialize(ar);
        ar << m_heightScale << m_baseHeight;
        ar << static_cast<const CObject*>(m_parameters.get());
        // The colour is written twice to keep the layout; the reader takes the first value and
        // discards the second.
        ar << static_cast<int32_t>(m_colour) << static_cast<int32_t>(m_colour) << m_xyScale;
        ar << m_tiltOn << m_tiltAngle;
        points[0].Serialize(ar);
        points[1].Serialize(ar);
        ar << m_fadeOn << m_fadeAmount;
        points[2].Serialize(ar);
        points[3].Serialize(ar);
        ar << m_name << m_visible << m_colourMode;
        WriteGuid(ar, m_previewGuid);
        ar << m_minHeight << m_maxHeight;
        return;
    }

    int32_t version = 0;
    ar >> version;
    // Fields of a newer layout are unknown here, so reading on would misread the rest of the
    // archive.
    if (version > 11)
        throw PersistError(L"cmObjectNode::Serialize - wrong version");
    ReadGuid(ar, m_guid);
    ar >> m_placeholder >> m_combineMode;
    m_transform.Serialize(ar);
    m_inverse.Serialize(ar);
    // Points in node coordinates go nowhere through these, so a damaged pair cannot move them.
    if (!TakeStoredTransform())
        throw CArchiveException(CArchiveException::genericException, "node transform that cannot be inverted");
    {
        // The parent arrives as a reference; a group read that way holds nothing.
        const int depth = GetReadingParentReference();
        SetReadingParentReference(depth + 1);
        CObject* parent = nullptr;
        try {
            parent = ar.ReadObject(RUNTIME_CLASS(cmGroupNode));
        } catch (...) {
            // The depth is shared by the whole thread. Left raised after a failure, it would make
            // the groups of the next load look like mere references.
            SetReadingParentReference(depth);
            throw;
        }
        SetReadingParentReference(depth);
        SetParent(static_cast<cmGroupNode*>(parent));
    }
    m_localExtents.Serialize(ar);
    m_bounds.Serialize(ar);
    ar >> m_heightScale >> m_baseHeight;
    {
        bool created = false;
        auto* list = static_cast<utParameterList*>(ar.ReadObject(RUNTIME_CLASS(utParameterList), &created));
        // An archive can return an object it has read before. Taking such a list would give it two
        // owners and delete it twice, so only one created by this very call is accepted.
        if (list && !created)
            throw CArchiveException(CArchiveException::badIndex, "parameter list already owned");
        m_parameters.reset(list);
    }
    if (version > 1) {
        int32_t colour = 0;
        ar >> colour;
        m_colour = static_cast<uint32_t>(colour);
    }
    if (version > 2) {
        int32_t unused = 0;
        ar >> unused;
    }
    // Fields missing from an older file keep the value the node already has, here the XY scale.
    if (version > 3)
        ar >> m_xyScale;
    if (version > 4) {
        ar >> m_tiltOn >> m_tiltAngle;
        m_tiltStart.Serialize(ar);
        m_tiltEnd.Serialize(ar);
        // The points stay in node coordinates as stored; only the planes are built from them.
        if (m_tiltOn && !m_tiltStart.IsUnset() && !m_tiltEnd.IsUnset() && m_tiltAngle != 0.0) {
            double angle = m_tiltAngle;
            if (version < 9) {
                // Older files kept the slope in node units.
                const double f =
                    GetTiltScaleFactor(m_transform.TransformXY(m_tiltStart), m_transform.TransformXY(m_tiltEnd));
                // Converts through the slope, not the angle: 45 degrees with a factor of 2 has
                // slope 1, which becomes 0.5, or about 26.6 degrees.
                angle = std::atan(std::tan(angle * std::numbers::pi / 180.0) / f) * 180.0 / std::numbers::pi;
            }
            TakeStoredTilt(angle);
        }
        ar >> m_fadeOn >> m_fadeAmount;
        m_fadeStart.Serialize(ar);
        m_fadeEnd.Serialize(ar);
        // An incomplete fade keeps its stored values but gets no plane; the tilt above is handled
        // alike.
        if (m_fadeOn && !m_fadeStart.IsUnset() && !m_fadeEnd.IsUnset())
            TakeStoredFade(m_fadeAmount);
    }
    if (version > 5)
        ar >> m_name;
    if (version > 6)
        ar >> m_visible;
    // Before version 8 the colour alone told the mode: no colour meant the incoming one, and the
    // marker is then replaced by the default grey. Any other colour counts as the node's own.
    if (version >= 8) {
        ar >> m_colourMode;
    } else if (m_colour == cmNoColour) {
        m_colourMode = cmColourIncoming;
        m_colour = 0x7F7F7F;
    } else {
        m_colourMode = cmColourOwn;
    }
    if (version >= 10) {
        ReadGuid(ar, m_previewGuid);
    } else if (m_parameters) {
        if (const utParameter* p = m_parameters->FindParameter(L"ASSOCIATED_PREVIEW", utParamGuid)) {
            // Older files kept the preview GUID as a parameter. It is copied out before the
            // parameter is removed, since p points into the list, and a list left empty is
            // dropped.
            m_previewGuid = p->GetGuid();
            m_parameters->RemoveParameter(L"ASSOCIATED_PREVIEW", utParamGuid);
            if (m_parameters->IsEmpty())
                m_parameters.reset();
        }
    }
    if (version > 10)
        ar >> m_minHeight >> m_maxHeight;
}

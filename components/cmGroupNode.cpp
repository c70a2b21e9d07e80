/*
 * Holds an ordered list of child nodes and folds them into one height per point, passing a running
 * height from child to child in list order. ComputeBounds refreshes the boxes from the leaves up,
 * BeginRender lets instances look up their masters, RenderInto samples the grid row by row, and
 * EndRender lets the masters go. RenderInto calls none of the other three, so its caller must have
 * run the first two. While rendering, it hands GetHeightAt a short list of children through
 * thread-local pointers. List edits and master-use walks can reach into nested groups, and
 * Serialize rebuilds the list with its parent links.
 */
#include "components/cmGroupNode.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "components/b3dColourSetterMap.h"
#include "components/cmInstanceNode.h"
#include "components/cmLoadSaveProgress.h"
#include "components/cmMeshModel.h"
#include "components/cmModelTree.h"
#include "platform/CArchive.h"
#include "util/utProgressBar.h"
#include "geometry/b3dTextureImage.h"

IMPLEMENT_SERIAL(cmGroupNode, cmObjectNode, 1)

namespace {
// While a root renders a row: that root, and the children whose bounds the row crosses with their
// places among all its children.
using RowChildren = std::vector<std::pair<int, cmObjectNode*>>;
// RenderInto sets both pointers and GetHeightAt reads them, taking the short list only when the
// owner is the very group being asked. Groups nested below the root therefore still walk their
// full lists, and a query on another thread does not see this thread's row.
thread_local const cmGroupNode* t_rowOwner = nullptr;
thread_local const RowChildren* t_rowChildren = nullptr;
}  // namespace

cmGroupNode::cmGroupNode() : cmObjectNode(cmCombineAdd, L"") {}

cmGroupNode::cmGroupNode(const std::wstring& name) : cmObjectNode(cmCombineAdd, name) {}

cmGroupNode::~cmGroupNode()
{
    // The listed nodes belong to other holders here, so deleting them would free them twice.
    if (m_referenceOnly)
        m_children.clear();
    else
        DeleteAllChildren();
}

void cmGroupNode::DeleteAllChildren()
{
    // Each child leaves the list before it is deleted, so code run by its destructor never finds a
    // dying node among the children.
    while (!m_children.empty()) {
        cmObjectNode* last = m_children.back();
        m_children.pop_back();
        delete last;
    }
}

// ---- the list ----

bool cmGroupNode::CanTake(const cmObjectNode* node) const
{
    // A node has one parent at a time, so one that still has a parent is turned away, as is the
    // group itself. The check looks no deeper than that.
    return node && !node->GetParent() && !node->IsInvalid() && node != this;
}

// On success the group takes ownership. On false the node is untouched and stays with the caller,
// which is why Clone deletes a refused copy.
bool cmGroupNode::AddChild(cmObjectNode* node, bool atTail)
{
    if (!CanTake(node))
        return false;
    node->SetParent(this);
    if (atTail)
        m_children.push_back(node);
    else
        m_children.push_front(node);
    return true;
}

// Places the node beside a sibling found among the direct children only. The result tells whether
// the place was found, not whether the node was taken: after false, a node whose parent is now
// this group has been added.
bool cmGroupNode::InsertNear(cmObjectNode* node, const GUID& sibling, bool after)
{
    if (!CanTake(node))
        return false;
    node->SetParent(this);
    // A nil sibling means the head of the list, whichever side was asked for.
    if (utIsNilUuid(sibling)) {
        m_children.push_front(node);
        return true;
    }
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const cmObjectNode* c) { return c->GetGuid() == sibling; });
    if (it == m_children.end()) {
        // An unknown sibling does not lose the node: it goes to the tail, already owned, and false
        // reports that the wanted place was not there.
        m_children.push_back(node);
        return false;
    }
    m_children.insert(after ? std::next(it) : it, node);
    return true;
}

bool cmGroupNode::InsertChildAfter(cmObjectNode* node, const GUID& sibling) { return InsertNear(node, sibling, true); }
bool cmGroupNode::InsertChildBefore(cmObjectNode* node, const GUID& sibling) { return InsertNear(node, sibling, false); }

// Searches depth first and hands the node to the caller, or null when the GUID is not found. With
// insideGroups, each group on the path back up also clears instances of the node from its own
// subtree, so the group first asked covers everything below it.
cmObjectNode* cmGroupNode::RemoveChild(const GUID& guid, bool insideGroups)
{
    cmObjectNode* found = nullptr;
    for (auto it = m_children.begin(); it != m_children.end() && !found; ++it) {
        if ((*it)->GetGuid() == guid) {
            found = *it;
            m_children.erase(it);
            break;
        }
        if (insideGroups)
            if (cmGroupNode* group = (*it)->AsGroup())
                found = group->RemoveChild(guid, true);
    }
    // This waits until the loop is over, because it erases and deletes children and could
    // invalidate the loop's iterator. It goes into nested groups even when the search did not.
    if (found)
        RemoveInstancesOf(guid, true);
    return found;
}

// Answers how many instances were deleted, nested ones included. Ordinary nodes and groups stay,
// even a group left empty.
int cmGroupNode::RemoveInstancesOf(const GUID& master, bool insideGroups)
{
    int count = 0;
    for (auto it = m_children.begin(); it != m_children.end();) {
        cmObjectNode* child = *it;
        if (child->IsInstanceOf(master)) {
            // The erase comes first and yields the next position. The child keeps its parent link
            // until it is deleted, since the instance's destructor needs that link to find the
            // tree and release its master use.
            it = m_children.erase(it);
            delete child;
            ++count;
            continue;
        }
        if (insideGroups)
            if (cmGroupNode* group = child->AsGroup())
                count += group->RemoveInstancesOf(master, true);
        ++it;
    }
    return count;
}

// Depth first in list order, so a child is tested before its own contents and the first match
// wins. The group does not test itself.
cmObjectNode* cmGroupNode::FindNode(const GUID& guid, bool insideGroups) const
{
    for (cmObjectNode* child : m_children) {
        if (child->GetGuid() == guid)
            return child;
        if (insideGroups)
            if (cmGroupNode* group = child->AsGroup())
                if (cmObjectNode* found = group->FindNode(guid, true))
                    return found;
    }
    return nullptr;
}

// Appends without clearing, a group ahead of its contents. A selected group does not hide its
// selected children: both are listed.
void cmGroupNode::GetSelectedNodes(std::vector<cmObjectNode*>& nodes, bool insideGroups) const
{
    for (cmObjectNode* child : m_children) {
        if (child->IsSelected())
            nodes.push_back(child);
        if (insideGroups)
            if (cmGroupNode* group = child->AsGroup())
                group->GetSelectedNodes(nodes, true);
    }
}

void cmGroupNode::GetSelectedNodeIds(std::vector<GUID>& ids, bool insideGroups) const
{
    std::vector<cmObjectNode*> nodes;
    GetSelectedNodes(nodes, insideGroups);
    for (const cmObjectNode* node : nodes)
        ids.push_back(node->GetGuid());
}

// Counts direct children only, unlike the selection lists above, which can look inside nested
// groups.
int cmGroupNode::CountSelected() const
{
    return static_cast<int>(std::count_if(m_children.begin(), m_children.end(),
                                          [](const cmObjectNode* c) { return c->IsSelected(); }));
}

// The order must name each direct child exactly once. Nodes are moved by splicing, so none is
// copied, allocated or deleted on the way.
bool cmGroupNode::ReorderChildren(const std::vector<GUID>& order)
{
    if (order.size() != m_children.size())
        return false;
    std::list<cmObjectNode*> reordered;
    for (const GUID& guid : order) {
        auto it = std::find_if(m_children.begin(), m_children.end(),
                               [&](const cmObjectNode* c) { return c->GetGuid() == guid; });
        // A GUID named twice finds the child already moved and fails here.
        if (it == m_children.end()) {
            // The children already moved go back at the tail, so none is lost, though the order
            // may have changed: A B C asked for as B X A ends as A C B.
            m_children.splice(m_children.end(), reordered);
            return false;
        }
        reordered.splice(reordered.end(), m_children, it);
    }
    // With equal counts and each GUID matched once, m_children is empty by now, so the swap leaves
    // nothing behind in the local list.
    m_children.swap(reordered);
    return true;
}

namespace {

// Visits instances depth first through nested groups, but does not follow an instance into its
// master. The callback must not add or remove children, as the loops hold live iterators.
template <class F> void ForEachInstance(const std::list<cmObjectNode*>& children, F fn)
{
    for (cmObjectNode* child : children) {
        if (auto* instance = dynamic_cast<cmInstanceNode*>(child))
            fn(*instance);
        else if (cmGroupNode* group = child->AsGroup())
            ForEachInstance(group->GetChildren(), fn);
    }
}

}  // namespace

// Counts one use per instance, so three instances of one master add three uses.
void cmGroupNode::AddMasterUses(cmModelTree* tree)
{
    ForEachInstance(m_children, [&](cmInstanceNode& i) { i.AddMasterUse(tree); });
}

void cmGroupNode::ReleaseMasterUses(cmModelTree* tree)
{
    ForEachInstance(m_children, [&](cmInstanceNode& i) { i.ReleaseMasterUse(tree); });
}

// Clears the master GUIDs without releasing the uses. Where uses are to be given back,
// ReleaseMasterUses must run first, because afterwards the instances no longer know their master,
// and their destructors release nothing either.
void cmGroupNode::UnlinkInstances()
{
    ForEachInstance(m_children, [](cmInstanceNode& i) { i.Unlink(); });
}

// ---- node overrides ----

cmObjectNode* cmGroupNode::Clone() const
{
    // The unique_ptr frees the half-built group and the copies it already owns if a child's Clone
    // throws. The children are cloned in turn, so the copy shares no child nodes with this group.
    auto group = std::make_unique<cmGroupNode>();
    group->CopyFrom(this);
    for (const cmObjectNode* child : m_children) {
        cmObjectNode* copy = child->Clone();
        if (copy && !group->AddChild(copy, true))
            delete copy;
    }
    return group.release();
}

size_t cmGroupNode::GetMemorySize() const
{
    // Sums the whole subtree, but an instance counts only its own size, so a shared master is not
    // included here.
    size_t size = sizeof(*this);
    for (const cmObjectNode* child : m_children)
        size += child->GetMemorySize();
    return size;
}

bool cmGroupNode::SetColourMode(int mode)
{
    // The base may settle on another mode than the one asked for, so the code below tests
    // m_colourMode and the result tells whether the request held. Only texture mode is passed
    // down: own and incoming colours are applied by GetHeightAt to the combined result, and the
    // children keep their modes.
    cmObjectNode::SetColourMode(mode);
    if (m_colourMode == cmColourTexture)
        for (cmObjectNode* child : m_children)
            child->SetColourMode(cmColourTexture);
    return m_colourMode == mode;
}

bool cmGroupNode::IsModelContent() const
{
    // The emptiness test is needed because all_of answers true for an empty list. The same holds
    // for the two texture queries below.
    return !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(), [](const cmObjectNode* c) { return c->IsModelContent(); });
}

bool cmGroupNode::UsesTextureColour() const
{
    return m_colourMode == cmColourTexture && !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(),
                       [](const cmObjectNode* c) { return c->UsesTextureColour(); });
}

bool cmGroupNode::HasTexture() const
{
    return !m_children.empty() &&
           std::all_of(m_children.begin(), m_children.end(), [](const cmObjectNode* c) { return c->HasTexture(); });
}

bool cmGroupNode::SetTexture(const std::wstring& path, const std::wstring& name)
{
    // Stops at the first child that refuses, and the children before it keep the new texture. An
    // empty group answers true.
    for (cmObjectNode* child : m_children)
        if (!child->SetTexture(path, name))
            return false;
    return true;
}

void cmGroupNode::ClearTexture()
{
    for (cmObjectNode* child : m_children)
        child->ClearTexture();
    // Without a texture the group falls back to the incoming colour, while other modes stay as
    // they were.
    if (m_colourMode == cmColourTexture)
        m_colourMode = cmColourIncoming;
}

void cmGroupNode::GetTexturePath(std::wstring& path) const
{
    // The first child speaks for the whole group. Clearing first makes an empty group answer an
    // empty path.
    path.clear();
    if (!m_children.empty())
        m_children.front()->GetTexturePath(path);
}

void cmGroupNode::GetTextureName(std::wstring& name) const
{
    name.clear();
    if (!m_children.empty())
        m_children.front()->GetTextureName(name);
}

// Builds the union of the children's boxes in the group's own coordinates, then maps it through
// the transform. The call also refreshes each linked child's stored box, which RenderInto uses to
// choose children for a row, so it must run again after a child moves.
void cmGroupNode::ComputeBounds(geBox2& box)
{
    m_bounds.Reset();
    m_localExtents.Reset();
    for (cmObjectNode* child : m_children) {
        if (child->IsUnlinked())
            continue;
        geBox2 childBox;
        child->ComputeBounds(childBox);
        m_localExtents.AddBox(childBox);
    }
    // With no extents there is nothing to map, and m_bounds stays reset, which makes RenderInto
    // give up early.
    if (!m_localExtents.IsEmpty())
        m_bounds = cmMapBox(m_transform, m_localExtents);
    box = m_bounds;
}

void cmGroupNode::BeginRender()
{
    for (cmObjectNode* child : m_children)
        child->BeginRender();
}

void cmGroupNode::EndRender()
{
    for (cmObjectNode* child : m_children)
        child->EndRender();
}

// The mark has to reach the whole subtree, because GetHeightAt tests it again at each level of a
// working render.
void cmGroupNode::SetWorkingRenderMark(bool mark)
{
    cmObjectNode::SetWorkingRenderMark(mark);
    for (cmObjectNode* child : m_children)
        child->SetWorkingRenderMark(mark);
}

float cmGroupNode::GetHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                               bool workingRender, int column, int row)
{
    uint32_t local = cmNoColour;
    // The root builds on the height already in the grid. Other groups start from cmNoHeight, so
    // their children combine among themselves before the result meets the incoming height at the
    // end.
    const bool root = m_tree != nullptr;
    float result = root ? incoming : cmNoHeight;
    int last = b3dColourSetterMap::None;
    auto evaluate = [&](cmObjectNode* child, int position) {
        if (workingRender && !child->GetWorkingRenderMark())
            return;
        const float next = child->GetCombinedHeightAt(point, result, &local, includeHidden, workingRender, column, row);
        // Each child gets the height and colour left by those before it, so list order matters.
        // Only a child that changes the height becomes the last contributor: one that leaves 5 at
        // 5 is not recorded in the component map.
        if (next != result)
            last = position;
        result = next;
    };
    if (t_rowOwner == this) {
        // RenderInto has already dropped the unlinked children, and the stored positions count all
        // children, so both branches give the map the same numbers.
        for (const auto& [position, child] : *t_rowChildren)
            evaluate(child, position);
    } else {
        int position = 0;
        for (cmObjectNode* child : m_children) {
            if (!child->IsUnlinked())
                evaluate(child, position);
            ++position;
        }
    }
    if (root && m_map)
        m_map->Set(column, row, static_cast<uint16_t>(last & b3dColourSetterMap::None));

    // Base and height scale together: with m_xyScale 2, a base of 1 and a combined height of 3
    // give offset 2 and height 6 before fade and tilt. The missing-height marker is left alone,
    // since scaling would turn it into an ordinary number.
    float offset = m_baseHeight * m_xyScale;
    if (result != cmNoHeight) {
        result *= m_xyScale;
        ApplyFadeAndTilt(result, offset, point);
    }
    // The children's colour holds unless the group has its own colour, or takes the incoming one
    // and the caller supplied it.
    uint32_t chosen = local;
    if (m_colourMode == cmColourOwn)
        chosen = m_colour;
    else if (m_colourMode == cmColourIncoming && colour)
        chosen = *colour;
    if (root) {
        // When no child gave a colour, the caller's value stays, so the texture pixel keeps what
        // it had.
        if (colour && chosen != cmNoColour)
            *colour = chosen;
        return result;
    }
    return cmCombineHeights(incoming, result, m_combineMode, m_heightScale, offset, chosen, colour);
}

// ---- the root's render ----

bool cmGroupNode::RenderInto(cmMeshModel* grid, b3dTextureImage* texture, b3dColourSetterMap* map,
                             bool workingRender, utProgressBar* progress)
{
    // A hidden or childless group counts as done and answers true with the grid unchanged. False
    // means there was no grid, or the group's bounds are empty or miss it.
    if (!grid || !grid->HasGrid())
        return false;
    if (!m_visible)
        return true;
    geBox2 gridBox;
    grid->GetBounds(gridBox);
    if (gridBox.IsEmpty())
        return false;
    if (m_children.empty())
        return true;
    if (m_bounds.IsEmpty() || !m_bounds.Intersects(gridBox, true))
        return false;
    if (progress)
        progress->SetPercent(0);
    // GetHeightAt writes to the map only while this is set, so it is cleared at the end, and
    // height queries between renders leave the map alone.
    m_map = map;
    float* values = grid->GetValues();
    // A child leaves every point outside its bounds as it was: each row asks only the children
    // whose bounds it crosses, in order, with their places among all the children.
    // A texture of one pixel per cell is read and written by pixel.
    const bool direct = texture && texture->GetScale() == 1.0f;
    RowChildren rowChildren;
    rowChildren.reserve(m_children.size());
    t_rowChildren = &rowChildren;
    t_rowOwner = this;
    for (int i = 0; i < grid->m_rows; ++i) {
        // The same float expression as y below, so a child is chosen by exactly the row position
        // at which it will be sampled.
        const double rowY = static_cast<float>(static_cast<float>(i) * grid->m_cellHeight + grid->m_originY);
        rowChildren.clear();
        int position = 0;
        for (cmObjectNode* child : m_children) {
            const geBox2& bounds = child->GetBounds();
            if (!child->IsUnlinked() && bounds.minY <= rowY && rowY <= bounds.maxY)
                rowChildren.emplace_back(position, child);
            ++position;
        }
        for (int j = 0; j < grid->m_columns; ++j) {
            const float x = static_cast<float>(j * grid->m_cellWidth + grid->m_originX);
            const float y = static_cast<float>(static_cast<float>(i) * grid->m_cellHeight + grid->m_originY);
            float& cell = values[static_cast<size_t>(i) * grid->m_columns + j];
            uint32_t colour = !texture ? cmNoColour : direct ? texture->GetImagePixel(j, i) : texture->GetPixel(j, i);
            const float value = GetCombinedHeightAt({x, y}, cell, texture ? &colour : nullptr, false, workingRender, j, i);
            // The cell is about to change, so a cached height range must not outlive it.
            grid->InvalidateHeightRange();
            cell = value;
            if (direct)
                texture->SetImagePixel(j, i, colour);
            else if (texture)
                texture->SetPixel(j, i, colour);
        }
        if (progress) {
            // What the bar lets in meanwhile sees the whole group.
            t_rowOwner = nullptr;
            // Counts finished rows: after row index 49 of 200 the bar shows 50 * 100 / 200 = 25.
            progress->SetPercent(static_cast<int>((i + 1) * 100.0 / grid->m_rows));
            t_rowOwner = this;
        }
    }
    // The pointers refer to a local vector, so they must be cleared before this method returns.
    t_rowOwner = nullptr;
    t_rowChildren = nullptr;
    m_map = nullptr;
    return true;
}

// ---- archive ----

void cmGroupNode::Serialize(CArchive& ar)
{
    // A group read as some child's parent reference holds nothing: the tree drops it afterwards.
    const int referenceDepth = GetReadingParentReference();
    // A group that is stored, or read outside a parent reference, owns its children. The depth is
    // set to 0 while the contents are read, so nodes inside do not take themselves for parent
    // references, and the Restore object puts it back even when reading throws.
    const bool holds = ar.IsStoring() || referenceDepth == 0;
    SetReadingParentReference(0);
    struct Restore {
        int depth;
        ~Restore() { cmObjectNode::SetReadingParentReference(depth); }
    } restore{referenceDepth};

    cmObjectNode::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(3) << static_cast<int32_t>(m_children.size());
        for (const cmObjectNode* child : m_children) {
            ar << static_cast<const CObject*>(child);
            cmStepLoadSaveProgress();
        }
        ar << uint8_t(0);
        return;
    }
    // Set before any child is read, so that if a later step throws, the destructor already knows
    // not to delete the listed nodes.
    if (!holds) {
        m_referenceOnly = true;
        NoteReferenceGroup(this);
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version > 3)
        throw PersistError(L"cmGroupNode::Serialize - wrong version");
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative child count");
    // Checked before the loop, so a damaged count fails at once instead of driving a long run of
    // reads.
    ar.CheckCount(static_cast<uint64_t>(count), 2);  // every reference takes at least its 2-byte tag
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        auto* child = static_cast<cmObjectNode*>(ar.ReadObject(RUNTIME_CLASS(cmObjectNode), &created));
        cmStepLoadSaveProgress();
        if (!child)
            continue;
        if (!holds) {
            // The parent link is left alone here, because the node belongs to another holder.
            m_children.push_back(child);
            continue;
        }
        // A node has one holder: a second claim (two owners, or a cycle through groups) is refused,
        // and so is a group that was read as a parent reference.
        if (child->m_heldWhileLoading || child == this || IsReferenceGroup(child))
            throw CArchiveException(CArchiveException::badIndex, "component node held twice");
        child->m_heldWhileLoading = true;
        child->SetParent(nullptr);
        child->SetParent(this);
        m_children.push_back(child);
    }
    // Version 1 has no trailing byte. In version 2 a non-zero byte switches the group to texture
    // colours, and in version 3 it is read only to keep the archive in step.
    if (version >= 2) {
        uint8_t textureColours = 0;
        ar >> textureColours;
        if (version < 3 && textureColours)
            m_colourMode = cmColourTexture;
    }
}

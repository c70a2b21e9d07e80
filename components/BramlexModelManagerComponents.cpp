// The model manager's component operations: making components from height fields and component
// files, grouping, ungrouping, deleting and baking them. Each keeps the components' pictures on the
// drawing in step through the host, records its undo states through it, and ends with one rebuild
// of the composite.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/BramlexModelManager.h"
#include "components/cmClipartData.h"
#include "components/cmClipartFile.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmMeshModel.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelManagerNotice.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"

namespace {
// The cells of the rectangle as a plain height field (whatever kind the source is), placed where
// they lay.
std::unique_ptr<cmMeshModel> PlainCopy(const cmMeshModel& mesh, int c0, int r0, int c1, int r1)
{
    // The corners are inclusive: c0 = 2 and c1 = 5 make four columns. An empty rectangle, or one
    // that reaches beyond the mesh, is refused, which the row copy below depends on.
    const int columns = c1 - c0 + 1, rows = r1 - r0 + 1;
    if (columns <= 0 || rows <= 0 || c0 < 0 || r0 < 0 || c1 >= mesh.m_columns || r1 >= mesh.m_rows)
        return nullptr;
    auto copy = std::make_unique<cmMeshModel>(columns, rows, static_cast<float>(columns * mesh.m_cellWidth),
                                              static_cast<float>(rows * mesh.m_cellHeight));
    if (!copy->HasGrid())
        return nullptr;
    const float* from = mesh.GetValues();
    float* to = copy->GetValues();
    // Copied row by row, because a source row is the full mesh wide while a row of the copy is
    // only as wide as the rectangle.
    for (int r = 0; r < rows; ++r)
        std::memcpy(to + static_cast<size_t>(r) * columns,
                    from + static_cast<size_t>(r0 + r) * mesh.m_columns + c0, sizeof(float) * columns);
    // The origin moves by the cells cut off before the rectangle: with cells 0.5 wide and c0 = 4
    // it shifts by 2 in X.
    copy->SetOrigin(mesh.m_originX + c0 * mesh.m_cellWidth, mesh.m_originY + r0 * mesh.m_cellHeight,
                    mesh.m_originZ);
    copy->InvalidateHeightRange();
    return copy;
}

// Treats a null pointer and the nil id alike, so callers can leave out a position either way.
bool IsNil(const GUID* guid) { return !guid || utIsNilUuid(*guid); }
}  // namespace

// ---- creating ----

cmInstanceNode* BramlexModelManager::CreateComponentFromModel(cmMeshModel* mesh, int combineMode, bool atTail,
                                                              const std::wstring& name, bool refillOnUndo,
                                                              const GUID* beside, bool withPreview, bool withUndo)
{
    // The heights are trimmed to their occupied rectangle, copied into a new master, and shown
    // through an instance of that master in the tree. The mesh itself isn't kept, so callers can
    // refill or free it as soon as this returns.
    if (!m_roles.selection || !mesh || !mesh->HasGrid())
        return nullptr;
    mesh->CheckValid();
    if (mesh->IsEmpty())
        return nullptr;
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0, columns = 0, rows = 0;
    mesh->GetDataExtent(cmMeshModel::NoHeight, c0, r0, c1, r1, columns, rows, 0);
    // The occupied rectangle must be at least two cells each way. A single row of heights gives
    // null, which callers have to treat as nothing made.
    if (columns < 2 || rows < 2)
        return nullptr;
    std::unique_ptr<cmMeshModel> cells = PlainCopy(*mesh, c0, r0, c1, r1);
    if (!cells)
        return nullptr;
    cells->CheckValid();
    // The master is given cmCombineAdd; the caller's combineMode goes on the instance.
    auto* master = new cmModelNode(std::move(cells), cmCombineAdd, name);
    master->UpdateBounds();
    // Until AddMasterModel succeeds the master belongs to this function, which therefore deletes
    // it on failure.
    if (master->IsInvalid() || !AddMasterModel(master)) {
        delete master;
        return nullptr;
    }
    auto* instance = new cmInstanceNode(master->GetGuid(), master, this);
    instance->SetCombineMode(combineMode);
    const GUID id = instance->GetGuid();
    // A false result from InsertNodeAfter isn't final: if the tree holds the instance all the
    // same, it counts as placed. Deleting it then would leave the tree with a dangling pointer.
    const bool placed = IsNil(beside) ? AddNode(instance, atTail)
                                      : InsertNodeAfter(instance, *beside) || FindNode(id) == instance;
    if (!placed) {
        // Never in the tree: its use of the master goes by hand.
        ReleaseMasterUse(master->GetGuid(), false);
        delete instance;
        PurgeUnusedMasters();
        return nullptr;
    }
    instance->UpdateBounds();
    if (!m_root.IsVisible())
        m_root.SetVisible(true);
    UpdateBounds();
    UpdateCompositeModel(false, true);
    if (withPreview) {
        CreateComponentPreview(instance, GUID{});
        Redraw2dView();
    }
    // Recorded once the instance is in the tree and, if wanted, has its picture.
    // CommitActiveComponent turns this off and records the creation itself after it has changed
    // the GUID.
    if (withUndo)
        m_roles.selection->PushComponentCreate(KindCreateComponent, instance, refillOnUndo);
    m_roles.selection->SetModified();
    return instance;
}

cmInstanceNode* BramlexModelManager::AddComponentFromModel(cmMeshModel* mesh, const std::wstring& name)
{
    return CreateComponentFromModel(mesh, cmCombineAdd, true, name, false, nullptr, true, true);
}

// Moves the clipart's masters into this manager first and then takes its top node, which belongs
// to this function until the tree has it. If secondName isn't empty it wins over name. No undo
// state is recorded here.
cmObjectNode* BramlexModelManager::InsertClipart(cmClipartData* data, const std::wstring& name, int combineMode,
                                                 bool atTail, const std::wstring& secondName, const GUID* beside,
                                                 bool withPreview)
{
    if (!data || !m_roles.selection)
        return nullptr;
    // Masters may have come over before the failure; with no node to use them they are purged.
    if (!data->MoveMastersInto(*this)) {
        PurgeUnusedMasters();
        return nullptr;
    }
    cmObjectNode* node = data->TakeTopNode();
    if (!node) {
        PurgeUnusedMasters();
        return nullptr;
    }
    if (!name.empty())
        node->SetName(name);
    node->SetCombineMode(combineMode);
    if (!secondName.empty())
        node->SetName(secondName);
    const GUID id = node->GetGuid();
    const bool placed = IsNil(beside) ? AddNode(node, atTail) : InsertNodeAfter(node, *beside) || FindNode(id) == node;
    if (!placed) {
        // The masters' uses were counted for this node: give them back.
        if (cmGroupNode* group = node->AsGroup())
            group->ReleaseMasterUses(this);
        else if (auto* instance = dynamic_cast<cmInstanceNode*>(node))
            instance->ReleaseMasterUse(this);
        delete node;
        PurgeUnusedMasters();
        return nullptr;
    }
    node->UpdateBounds();
    // Distorted instances, also those inside a group, get their meshes before the composite is
    // built from them.
    RebuildDistortions(node);
    if (!m_root.IsVisible())
        m_root.SetVisible(true);
    UpdateBounds();
    UpdateCompositeModel(false, true);
    if (withPreview) {
        // A node that can't be drawn isn't kept: it leaves the tree and the composite is rebuilt
        // without it.
        if (!CreateComponentPreview(node, GUID{})) {
            delete RemoveNode(id);
            UpdateCompositeModel(false, true);
            return nullptr;
        }
        Redraw2dView();
    }
    m_roles.selection->SetModified();
    return node;
}

// ---- grouping ----

bool BramlexModelManager::SortByTreeOrder(std::vector<GUID>& guids) const
{
    // Walking the root's children gives tree order and drops duplicates and ids that aren't direct
    // children. For the list B, A, B and a tree of A, B, C the result is A, B; two distinct ids
    // were asked for and two were found, so it returns true.
    std::vector<GUID> sorted;
    for (const cmObjectNode* child : m_root.GetChildren())
        if (std::find(guids.begin(), guids.end(), child->GetGuid()) != guids.end())
            sorted.push_back(child->GetGuid());
    // Duplicates in the list count once.
    size_t distinct = 0;
    // The search covers just the entries before i, so an id is counted at its first occurrence.
    for (size_t i = 0; i < guids.size(); ++i)
        if (std::find(guids.begin(), guids.begin() + static_cast<long>(i), guids[i]) == guids.begin() + static_cast<long>(i))
            ++distinct;
    const bool all = sorted.size() == distinct;
    guids = std::move(sorted);
    return all;
}

// Moves the listed children of the root, in tree order, into a new group; other ids are dropped.
// position names the node the group follows, keepPosition puts it where its first member was, and
// with neither it goes to the tail. The composite, the pictures and the undo state are left to the
// caller.
cmGroupNode* BramlexModelManager::CreateGroup(const std::vector<GUID>& guids, const GUID* position, bool keepPosition,
                                              unsigned suffixId)
{
    if (!m_roles.job)
        return nullptr;
    std::vector<GUID> ordered = guids;
    SortByTreeOrder(ordered);
    if (ordered.empty())
        return nullptr;
    cmObjectNode* first = m_root.FindNode(ordered.front(), false);
    std::wstring name = utGetString(IdsGroupName);
    if (!first->GetName().empty()) {
        name = first->GetName();
        const std::wstring suffix = utGetString(suffixId);
        // A name that already contains the suffix stays as it is, so grouping again doesn't pile
        // suffixes up.
        if (name.find(suffix) == std::wstring::npos)
            name += suffix;
    }
    auto* group = new cmGroupNode(name);
    const int mode = first->GetCombineMode();
    // The group takes over its first member's mode, except that subtract becomes add. The members'
    // own modes aren't touched.
    group->SetCombineMode(mode == cmCombineSubtract ? cmCombineAdd : mode);
    // Settled before the members leave the tree, because a removed node has no predecessor to ask
    // for. As first is the earliest member in tree order, the node before it isn't a member and
    // stays valid as a place.
    GUID place{};
    if (!IsNil(position))
        place = *position;
    else if (keepPosition)
        GetPrecedingNodeId(first->GetGuid(), place);
    for (const GUID& guid : ordered) {
        cmObjectNode* node = RemoveNode(guid);
        if (!node)
            continue;
        node->SetParent(nullptr);
        group->AddChild(node, true);
    }
    if (position || keepPosition) {
        // A nil place means that nothing precedes the group, so it goes to the head. If inserting
        // fails, the tail takes it, so that the members already moved into it aren't lost.
        if (utIsNilUuid(place))
            AddNode(group, false);
        else if (!InsertNodeAfter(group, place) && FindNode(group->GetGuid()) != group)
            AddNode(group, true);
    } else {
        AddNode(group, true);
    }
    group->UpdateBounds();
    UpdateBounds();
    return group;
}

// At least two objects must be selected, and a component among them must still have its node in
// the tree.
bool BramlexModelManager::CanGroupSelection()
{
    if (!m_roles.selection)
        return false;
    const auto selected = m_roles.selection->GetSelectedObjects();
    if (selected.size() < 2)
        return false;
    for (const auto& entry : selected)
        if (entry.component && (utIsNilUuid(entry.node) || !FindNode(entry.node)))
            return false;
    return true;
}

// Checks the whole selection before it changes anything, so a refused selection leaves the tree
// and the drawing as they were. The group then takes the place of its first member.
cmGroupNode* BramlexModelManager::GroupSelectedComponents(unsigned suffixId)
{
    if (!m_roles.selection)
        return nullptr;
    const auto selected = m_roles.selection->GetSelectedObjects();
    if (selected.size() < 2)
        return nullptr;
    std::vector<GUID> previews, nodes;
    for (const auto& entry : selected) {
        if (!entry.component || utIsNilUuid(entry.node) || !FindNode(entry.node))
            return nullptr;
        previews.push_back(entry.object);
        nodes.push_back(entry.node);
    }
    // The order of the children is noted before CreateGroup changes it, for the undo state.
    std::vector<GUID> order;
    GetChildIds(order, GUID{});
    m_roles.selection->ClearSelection();
    cmGroupNode* group = CreateGroup(nodes, nullptr, true, suffixId);
    if (!group)
        return nullptr;
    UpdateCompositeModel(true, true);
    // The picture must exist before the undo state is pushed, because the state names the group by
    // its preview id.
    CreateComponentPreview(group, GUID{});
    m_roles.selection->PushComponentGroup(KindGroupComponents, group->GetPreviewObjectId(), group->GetGuid(), previews, order);
    Redraw2dView();
    m_roles.selection->SelectObject(group->GetPreviewObjectId());
    m_roles.selection->SetModified();
    return group;
}

// ---- ungrouping ----

bool BramlexModelManager::CanUngroupSelection()
{
    if (!m_roles.selection)
        return false;
    const auto selected = m_roles.selection->GetSelectedObjects();
    if (selected.empty())
        return false;
    // Plain drawing objects are passed over; a selected component must be a group that is still in
    // the tree.
    for (const auto& entry : selected) {
        if (utIsNilUuid(entry.object))
            return false;
        if (!entry.component)
            continue;
        cmObjectNode* node = utIsNilUuid(entry.node) ? nullptr : FindNode(entry.node);
        if (!node || !node->AsGroup())
            return false;
    }
    return true;
}

// Takes a group at the root out of the tree and moves its children there, each with the group's
// transform and height scale applied. The emptied group lives on until the undo state has been
// pushed, because the push is handed the object. The composite isn't rebuilt here:
// UngroupSelectedComponents does that once for all groups.
bool BramlexModelManager::UngroupComponent(const GUID& previewObject)
{
    GUID nodeId{};
    if (!m_roles.selection || !m_roles.selection->GetComponentOfObject(previewObject, nodeId) || utIsNilUuid(nodeId))
        return false;
    cmObjectNode* found = FindNode(nodeId);
    cmGroupNode* group = found ? found->AsGroup() : nullptr;
    if (!group || group->GetParent() != &m_root)
        return false;
    m_roles.selection->ClearSelection();
    GUID position{};
    // Asked while the group is still in the tree, as the children are inserted by this position
    // after it has gone.
    GetPrecedingNodeId(group->GetGuid(), position);
    RemoveNode(group->GetGuid());
    group->SetParent(nullptr);
    const geMatrix3 transform = group->GetTransform();
    const float scale = group->GetHeightScale();
    std::vector<GUID> previews, members;
    // The loop below empties the group, so the member ids for the undo state are listed first.
    for (const cmObjectNode* child : group->GetChildren())
        members.push_back(child->GetGuid());
    bool ok = true;
    // RemoveChild changes the list of children, so the loop takes the front one each time instead
    // of iterating over the list.
    while (!group->GetChildren().empty()) {
        cmObjectNode* child = group->GetChildren().front();
        group->RemoveChild(child->GetGuid(), false);
        child->SetParent(nullptr);
        InsertNodeAfter(child, position);
        child->Transform(transform, true);
        // The group's scale goes into the child's own: 0.5 in a group scaled by 2 becomes 1. A
        // product of zero isn't written, and the child then keeps its scale.
        const float product = child->GetHeightScale() * scale;
        if (product != 0.0f)
            child->SetHeightScale(product);
        child->UpdateBounds();
        // A hidden child gets no picture, and after one failed picture no more are tried.
        if (!ok || !child->IsVisible())
            continue;
        if (CreateComponentPreview(child, GUID{}))
            previews.push_back(child->GetPreviewObjectId());
        else
            ok = false;  // the remaining children still leave the group: none is lost
    }
    // The children are in the tree by now. What is left is the group's picture and the empty group
    // object, and both go.
    if (!ok) {
        m_roles.selection->DeleteComponentObject(previewObject);
        delete group;
        Redraw2dView();
        return false;
    }
    m_roles.selection->PushComponentUngroup(KindUngroupComponents, previewObject, previews, group, members, position);
    // The state took the group's picture off the drawing; should it not have, it goes here.
    m_roles.selection->DeleteComponentObject(previewObject);
    delete group;
    Redraw2dView();
    m_roles.selection->SetModified();
    return true;
}

// A first pass refuses the selection if one entry isn't a group, before anything is changed.
// Bounds and composite are brought up to date once at the end, also when a group failed and the
// loop stopped early.
bool BramlexModelManager::UngroupSelectedComponents()
{
    if (!m_roles.selection)
        return false;
    const auto selected = m_roles.selection->GetSelectedObjects();
    if (selected.empty())
        return false;
    std::vector<GUID> groups;
    for (const auto& entry : selected) {
        cmObjectNode* node = entry.component && !utIsNilUuid(entry.node) ? FindNode(entry.node) : nullptr;
        if (!node || !node->AsGroup())
            return false;
        groups.push_back(entry.object);
    }
    m_roles.selection->ClearSelection();
    for (const GUID& preview : groups)
        if (!UngroupComponent(preview))
            break;
    UpdateBounds();
    UpdateCompositeModel(true, true);
    return true;
}

// Dissolves a group in the tree alone, without pictures, an undo state or a composite rebuild. The
// children are appended at the tail in the order they had in the group, each with the group's
// transform applied.
bool BramlexModelManager::UngroupGroup(const GUID& guid)
{
    cmObjectNode* found = FindNode(guid);
    cmGroupNode* group = found ? found->AsGroup() : nullptr;
    if (!group || !RemoveNode(guid))
        return false;
    group->SetParent(nullptr);
    const geMatrix3 transform = group->GetTransform();
    while (!group->GetChildren().empty()) {
        cmObjectNode* child = group->GetChildren().front();
        group->RemoveChild(child->GetGuid(), false);
        child->SetParent(nullptr);
        AddNode(child, true);
        child->Transform(transform, true);
        child->UpdateBounds();
    }
    delete group;
    UpdateBounds();
    return true;
}

// ---- deleting ----

bool BramlexModelManager::DeleteComponents(const std::vector<GUID>& guids, bool withUndo)
{
    if (!m_roles.selection)
        return false;
    std::vector<GUID> ordered = guids;
    // Sorting also drops duplicates and ids that aren't direct children of the root, so a member
    // of a group isn't deleted through here.
    SortByTreeOrder(ordered);
    std::vector<GUID> found;
    for (const GUID& guid : ordered)
        if (FindNode(guid))
            found.push_back(guid);
    if (found.empty())
        return false;
    if (withUndo) {
        m_roles.selection->BeginUndoBatch(KindDeleteComponents);
        // Pushed while the nodes are still in the tree, where the host can find them by id.
        m_roles.selection->PushComponentDelete(KindDeleteComponents, found);
        m_roles.selection->EndUndoBatch(KindDeleteComponents);
    }
    // Without undo (or with a host that records nothing) they go for good, pictures with them.
    for (const GUID& guid : found) {
        // Looked up again, because recording the state may already have taken the node out of the
        // tree. Such a node is skipped and not deleted a second time.
        cmObjectNode* node = FindNode(guid);
        if (!node)
            continue;
        if (node->HasPreviewObject())
            m_roles.selection->DeleteComponentObject(node->GetPreviewObjectId());
        // RemoveNode detaches the node and hands it back, so it has to be deleted here.
        delete RemoveNode(guid);
    }
    UpdateCompositeModel(true, true);
    m_roles.selection->SetModified();
    return true;
}

bool BramlexModelManager::DeleteComponent(const GUID& guid, bool withUndo)
{
    return DeleteComponents(std::vector<GUID>{guid}, withUndo);
}

// ---- baking ----

cmInstanceNode* BramlexModelManager::BakeComponents(const std::vector<GUID>& guids, bool showErrors, bool withUndo,
                                                    bool deleteSources)
{
    // Marks the nodes, renders them into one height field, and makes a component from that, placed
    // after the last node of the list. The marks are state kept on the nodes, so each way out
    // after they are set must clear them. Name and combine mode come from the first id as given;
    // the list isn't sorted.
    if (guids.empty() || !m_roles.selection)
        return nullptr;
    std::vector<cmObjectNode*> nodes;
    geBox2 area;
    for (const GUID& guid : guids) {
        cmObjectNode* node = FindNode(guid);
        // All nodes are checked before the first mark is set, so this early return has no marks to
        // clear.
        if (!node || !node->IsVisible()) {
            if (showErrors)
                utMessageBoxId(IdsHiddenComponent, kNoticeStyle);
            return nullptr;
        }
        geBox2 box;
        geMatrix3 matrix;
        if (node->GetRealWorldBounds(box, matrix))
            area.AddBox(box);
        nodes.push_back(node);
    }
    for (cmObjectNode* node : nodes)
        node->SetWorkingRenderMark(true);

    rlfDrawableRelief* working = GetWorkingRelief();
    std::unique_ptr<cmMeshModel> temporary;
    cmMeshModel* target = nullptr;
    geBox2 workingBox;
    if (working)
        working->GetBounds(workingBox);
    // The working relief is used if it contains the whole area. Otherwise a temporary grid with
    // the relief's mean cell size covers the area: nodes reaching from 0 to 120 over a relief from
    // 0 to 100 get the temporary one. Without a relief, or with an empty area, there is no target.
    if (working && !area.IsEmpty() && workingBox.ContainsBox(area)) {
        target = working;
    } else if (working && !area.IsEmpty()) {
        temporary = std::make_unique<cmMeshModel>(area, working->GetMeanCellSize());
        if (temporary->HasGrid())
            target = temporary.get();
    }
    if (!target) {
        for (cmObjectNode* node : nodes)
            node->SetWorkingRenderMark(false);
        if (showErrors)
            utMessageBoxId(IdsOutOfMemory, kNoticeStyle);
        return nullptr;
    }
    // CreateComponentFromModel trims by NoHeight, so cells that no component covers must hold that
    // value and not heights from an earlier use.
    target->Fill(cmMeshModel::NoHeight);
    {
        std::unique_ptr<utProgressBar> progress = ProgressBar();
        RenderInto(target, nullptr, nullptr, true, nullptr);
    }
    for (cmObjectNode* node : nodes)
        node->SetWorkingRenderMark(false);

    const cmObjectNode* first = nodes.front();
    const std::wstring name =
        (first->GetName().empty() ? std::wstring(DefaultComponentName) : first->GetName()) + utGetString(IdsMergedSuffix);
    const int mode = first->GetCombineMode();
    const GUID last = nodes.back()->GetGuid();
    std::vector<GUID> sources;
    for (const cmObjectNode* node : nodes)
        sources.push_back(node->GetGuid());

    if (withUndo)
        m_roles.selection->BeginUndoBatch(KindMergeComponents);
    // Made before the sources are deleted, because the last one must still be in the tree as the
    // place to insert after, and because a failed creation then leaves the sources alone.
    cmInstanceNode* made = CreateComponentFromModel(target, mode, true, name, false, &last, true, withUndo);
    // The target may be the shared working relief, so the rendered heights are wiped from it.
    target->Fill(cmMeshModel::NoHeight);
    temporary.reset();
    if (made && deleteSources)
        DeleteComponents(sources, withUndo);
    if (withUndo)
        m_roles.selection->EndUndoBatch(KindMergeComponents);
    return made;
}

cmInstanceNode* BramlexModelManager::BakeComponent(const GUID& guid, bool showErrors, bool withUndo, bool deleteSources)
{
    return BakeComponents(std::vector<GUID>{guid}, showErrors, withUndo, deleteSources);
}

// ---- the rest ----

bool BramlexModelManager::RebuildDistortions(cmObjectNode* node)
{
    // A distorted node returns the result of its own rebuild. A group is walked depth first and
    // stops at the first child that fails. Other nodes, and null, have nothing to rebuild and
    // count as success.
    if (auto* distorted = dynamic_cast<cmDistortedInstanceNode*>(node))
        return distorted->RebuildMesh();
    if (cmGroupNode* group = node ? node->AsGroup() : nullptr)
        for (cmObjectNode* child : group->GetChildren())
            if (!RebuildDistortions(child))
                return false;
    return true;
}

// Nodes go before masters, because instances refer to their masters. The purge takes the masters
// that are no longer used, and the loop then deletes whatever is still listed.
void BramlexModelManager::ClearAll()
{
    RemoveAllNodes();
    PurgeUnusedMasters();
    while (!m_masters.empty()) {
        delete m_masters.back();
        m_masters.pop_back();
    }
}

// Inserts the file's content at the tail in its own size and scales it afterwards, with a second
// composite rebuild if the factor isn't 1. The factor is returned in scale, which stays 1 when
// nothing was inserted.
cmObjectNode* BramlexModelManager::InsertClipartFile(const std::wstring& path, const std::wstring& name, bool jobMetric,
                                                    double& scale)
{
    scale = 1.0;
    cmClipartFile file;
    if (!file.Open(path))
        return nullptr;
    std::unique_ptr<cmClipartData> data = file.BuildClipartData();
    if (!data || data->GetNodes().empty())
        return nullptr;
    // Read before InsertClipart takes the top node out of the data. Passing the node's own mode
    // back in keeps it as the file had it.
    const int mode = data->GetNodes().front()->GetCombineMode();
    cmObjectNode* node = InsertClipart(data.get(), name, mode, true, L"", nullptr, true);
    if (!node)
        return nullptr;
    scale = data->GetScaleInto(jobMetric);
    data.reset();
    if (scale != 1.0) {
        node->Transform(geMatrix3::Scaling({scale, scale}), true);
        node->UpdateBounds();
        UpdateBounds();
        UpdateCompositeModel(true, true);
    }
    return node;
}

// Marks the components, renders the composite with the marks set and clones the working relief.
// The marks are then cleared and the composite is rebuilt, so that the temporary picture doesn't
// stay behind. Unknown ids are skipped, and without a relief the result is null.
std::unique_ptr<cmMeshModel> BramlexModelManager::RenderComponentsAlone(const std::vector<GUID>& ids)
{
    std::unique_ptr<cmMeshModel> model;
    cmModelUpdateHold hold(this);
    for (const GUID& id : ids)
        if (cmObjectNode* node = FindNode(id))
            node->SetWorkingRenderMark(true);
    RebuildCompositeModel();
    RenderCompositeModel();
    if (rlfDrawableRelief* relief = GetWorkingRelief())
        model = relief->Clone(true);
    for (const GUID& id : ids)
        if (cmObjectNode* node = FindNode(id))
            node->SetWorkingRenderMark(false);
    RebuildCompositeModel();
    return model;
}

// Copies the block's cells that lie over the material into a mesh of the material's size. If the
// material box is empty or no cells lie over it, the whole block is cloned instead. m_simulation
// is used unchecked and must be set, which MakeSimulationComponentModel sees to.
std::unique_ptr<cmMeshModel> BramlexModelManager::MaterialCellsOfSimulation() const
{
    // The simulated block reaches a few cells past the material on every side, so that a tool
    // cutting at the material's edge cuts into it; a component of the material takes only the
    // cells over the material, and has the material's size.
    geBox3 material;
    int columns = 0, rows = 0;
    if (m_roles.job)
        m_roles.job->GetSimulationGrid(material, columns, rows, nullptr);
    const cmMeshModel& block = *m_simulation;
    if (material.IsEmpty() || !(block.m_cellWidth > 0) || !(block.m_cellHeight > 0))
        return block.Clone(true);
    // Gives the cell boundary nearest to a position, held within 0 and count. With the origin at
    // -3, cells of 0.5 and 212 columns, a material from 0 to 100 gives first = 6 and end = 206,
    // which is 200 columns, as end is exclusive.
    const auto cell = [](double at, double origin, double size, int count) {
        return std::clamp(static_cast<int>(std::lround((at - origin) / size)), 0, count);
    };
    const int first = cell(material.minX, block.m_originX, block.m_cellWidth, block.m_columns);
    const int end = cell(material.maxX, block.m_originX, block.m_cellWidth, block.m_columns);
    const int bottom = cell(material.minY, block.m_originY, block.m_cellHeight, block.m_rows);
    const int top = cell(material.maxY, block.m_originY, block.m_cellHeight, block.m_rows);
    if (end <= first || top <= bottom)
        return block.Clone(true);
    // The size passed is the material's own and not a multiple of the block's cell size, because
    // both edges were rounded to cells. The origin below is the material's corner for the same
    // reason.
    std::unique_ptr<cmMeshModel> cells =
        block.CreateNew(end - first, top - bottom, static_cast<float>(material.GetWidth()),
                        static_cast<float>(material.GetHeight()));
    if (!cells || !cells->GetValues() || !block.GetValues())
        return nullptr;
    for (int row = bottom; row < top; ++row)
        std::copy_n(block.GetValues() + static_cast<size_t>(row) * block.m_columns + first, end - first,
                    cells->GetValues() + static_cast<size_t>(row - bottom) * cells->m_columns);
    cells->m_originX = static_cast<float>(material.minX);
    cells->m_originY = static_cast<float>(material.minY);
    cells->m_originZ = block.m_originZ;
    cells->InvalidateHeightRange();
    return cells;
}

// Heights are first shifted to count from the material's underside: with its top at 0 and a
// thickness of 18, a cell cut to -5 becomes 13. Either flag empties the cells that have no
// composite below them; lessComposite also subtracts the composite's height from the others, so 13
// over a composite of 4 leaves 9.
std::unique_ptr<cmMeshModel> BramlexModelManager::MakeSimulationComponentModel(bool lessComposite,
                                                                              bool overCompositeOnly) const
{
    if (!m_simulation)
        return nullptr;
    std::unique_ptr<cmMeshModel> copy = MaterialCellsOfSimulation();
    if (!copy)
        return nullptr;
    // The component is the material as cut, standing on its underside: its heights measure up
    // from the material's bottom whichever Z zero the job has, so it holds the material's volume.
    copy->OffsetHeights(-static_cast<float>(m_simulation->GetMaterialTop() - m_simulation->GetMaterialThickness()));
    cmMeshModel* composite = GetCompositeModel();
    if (composite && (lessComposite || overCompositeOnly)) {
        float* values = copy->GetValues();
        for (int row = 0; row < copy->m_rows; ++row)
            for (int column = 0; column < copy->m_columns; ++column) {
                float& h = values[static_cast<size_t>(row) * copy->m_columns + column];
                if (h == cmMeshModel::NoHeight)
                    continue;
                // The composite is sampled by position and not by index, because its grid need not
                // match that of the copy.
                const float below = composite->GetHeightAt(copy->m_originX + column * copy->m_cellWidth,
                                                           copy->m_originY + row * copy->m_cellHeight);
                if (below == cmMeshModel::NoHeight)
                    h = cmMeshModel::NoHeight;
                else if (lessComposite)
                    h -= below;
            }
    }
    // The heights are lowered by m_compositeZOrigin as the last step: with an origin of 2, a
    // height of 13 is returned as 11.
    copy->OffsetHeights(-static_cast<float>(m_compositeZOrigin));
    return copy;
}

#include "drawing/veEntityGroupDrawing.h"

#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectIndex.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdProgress.h"
#include "geometry/vdRegionRunner.h"

namespace {
vcCadObject* FindNamed(const veEntityGroup& group, int i, vcCadLayerManager* layers)
{
    return group.IsNumericMode() ? layers->FindObjectByLegacyId(static_cast<int32_t>(group.GetId(i)))
                                 : layers->FindObjectByGuid(group.GetGuid(i));
}
}  // namespace

std::unique_ptr<veEntityGroup> veGroupFromSelection(const vcSelectionList* selection, bool skipBitmaps)
{
    std::vector<UUID> guids;
    if (selection)
        for (const vcCadObject* object : *selection)
            if (!(skipBitmaps && object->IsBitmapObject()))
                guids.push_back(object->GetGuid());
    return std::make_unique<veEntityGroup>(std::move(guids));
}

std::vector<vcCadObject*> veGroupObjects(const veEntityGroup& group, vcCadLayerManager* layers)
{
    std::vector<vcCadObject*> named;
    if (!layers || group.GetCount() == 0)
        return named;
    vcCadObjectIndex index;
    const bool useIndex = group.UsesObjectIndex(layers->GetObjectCount());
    if (useIndex)
        index.Build(layers);
    std::unordered_set<const vcCadObject*> seen;
    named.reserve(static_cast<std::size_t>(group.GetCount()));
    for (int i = 0; i < group.GetCount(); ++i)
        if (vcCadObject* object = useIndex ? index.Find(group.GetGuid(i)) : FindNamed(group, i, layers))
            if (seen.insert(object).second)
                named.push_back(object);
    return named;
}

std::unique_ptr<veEntityGroup> veGroupOfObjects(const std::vector<vcCadObject*>& objects)
{
    std::vector<UUID> guids;
    guids.reserve(objects.size());
    for (const vcCadObject* object : objects)
        guids.push_back(object->GetGuid());
    return std::make_unique<veEntityGroup>(std::move(guids));
}

bool veObjectsHaveTabs(const std::vector<vcCadObject*>& objects)
{
    for (vcCadObject* object : objects) {
        if (auto* contour = dynamic_cast<vcCadContour*>(object); contour && contour->GetTabCount() > 0)
            return true;
        if (auto* group = dynamic_cast<vcCadObjectGroup*>(object); group && group->CountTabs() > 0)
            return true;
    }
    return false;
}

int veSelectGroup(const veEntityGroup& group, vcCadLayerManager* layers, vcSelectionList* selection, bool select)
{
    if (!layers || !selection || group.GetCount() == 0)
        return 0;
    vcCadObjectIndex index;
    const bool useIndex = group.UsesObjectIndex(layers->GetObjectCount());
    if (useIndex)
        index.Build(layers);

    std::vector<vcCadObject*> named;
    named.reserve(static_cast<std::size_t>(group.GetCount()));
    for (int i = 0; i < group.GetCount(); ++i)
        if (vcCadObject* object = useIndex ? index.Find(group.GetGuid(i)) : FindNamed(group, i, layers))
            named.push_back(object);
    return veSelectObjects(named, selection, select);
}

int veSelectObjects(const std::vector<vcCadObject*>& objects, vcSelectionList* selection, bool select)
{
    if (!selection)
        return 0;
    // One change told at the end, not one per object: a monitor that measures the selection on
    // every change would otherwise go over it once for each object of a large group.
    int changed = 0;
    for (vcCadObject* object : objects) {
        if (object->IsSelected() == select)
            continue;
        const bool done = select ? selection->Add(object, true, true) : selection->Remove(object, true);
        if (done)
            ++changed;
    }
    if (changed > 0)
        selection->NotifyChanged();
    return changed;
}

bool veAddGroupContours(const veEntityGroup& group, vcCadLayerManager* layers, vdContourGroup* contours,
                        double tolerance, bool* allMarked)
{
    if (!layers || !contours || !allMarked)
        return false;
    // A large group or drawing is resolved through an index, not a search of every layer for
    // each member (the road's 400 holes among 1,300 objects were a fifth of the drilling).
    vcCadObjectIndex index;
    const bool useIndex = group.UsesObjectIndex(layers->GetObjectCount());
    if (useIndex)
        index.Build(layers);
    // A big selection takes seconds: the running operation's bar moves on, and its Cancel ends
    // the gathering (the caller asks vdProgress::CancelRequested before it says anything).
    std::vector<vcCadObject*> objects;
    for (int i = 0; i < group.GetCount() && vdProgress::Step(); ++i)
        if (vcCadObject* object = useIndex ? index.Find(group.GetGuid(i)) : FindNamed(group, i, layers))
            objects.push_back(object);
    // The plain contours' copies are made side by side; every other object adds its own contours,
    // in its place.
    auto plain = [](vcCadObject* object) { return typeid(*object) == typeid(vcCadContour); };
    constexpr size_t kCopyBlock = 1024;
    std::vector<vdContour*> copies(objects.size(), nullptr);
    vdRunEach(
        objects.size(), kCopyBlock,
        [&](size_t k) {
            if (plain(objects[k]))
                if (const vdContour* contour = objects[k]->GetContour())
                    copies[k] = contour->Clone();
        },
        nullptr, false);
    for (size_t k = 0; k < objects.size(); ++k) {
        if (plain(objects[k]))
            objects[k]->AppendContourCopy(*contours, copies[k], allMarked);
        else
            objects[k]->AppendContours(*contours, tolerance, allMarked);
    }
    return true;
}

// The document's operations on the selection: deleting with undo, grouping and ungrouping, and
// selecting everything.
#include <algorithm>
#include <utility>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdComponentSelection.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/umVectorGroupState.h"
#include "drawing/umVectorUnGroupState.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcObjectWalk.h"
#include "drawing/vcCadView.h"
#include "components/vcModelManagerLink.h"
#include "drawing/vcComponentObjects.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSelectTool.h"
#include "util/utMessageBox.h"
#include "util/utLongWork.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "util/utWorkingFlag.h"

namespace {
// Goes by the class name. AddContourGroup holds a vcCadToolpathOutline through a vcCadObjectGroup
// pointer, so an outline also passes the casts to vcCadObjectGroup in SelectAll and Ungroup.
bool IsToolpathOutline(const CObject* object)
{
    return vcIsOfClassNamed(object, "vcCadToolpathOutline");
}
}  // namespace

// Deletes the selected objects for good and returns the box they covered, or an empty box when
// nothing is selected or there is no view. It does not redraw, so that is left to the caller,
// unlike DeleteSelectionWithUndo.
geBox2 BramlexCadDoc::DeleteSelection()
{
    if (m_selection.IsEmpty() || !GetView())
        return {};
    // Component pictures take their components with them: both come back in one step.
    const bool components = !bcdComponentSelection::GetIds(m_selection).empty();
    // With components there are two undo states, one for the nodes and one for their pictures, so
    // a batch pair brackets them. Without components the single delete state needs no batch.
    if (components) {
        AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDelete, true));
        TakeOutSelectedComponents(KindDelete);
    }
    // Both the undo state and the bounds are taken from the selection while it is still full; the
    // loop below empties it and destroys the objects.
    AddUndoState(std::make_unique<umVectorDeleteState>(KindDelete, &m_selection));
    const geBox2 bounds = m_selection.GetBounds();
    while (!m_selection.IsEmpty()) {
        // The object leaves the selection and then its layer before it is deleted, so neither list
        // is left with a pointer to freed memory.
        vcCadObject* object = m_selection.RemoveHead();
        m_layers.RemoveObject(object);
        delete object;
    }
    if (components) {
        AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDelete, false));
        if (vcModelManagerLink* manager = GetModelManagerLink())
            manager->UpdateCompositeModel(true, true);
    }
    return bounds;
}

// Deletes the selection as one batch, then redraws. A caller may pass its own undo state in made,
// which takes the place of the usual vector delete state; with null the usual one is built from
// the selection. If the selection is empty or there is no view, made is discarded unused.
void BramlexCadDoc::DeleteSelectionWithUndo(std::unique_ptr<umUndoRedoState> made)
{
    if (m_selection.IsEmpty() || !GetView())
        return;
    utWorkingFlag working;
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDeleteBatch, true));
    if (m_selection.IsEmpty()) {
        AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDeleteBatch, false));
        return;
    }
    // True only when a component delete state was really added, which later decides whether the
    // composite model is rebuilt.
    const bool components = TakeOutSelectedComponents(KindDeleteBatch);
    AddUndoState(made ? std::move(made) : std::make_unique<umVectorDeleteState>(KindDeleteBatch, &m_selection));
    geBox2 box;
    while (!m_selection.IsEmpty()) {
        vcCadObject* object = m_selection.RemoveHead();
        // The bounds are read per object here because the object is gone two steps later; empty
        // boxes are left out of the union.
        const geBox2 bounds = object->GetBounds();
        if (!bounds.IsEmpty())
            box.AddBox(bounds);
        m_layers.RemoveObject(object);
        delete object;
    }
    AddUndoState(std::make_unique<umBatchUndoRedoState>(KindDeleteBatch, false));
    // The composite is updated once, after all the pictures are gone and the batch is closed,
    // rather than once per component.
    if (components)
        if (vcModelManagerLink* manager = GetModelManagerLink())
            manager->UpdateCompositeModel(true, true);
    if (!box.IsEmpty()) {
        RedrawView(true);
        GetShell().UpdateSelectionStatus();
    }
}

void BramlexCadDoc::OnEditDelete()
{
    if (IsAppWorking())
        return;
    DeleteSelectionWithUndo();
}

// Turns the selection into one group on the active layer and selects it. Components get the first
// say through handled; otherwise bitmaps and toolpath previews are dropped from the selection with
// a notice, and at least two objects must remain. Returns false with the drawing's layers as they
// were if a member cannot be moved.
bool BramlexCadDoc::Group(vcCadView* view)
{
    if (!view)
        return false;
    // The components' branch: handled tells whether the selection was theirs.
    bool handled = false;
    const bool grouped = m_manager && bcdComponentSelection(m_selection, *m_manager).Group(handled);
    if (handled)
        return grouped;
    // Component previews are never grouped here.
    bool components = false;
    for (const vcCadObject* object : m_selection)
        components = components || IsComponentObject(object);
    if (components)
        utMessageBoxId(IdsComponentsNotGrouped, StyleNotice);
    int bitmaps = 0;
    // Walks a copy, since Remove changes the selection during the loop.
    for (vcCadObject* object : m_selection.ToVector())
        if (object->IsBitmapObject() && m_selection.Remove(object, false))
            ++bitmaps;
    if (bitmaps > 0)
        utMessageBoxId(IdsBitmapsNotGrouped, StyleNotice);
    if (m_selection.RemoveObjectsOfClass(RUNTIME_CLASS(vcCadToolpathPreview)) > 0)
        utMessageBoxId(IdsPreviewsNotGrouped, StyleNotice);
    // Counted again after the removals: two selected objects of which one is a bitmap satisfy
    // CanGroup, but only one is left here and no group is made.
    if (m_selection.GetCount() <= 1)
        return false;
    // Checked before the undo state is added, so giving up here leaves nothing on the undo stack.
    vcCadLayer* active = m_layers.GetActiveLayer();
    if (!active)
        return false;

    auto group = std::make_unique<vcCadObjectGroup>();
    // Built before any member moves, while the selection and the members' layers are still as undo
    // must restore them.
    AddUndoState(std::make_unique<umVectorGroupState>(KindGroup, group->GetGuid(), &m_selection));
    // Kept only to recognise the state on a failure, so that the rollback takes off this state and
    // not another one on top.
    const umUndoRedoState* groupState = m_undo.PeekUndo();

    // Each member leaves its layer for the group. Should one not come off its layer (or not go into
    // the group), those already moved go back where they were, and the group's undo state goes too:
    // it would name a group that never came to be.
    struct Moved {
        vcCadObject* object;
        vcCadLayer* layer;
        // The id of the object just before this one in its layer at the moment it was taken out;
        // meaningful only when hasAfter is set, as the first object of a layer has none before it.
        UUID after;
        bool hasAfter;
    };
    std::vector<Moved> moved;
    for (vcCadObject* object : m_selection) {
        vcCadLayer* layer = m_layers.FindLayerByGuid(object->GetLayerId());
        auto position = layer ? layer->GetObjects().Find(object) : vcCadObjectList::Position{};
        bool ok = layer && position != layer->GetObjects().end();
        Moved record{object, layer, {}, false};
        if (ok) {
            // The neighbour has to be read before RemoveObject, which takes the object's position
            // out of the list.
            if (position != layer->GetObjects().begin()) {
                record.after = (*std::prev(position))->GetGuid();
                record.hasAfter = true;
            }
            ok = layer->RemoveObject(object) != nullptr;
        }
        if (ok && !group->AddObject(object)) {
            layer->InsertObjectAfter(object, record.after, false);
            ok = false;
        }
        if (!ok) {
            // Undone in reverse, because each record describes the layer as it stood after the
            // earlier removals. With A, B, C in a layer, A is taken as the head and then B is the
            // head too; if C fails, B goes back to the head and then A, giving A, B, C again.
            // Forward order would give B, A, C.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
                group->RemoveMember(it->object);
                if (it->hasAfter)
                    it->layer->InsertObjectAfter(it->object, it->after, false);
                else
                    it->layer->GetObjects().AddHead(it->object);
            }
            if (m_undo.PeekUndo() == groupState)
                m_undo.TakeLastUndo();
            m_selection.Clear();
            RedrawView(true);
            return false;
        }
        moved.push_back(record);
    }
    // The members now belong to the group, so the selection must let go of them before the group
    // itself is added to it.
    m_selection.Clear();
    if (!active->IsVisible()) {
        active->SetVisible(true);
        active->NotifyChanged();
    }
    vcCadObjectGroup* made = group.release();
    active->AddObject(made, false);
    m_selection.Add(made, true, false);
    RedrawView(true);
    return true;
}

// Breaks up the selected groups and leaves their members selected, along with any selected objects
// that were not groups. As in Group, the components' branch decides first. allLevels is passed on
// to the group and also picks the undo kind of the batch.
bool BramlexCadDoc::Ungroup(vcCadView* view, bool allLevels, bool useOwnLayers)
{
    if (!view || m_selection.IsEmpty())
        return false;
    vcCadLayer* active = m_layers.GetActiveLayer();
    if (!active)
        return false;
    bool handled = false;
    const bool ungrouped = m_manager && bcdComponentSelection(m_selection, *m_manager).Ungroup(handled);
    if (handled)
        return ungrouped;
    bool hasGroup = false;
    for (const vcCadObject* object : m_selection)
        hasGroup = hasGroup || dynamic_cast<const vcCadObjectGroup*>(object) != nullptr;
    // Tested before the batch is opened, so a selection without groups adds no empty undo step.
    if (!hasGroup)
        return false;
    const int kind = allLevels ? KindUngroupAll : KindUngroup;
    AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, true));
    // Collects the members set free by all the groups; they join the selection only after the
    // loop.
    vcCadObjectList placed(false);
    for (vcCadObject* object : m_selection.ToVector()) {
        auto* group = dynamic_cast<vcCadObjectGroup*>(object);
        if (!group)
            continue;
        m_selection.Remove(group, false);
        // The undo state takes the group while it still has its members, before Ungroup hands them
        // out.
        AddUndoState(std::make_unique<umVectorUnGroupState>(KindUngroup, group, allLevels));
        // With useOwnLayers the active layer is the target; otherwise it is the layer the group
        // lies on, with the active layer as the fallback if that one is not found.
        vcCadLayer* target = useOwnLayers ? active : m_layers.FindLayerByGuid(group->GetLayerId());
        if (!target)
            target = active;
        if (group->Ungroup(target, allLevels, useOwnLayers, &placed)) {
            m_layers.RemoveObject(group);
            delete group;
        }
    }
    AddUndoState(std::make_unique<umBatchUndoRedoState>(kind, false));
    m_selection.AddList(&placed, true);
    RedrawView(true);
    return true;
}

// Replaces the selection with the objects of the current sheet on visible, unlocked layers.
// Bitmaps and toolpath previews are left out whatever the flags say.
void BramlexCadDoc::SelectAll(bool text, bool groups, bool outlines)
{
    m_selection.Clear();
    const int sheet = m_layers.GetCurrentSheet();
    for (vcCadLayer* layer : m_layers.GetLayers()) {
        if (!layer->IsVisible() || layer->IsLocked())
            continue;
        const vcCadObjectList& objects = layer->GetObjects();
        vcForEachObjectAhead(objects.begin(), objects.end(), [&](vcCadObject* object) {
            if (object->GetSheetIndex() != sheet || object->IsBitmapObject() ||
                object->IsKindOf(RUNTIME_CLASS(vcCadToolpathPreview)))
                return;
            // Each flag only lets its own kind through, and an object must pass all three tests.
            // An outline counts as a group as well, so it needs both groups and outlines set.
            if ((!text && vcIsOfClassNamed(object, "txtBlock")) ||
                (!groups && dynamic_cast<vcCadObjectGroup*>(object)) || (!outlines && IsToolpathOutline(object)))
                return;
            m_selection.Add(object, true, true);
            utLongWorkTick();
        });
    }
    m_selection.NotifyChanged();
    RedrawView(true);
}

// Runs work under a progress bar, on the calling thread, with long-work ticks driving the repaint
// and the percentage. Cancelling takes effect by an exception thrown from a tick, and only inside
// a CancellablePart that has not been committed by CommitToStep.
void BramlexCadDoc::RunUnderStepBar(unsigned textId, const wchar_t* fallback, uint64_t expectedTicks,
                                    const std::function<void()>& work, bool cancellable)
{
    BramlexDocShell& shell = GetShell();
    std::wstring text;
    if (!utLoadString(textId, text) || text.empty())
        text = fallback;
    const utWorkingFlag working;
    std::unique_ptr<utProgressBar> bar =
        cancellable ? shell.CreateCancellableProgressBar(text) : shell.CreateProgressBar(text);
    if (bar)
        bar->ShowPercent(0);
    // Declared after bar, so if work throws, m_stepBar is cleared before the bar it points to is
    // destroyed.
    struct StepScope {
        utProgressBar*& bar;
        bool& committed;
        ~StepScope()
        {
            bar = nullptr;
            committed = false;
        }
    } step{m_stepBar, m_stepCommitted};
    // Stays null for a bar that cannot be cancelled, which makes CommitToStep return true at once.
    m_stepBar = cancellable ? bar.get() : nullptr;
    m_stepCommitted = false;
    // The bar is on the screen before any object is touched.
    shell.RepaintNow();
    shell.SetWaitCursor(true);
    {
        // The scope closes with this block, before bar is reset, as its percent callback uses bar
        // by reference.
        const utLongWorkScope keepPainting([&shell] { shell.RepaintNow(); }, expectedTicks, [&bar, this](int percent) {
            if (!bar)
                return;
            bar->ShowPercent(percent);
            // Out of the block being read or written, which its reader frees as a bad block's.
            if (m_stepCancelPoint && !m_stepCommitted && bar->IsCancelled())
                throw PersistError(L"cancelled from the bar");
        });
        work();
    }
    bar.reset();
    shell.SetWaitCursor(false);
}

// Marks the time during which a tick may throw for a cancel. The previous value is put back even
// when part throws, so in nested calls the inner one does not end the outer one's cancellable
// stretch.
bool BramlexCadDoc::CancellablePart(const std::function<bool()>& part)
{
    const bool outer = std::exchange(m_stepCancelPoint, true);
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{m_stepCancelPoint, outer};
    return part();
}

// Called at the point of no return: true means go on, false means DropCancel returned true.
// Without a cancellable bar, or when already committed, it is simply true.
bool BramlexCadDoc::CommitToStep()
{
    if (!m_stepBar || m_stepCommitted)
        return true;
    // Set before DropCancel, so that any tick from here on can no longer throw.
    m_stepCommitted = true;
    return !m_stepBar->DropCancel();
}

void BramlexCadDoc::OnSelectAll()
{
    if (IsAppWorking())
        return;
    // A negative count is raised to 0 first, since the cast would turn -1 into a huge number and
    // choose the bar.
    const size_t objects = static_cast<size_t>(std::max(0, m_layers.GetObjectCount()));
    if (objects < LargeStepObjects) {
        SelectAll(true, true, true);
        GetShell().UpdateSelectionStatus();
        return;
    }
    // The object count serves as the expected ticks: SelectAll ticks once for each object it
    // selects, and skipped objects give no tick there.
    RunUnderStepBar(IdsSelectingAll, L"Selecting the drawing", objects, [this] {
        SelectAll(true, true, true);
        GetShell().UpdateSelectionStatus();
    });
}

bool BramlexCadDoc::CanGroup() const
{
    return IsToolActive(L"vcSelectTool") && m_selection.GetCount() >= 2;
}

bool BramlexCadDoc::CanUngroup() const
{
    // Asked on every idle pass: the selection counts its groups and components as it changes.
    return IsToolActive(L"vcSelectTool") && m_selection.HasGroupsOrComponents();
}

void BramlexCadDoc::OnGroup()
{
    // Group itself does not ask which tool is active, so the condition is tested here again.
    if (CanGroup())
        Group(GetView());
}

void BramlexCadDoc::OnUngroup()
{
    // Shift breaks up all levels. Ctrl turns useOwnLayers off, so the target becomes the group's
    // layer instead of the active one.
    if (CanUngroup())
        Ungroup(GetView(), vcIsKeyDown(VK_SHIFT), !vcIsKeyDown(VK_CONTROL));
}

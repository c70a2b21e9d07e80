/*
 * Owns an ordered list of toolpaths, an index to the current one and a table of the simulation
 * slots they hold. New toolpaths enter through InsertToolpath or take the place of one with the
 * same UUID. A removal unlinks the toolpath, frees its slot and tells the monitors before the
 * object is deleted, so they still receive a live pointer. List changes in an attached manager end
 * in NotifyMonitors, which also compares the slot table with the list. The document and the shell
 * are reached through an optional pointer and optional hooks, so the list also works without them.
 */
#include "toolpath/mcToolpathManager.h"

#include <algorithm>
#include <cwctype>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathMonitor.h"
#include "geometry/b3dDrawableList.h"
#include "util/utStringConv.h"

mcToolpathManager theToolpathManager;

namespace {
// Not owned here. It is null until a document is set, and callers must test for that.
mcToolpathDocument* s_document = nullptr;

}  // namespace

mcToolpathDocument* mcGetActiveToolpathDocument()
{
    return s_document;
}

void mcSetActiveToolpathDocument(mcToolpathDocument* document)
{
    s_document = document;
}

mcToolpathShellHooks& mcGetToolpathShellHooks()
{
    // Never destroyed: the global manager may call hooks while the program ends.
    static auto* hooks = new mcToolpathShellHooks;
    return *hooks;
}

void mcStepLoadSaveProgress()
{
    // Hooks are optional, and calling an empty std::function would throw, hence the test before
    // the call.
    if (mcGetToolpathShellHooks().stepLoadSaveProgress)
        mcGetToolpathShellHooks().stepLoadSaveProgress();
}

mcToolpathManager::mcToolpathManager() = default;

// Inserting into a detached manager stops once the list, slot and current index are set: no
// drawing list, no monitors and no modified mark. TakeContents can later hand its toolpaths to
// another manager.
mcToolpathManager::mcToolpathManager(Detached) : m_detached(true) {}

mcToolpathManager::~mcToolpathManager()
{
    // Monitors go before the toolpaths, so the removals in DeleteAll call none of them. The copy
    // keeps the loop valid if Detach takes the monitor out of m_monitors.
    m_panels.reset();
    const std::vector<mcToolpathMonitor*> monitors(m_monitors.begin(), m_monitors.end());
    for (mcToolpathMonitor* m : monitors)
        m->Detach();
    m_monitors.clear();
    DeleteAll();
}

void mcToolpathManager::ForEachMonitor(const std::function<void(mcToolpathMonitor*)>& f)
{
    // A monitor may detach while it is told; walk a copy and skip the ones that left.
    const std::vector<mcToolpathMonitor*> copy(m_monitors.begin(), m_monitors.end());
    // Membership is tested again just before each call, so a monitor that an earlier one removed
    // is not called. One added during the walk is first told at the next notification.
    for (mcToolpathMonitor* m : copy)
        if (std::find(m_monitors.begin(), m_monitors.end(), m) != m_monitors.end())
            f(m);
}

void mcToolpathManager::AddMonitor(mcToolpathMonitor* monitor)
{
    // Duplicates are not filtered: a monitor added twice is told twice, and RemoveMonitor takes
    // out one entry per call.
    if (monitor)
        m_monitors.push_back(monitor);
}

void mcToolpathManager::RemoveMonitor(mcToolpathMonitor* monitor)
{
    auto it = std::find(m_monitors.begin(), m_monitors.end(), monitor);
    if (it != m_monitors.end())
        m_monitors.erase(it);
}

std::list<mcToolpath*>::iterator mcToolpathManager::Find(const mcToolpath* toolpath)
{
    return std::find(m_toolpaths.begin(), m_toolpaths.end(), toolpath);
}

mcToolpath* mcToolpathManager::GetToolpath(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return *std::next(m_toolpaths.begin(), index);
}

mcToolpath* mcToolpathManager::FindToolpath(const UUID& uuid) const
{
    for (mcToolpath* tp : m_toolpaths)
        if (tp->GetUUID() == uuid)
            return tp;
    return nullptr;
}

int mcToolpathManager::GetToolpathIndex(const UUID& uuid) const
{
    // An unknown UUID gives a null toolpath, which IndexOfToolpath turns into -1.
    return IndexOfToolpath(FindToolpath(uuid));
}

int mcToolpathManager::IndexOfToolpath(const mcToolpath* toolpath) const
{
    if (!toolpath)
        return -1;
    int i = 0;
    for (const mcToolpath* tp : m_toolpaths) {
        if (tp == toolpath)
            return i;
        ++i;
    }
    return -1;
}

int mcToolpathManager::CountToolpathsUsing(const UUID& source) const
{
    return static_cast<int>(std::count_if(m_toolpaths.begin(), m_toolpaths.end(),
                                          [&](const mcToolpath* tp) { return tp->HasSourceUUID() && tp->GetSourceUUID() == source; }));
}

mcToolpath* mcToolpathManager::GetToolpathUsing(const UUID& source, int n) const
{
    // n is zero-based and counts down on matches only, since the && chain stops before n-- for
    // other toolpaths. With n = 1 the first match lowers it to 0 and the second match is returned.
    for (mcToolpath* tp : m_toolpaths)
        if (tp->HasSourceUUID() && tp->GetSourceUUID() == source && n-- == 0)
            return tp;
    return nullptr;
}

int mcToolpathManager::CountVisibleToolpaths() const
{
    return static_cast<int>(std::count_if(m_toolpaths.begin(), m_toolpaths.end(), [](const mcToolpath* tp) { return tp->IsShown(); }));
}

bool mcToolpathManager::IsToolpathNameUsed(const std::wstring& name) const
{
    return std::any_of(m_toolpaths.begin(), m_toolpaths.end(), [&](const mcToolpath* tp) { return utSameName(tp->GetName(), name); });
}

mcToolpath* mcToolpathManager::FindGroupPosition(const UUID& source) const
{
    // Searches from the front, so a toolpath inserted after the result lands next to the first of
    // its group. Without a match the last toolpath is the answer, which makes the insertion an
    // append.
    for (mcToolpath* tp : m_toolpaths)
        if (tp->GetSourceUUID() == source)
            return tp;
    return m_toolpaths.empty() ? nullptr : m_toolpaths.back();
}

mcToolpath* mcToolpathManager::FindInsertPosition(const UUID& source) const
{
    // Searches from the back, unlike FindGroupPosition, so an insertion after the result follows
    // the last of the group.
    for (auto it = m_toolpaths.rbegin(); it != m_toolpaths.rend(); ++it)
        if ((*it)->GetSourceUUID() == source)
            return *it;
    return m_toolpaths.empty() ? nullptr : m_toolpaths.back();
}

void mcToolpathManager::SetJobMaterial(const mcMaterialBlock* block)
{
    // Only the pointer is kept, so the block must outlive its use here or be replaced by another
    // call. Later insertions read it too.
    m_jobMaterial = block;
    for (mcToolpath* tp : m_toolpaths)
        tp->SetMaterial(block);
    if (m_panels)
        m_panels->SetMaterial(block);
}

mcDicedPanelManager* mcToolpathManager::GetPanelManager(bool create)
{
    // Creation needs a job block for the panel size. Without one the result is null even when
    // create is true, so callers must test it.
    if (!m_panels && create && m_jobMaterial)
        m_panels = std::make_unique<mcDicedPanelManager>(m_jobMaterial, m_jobMaterial->GetWidth(),
                                                         m_jobMaterial->GetHeight(), 0, mcDicedBorders());
    return m_panels.get();
}

void mcToolpathManager::DeletePanelManager()
{
    // While the application is working the panels stay, and the call does nothing.
    if (!IsAppWorking())
        m_panels.reset();
}

void mcToolpathManager::SetDocumentModified()
{
    if (mcToolpathDocument* doc = mcGetActiveToolpathDocument())
        doc->SetModified();
}

void mcToolpathManager::RepaintMainFrame()
{
    if (mcGetToolpathShellHooks().repaintMainFrame)
        mcGetToolpathShellHooks().repaintMainFrame();
}

// Simulation slots.

int mcToolpathManager::AllocateSimulationSlot()
{
    // The lowest free slot is taken. Slot 0 is never handed out, because 0 is the answer when the
    // table is full and the mark of a toolpath without a slot.
    for (int i = 1; i < SlotCount; ++i)
        if (m_slots[i] == 0) {
            m_slots[i] = 1;
            return i;
        }
    return 0;
}

void mcToolpathManager::FreeSlot(mcToolpath* toolpath)
{
    const int slot = toolpath->GetSimulationIndex();
    if (slot != 0)
        m_slots[slot] = 0;
    toolpath->SetSimulationIndex(0);
}

bool mcToolpathManager::CheckSimulationSlots()
{
    // The table is rebuilt from what the toolpaths say they hold. Two toolpaths in one slot, or
    // any difference from m_slots, make the state unsound and lead to a reassignment; the answer
    // tells the state found, not the repaired one.
    uint8_t fresh[SlotCount] = {};
    bool sound = true;
    for (const mcToolpath* tp : m_toolpaths) {
        const int slot = tp->GetSimulationIndex();
        if (fresh[slot])
            sound = false;
        fresh[slot] = 1;
    }
    if (sound && !std::equal(fresh, fresh + SlotCount, m_slots))
        sound = false;
    if (sound && GetCount() < 255 && std::count(m_slots + 1, m_slots + SlotCount, uint8_t{1}) != GetCount())
        sound = false;
    if (!sound)
        ReassignSimulationSlots();
    return sound;
}

void mcToolpathManager::ReassignSimulationSlots()
{
    // The first toolpath in list order to claim a slot keeps it, and later claimants wait for a
    // second pass. Allocating during the first pass could hand out a slot that a toolpath further
    // on already holds. With slots 3, 3, 1 the first and third stay, and then the second gets 2.
    std::fill(m_slots, m_slots + SlotCount, uint8_t{0});
    std::vector<mcToolpath*> others;
    for (mcToolpath* tp : m_toolpaths) {
        const int slot = tp->GetSimulationIndex();
        if (m_slots[slot] == 0)
            m_slots[slot] = 1;
        else
            others.push_back(tp);
    }
    for (mcToolpath* tp : others)
        tp->SetSimulationIndex(AllocateSimulationSlot());
}

// Notifications.

void mcToolpathManager::NotifyToolpathRemoved(mcToolpath* toolpath)
{
    // The slot is free in the table before the monitors run, but the toolpath keeps its number
    // until they return, so they can still read which slot it had.
    const int slot = toolpath->GetSimulationIndex();
    if (slot != 0)
        m_slots[slot] = 0;
    ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathRemoved(toolpath); });
    toolpath->SetSimulationIndex(0);
}

void mcToolpathManager::NotifyToolpathChanged(mcToolpath* toolpath)
{
    ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathChanged(toolpath); });
}

void mcToolpathManager::NotifyCurrentChanged(mcToolpath* toolpath)
{
    ForEachMonitor([&](mcToolpathMonitor* m) { m->OnCurrentToolpathChanged(toolpath); });
}

void mcToolpathManager::NotifyMonitors()
{
    // Monitors run before the slot check, so a reassignment made by the check comes after they
    // were told.
    ForEachMonitor([](mcToolpathMonitor* m) { m->OnToolpathsChanged(); });
    CheckSimulationSlots();
}

// Changes of the list.

bool mcToolpathManager::InsertToolpath(mcToolpath* toolpath, mcToolpath* after)
{
    // On false nothing has been changed and the toolpath is not taken over, so it still belongs to
    // the caller.
    if (!toolpath || FindToolpath(toolpath->GetUUID()))
        return false;
    if (m_jobMaterial)
        toolpath->SetMaterial(m_jobMaterial);
    toolpath->SetSimulationIndex(AllocateSimulationSlot());
    // A null after means the front of the list. An after that is not in the list leaves pos at the
    // end, so the toolpath is appended.
    auto pos = m_toolpaths.begin();
    if (after) {
        pos = Find(after);
        if (pos != m_toolpaths.end())
            ++pos;
    }
    m_toolpaths.insert(pos, toolpath);
    // The inserted toolpath becomes the current one, in a detached manager as well.
    m_current = IndexOfToolpath(toolpath);
    if (m_detached)
        return true;
    theDrawableList.Add(toolpath, true);
    ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathAdded(toolpath); });
    NotifyMonitors();
    SetDocumentModified();
    return true;
}

bool mcToolpathManager::AddToolpath(mcToolpath* toolpath)
{
    return InsertToolpath(toolpath, m_toolpaths.empty() ? nullptr : m_toolpaths.back());
}

bool mcToolpathManager::AddOrReplaceToolpath(mcToolpath* toolpath, bool replaceGroup)
{
    if (!toolpath)
        return false;
    // The source is copied now because it is needed after the list has changed. A toolpath without
    // a source UUID is never treated as part of a group.
    const bool group = replaceGroup && toolpath->HasSourceUUID();
    const UUID source = toolpath->GetSourceUUID();
    mcToolpath* old = FindToolpath(toolpath->GetUUID());
    if (!old) {
        // The new toolpath goes right behind the first of its group, so once the siblings are
        // removed it stands where the group began.
        if (!InsertToolpath(toolpath, group ? FindGroupPosition(source) : nullptr))
            return false;
        if (group)
            RemoveGroupSiblings(source, toolpath, true);
        return true;
    }
    // Handing in the very object that is already listed must stop here, since the steps below
    // would delete it and then list it again.
    if (old == toolpath)
        return false;
    // The old slot is freed before the new one is allocated, so a replacement succeeds in getting
    // a slot even when the table was full.
    FreeSlot(old);
    if (m_jobMaterial)
        toolpath->SetMaterial(m_jobMaterial);
    toolpath->SetSimulationIndex(AllocateSimulationSlot());
    // The colour settings are read before old is deleted, so a recalculated toolpath keeps the
    // look of the one it replaces.
    toolpath->SetUseOwnColour(old->UsesOwnColour());
    toolpath->SetColour(old->GetColour());
    // The list node is reused, which keeps the position in the order. Monitors hear of a change
    // rather than a removal and an addition.
    auto pos = Find(old);
    delete old;
    *pos = toolpath;
    m_current = IndexOfToolpath(toolpath);
    ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathChanged(toolpath); });
    if (group)
        RemoveGroupSiblings(source, toolpath, false);
    theDrawableList.Add(toolpath, true);
    NotifyMonitors();
    SetDocumentModified();
    return true;
}

void mcToolpathManager::RemoveGroupSiblings(const UUID& source, mcToolpath* kept, bool takeColour)
{
    int index = 0;
    for (auto it = m_toolpaths.begin(); it != m_toolpaths.end();) {
        mcToolpath* tp = *it;
        if (tp == kept || !tp->HasSourceUUID() || !(tp->GetSourceUUID() == source)) {
            ++it;
            ++index;
            continue;
        }
        // Each removed sibling overwrites the colour, so with several siblings the last one in
        // list order decides.
        if (takeColour && kept) {
            kept->SetColour(tp->GetColour());
            kept->SetUseOwnColour(tp->UsesOwnColour());
        }
        it = m_toolpaths.erase(it);
        NotifyToolpathRemoved(tp);
        delete tp;
        // A removal in front of the current toolpath shifts it down by one. With the current one
        // at 3 and siblings at 0 and 1, both are removed while index is 0, and m_current goes from
        // 3 to 2 to 1. index does not advance on a removal, because the next toolpath moves into
        // its place.
        if (index < m_current)
            --m_current;
    }
    m_current = std::min(m_current, GetCount() - 1);
    SetDocumentModified();
    NotifyMonitors();
}

void mcToolpathManager::Delete(mcToolpath* tp, bool repaintWhenNone)
{
    if (!tp)
        return;
    m_toolpaths.erase(Find(tp));
    NotifyToolpathRemoved(tp);
    delete tp;
    // The index is limited to the new last position. Deleting from three toolpaths with 2 current
    // gives 1, and an emptied list gives -1, for which GetToolpath returns null and the monitors
    // are told that nothing is current.
    m_current = std::min(m_current, GetCount() - 1);
    NotifyCurrentChanged(GetToolpath(m_current));
    if (m_current < 0 && repaintWhenNone)
        RepaintMainFrame();
    SetDocumentModified();
    NotifyMonitors();
}

void mcToolpathManager::DeleteToolpathAt(int index)
{
    Delete(GetToolpath(index), true);
}

void mcToolpathManager::DeleteToolpath(const UUID& uuid)
{
    Delete(FindToolpath(uuid), false);
}

void mcToolpathManager::DeleteAll()
{
    // TakeAll has already unlinked the toolpaths and told the monitors, so only the objects remain
    // to be destroyed.
    for (mcToolpath* tp : TakeAll())
        delete tp;
}

// Ownership passes to the caller. The result is in reverse list order, because toolpaths are taken
// from the back.
std::vector<mcToolpath*> mcToolpathManager::TakeAll()
{
    std::vector<mcToolpath*> taken;
    taken.reserve(m_toolpaths.size());
    // The index is reset before the loop, so monitors told of the removals do not read an old
    // position.
    m_current = 0;
    while (!m_toolpaths.empty()) {
        mcToolpath* tp = m_toolpaths.back();
        m_toolpaths.pop_back();
        const int slot = tp->GetSimulationIndex();
        if (slot != 0)
            m_slots[slot] = 0;
        // By now the toolpath is out of the list and its slot is free, but the object is alive and
        // still carries its slot number.
        ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathRemoved(tp); });
        tp->SetSimulationIndex(0);
        taken.push_back(tp);
    }
    NotifyMonitors();
    if (!m_detached && mcGetToolpathShellHooks().removeToolpathForm)
        mcGetToolpathShellHooks().removeToolpathForm();
    return taken;
}

void mcToolpathManager::TakeContents(mcToolpathManager& other)
{
    // Taking from itself would delete the toolpaths it is meant to keep.
    if (&other == this)
        return;
    // This must come first: it empties the list and frees the slots, and it resets m_current,
    // which is then set from the other manager.
    DeleteAll();
    m_toolpaths.swap(other.m_toolpaths);
    m_current = other.m_current;
    other.m_current = 0;
    // The toolpaths bring their slot numbers with them, so the table that marks those slots has to
    // move along. Clearing the other table leaves that manager empty and ready for use.
    std::copy(std::begin(other.m_slots), std::end(other.m_slots), std::begin(m_slots));
    std::fill(std::begin(other.m_slots), std::end(other.m_slots), uint8_t(0));
    m_panels = std::move(other.m_panels);
    // The toolpaths and panels arrive with the other manager's block and are put on this one's.
    // When this manager has no job block, they keep what they have.
    if (m_jobMaterial)
        SetJobMaterial(m_jobMaterial);
    // This loop runs after the material is set, so the drawing list and the monitors receive
    // toolpaths that already stand on the right block.
    for (mcToolpath* tp : m_toolpaths) {
        if (!m_detached)
            theDrawableList.Add(tp, true);
        ForEachMonitor([&](mcToolpathMonitor* m) { m->OnToolpathAdded(tp); });
    }
    NotifyMonitors();
}

bool mcToolpathManager::MoveCurrentUp()
{
    if (GetCount() < 2 || m_current <= 0 || m_current >= GetCount())
        return false;
    // The swap exchanges the pointers in two neighbouring nodes, and m_current follows the moved
    // toolpath. With 2 current, the toolpaths at 1 and 2 change places and 1 becomes current.
    // Slots belong to the toolpaths and are not affected.
    auto it = std::next(m_toolpaths.begin(), m_current);
    std::iter_swap(it, std::prev(it));
    --m_current;
    SetDocumentModified();
    NotifyMonitors();
    return true;
}

bool mcToolpathManager::MoveCurrentDown()
{
    // The last toolpath cannot move down, so the upper limit is one lower than in MoveCurrentUp.
    if (GetCount() < 2 || m_current < 0 || m_current >= GetCount() - 1)
        return false;
    auto it = std::next(m_toolpaths.begin(), m_current);
    std::iter_swap(it, std::next(it));
    ++m_current;
    SetDocumentModified();
    NotifyMonitors();
    return true;
}

// Changes of one toolpath or of the display.

void mcToolpathManager::SetCurrentToolpath(int index, bool selectVectors)
{
    mcToolpath* tp = GetToolpath(index);
    if (!tp)
        return;
    // The index is set before the monitors are told, so a monitor that asks for the current
    // toolpath gets the new one.
    m_current = index;
    NotifyCurrentChanged(tp);
    if (selectVectors && tp->GetVectorGroup()) {
        mcToolpathDocument* doc = mcGetActiveToolpathDocument();
        if (!doc)
            return;
        doc->SelectEntityGroup(tp->GetVectorGroup());
        doc->ActivateSelectTool(0);
        doc->CloseDrawingForm();
    }
    RepaintMainFrame();
}

void mcToolpathManager::SetToolpathVisible(int index, bool visible, bool redraw)
{
    mcToolpath* tp = GetToolpath(index);
    // An unchanged state returns early, which avoids a needless redraw and notification.
    if (!tp || tp->IsVisible() == visible)
        return;
    tp->SetVisible(visible, redraw);
    mcToolpathDocument* doc = mcGetActiveToolpathDocument();
    if (redraw && doc && doc->FindToolpathPreview(tp->GetUUID()))
        doc->RedrawView(true);
    NotifyToolpathChanged(tp);
}

void mcToolpathManager::SetAllVisible(bool visible, bool redraw, int exception)
{
    std::vector<mcToolpath*> changed;
    for (mcToolpath* tp : m_toolpaths)
        if (tp->IsShown() != visible) {
            // Redrawing is held back for the single toolpaths, so the whole list is redrawn once
            // below instead of once per toolpath.
            tp->SetVisible(visible, false);
            changed.push_back(tp);
        }
    // A negative exception means none. Otherwise that toolpath gets the opposite state: hiding all
    // with exception 2 leaves only the toolpath at index 2 visible.
    if (exception >= 0) {
        mcToolpath* tp = GetToolpath(exception);
        if (!tp)
            return;
        tp->SetVisible(!visible, false);
        changed.push_back(tp);
    }
    if (redraw) {
        theDrawableList.Redraw();
        mcToolpathDocument* doc = mcGetActiveToolpathDocument();
        // The document's view is redrawn only when at least one changed toolpath has a preview in
        // it.
        if (doc && std::any_of(changed.begin(), changed.end(), [&](mcToolpath* tp) { return doc->FindToolpathPreview(tp->GetUUID()); }))
            doc->RedrawView(true);
    }
    NotifyMonitors();
}

void mcToolpathManager::RefreshDisplay()
{
    // Before a preview: the shown toolpaths are drawn afresh and the waiting messages run, so the
    // 3D view is up to date when the cutting starts. A preview changes no toolpath's shown state:
    // the list's tick, the 2D view and the output of the visible toolpaths all follow it, and only
    // the user sets it.
    if (CountVisibleToolpaths() == 0)
        return;
    theDrawableList.Redraw();
    if (mcGetToolpathShellHooks().pumpMessages)
        mcGetToolpathShellHooks().pumpMessages();
}

void mcToolpathManager::SetToolpathName(const UUID& uuid, const std::wstring& name)
{
    if (mcToolpath* tp = FindToolpath(uuid)) {
        tp->SetName(name);
        NotifyToolpathChanged(tp);
    }
}

void mcToolpathManager::SetToolpathNotes(const UUID& uuid, const std::wstring& text)
{
    if (mcToolpath* tp = FindToolpath(uuid)) {
        tp->SetNotes(text);
        NotifyToolpathChanged(tp);
    }
}

void mcToolpathManager::InvalidateAllBounds()
{
    for (mcToolpath* tp : m_toolpaths)
        tp->InvalidateBoundingBox();
}

// Stored form.

void mcToolpathManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Reading must follow this order exactly: version, count, toolpaths, current index, slot
        // table, panel manager. A null panel manager is written as well, so the reader finds an
        // object entry either way.
        ar << Version << static_cast<int32_t>(GetCount());
        for (const mcToolpath* tp : m_toolpaths) {
            ar.WriteObject(tp);
            mcStepLoadSaveProgress();
        }
        ar << static_cast<int32_t>(m_current);
        ar.Write(m_slots, SlotCount);
        ar.WriteObject(m_panels.get());
        return;
    }
    // Toolpaths refused by an earlier load are released here, once the archive that could refer
    // back to them is no longer being read.
    m_refusedOnLoad.clear();
    int32_t version = 0;
    ar >> version;
    // Older versions are accepted and newer ones refused, since their layout is not known here.
    if (version > Version)
        throw PersistError(L"mcToolpathManager::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw PersistError(L"mcToolpathManager::Serialize - invalid count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(mcToolpath), &created);
        // An object that was not created by this read is already known to the archive from an
        // earlier entry. Listing it would give it two owners, so loading stops. A null entry is
        // skipped.
        if (obj && !created)
            throw PersistError(L"mcToolpathManager::Serialize - invalid object");
        auto* tp = static_cast<mcToolpath*>(obj);
        // A toolpath refused here (its UUID is taken) is ours: kept aside, not deleted at once,
        // since a later back-reference in the same archive still names it.
        if (tp && !InsertToolpath(tp, m_toolpaths.empty() ? nullptr : m_toolpaths.back()))
            m_refusedOnLoad.emplace_back(tp);
        mcStepLoadSaveProgress();
    }
    int32_t current = 0;
    ar >> current;
    // Each insertion above made its toolpath current, so the stored index has to be applied after
    // the loop.
    m_current = current;
    // Version 1 ends after the current index, so the slots given out by the insertions stay in
    // force. The panel manager follows from version 3 on.
    if (version >= 2)
        ar.ReadExact(m_slots, SlotCount);
    if (version >= 3) {
        bool created = false;
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(mcDicedPanelManager), &created);
        if (obj && !created)
            throw PersistError(L"mcToolpathManager::Serialize - invalid object");
        m_panels.reset(static_cast<mcDicedPanelManager*>(obj));
        // The panels are connected to this manager's job block after loading, which may be null at
        // this point.
        if (m_panels)
            m_panels->SetMaterial(m_jobMaterial);
    }
}

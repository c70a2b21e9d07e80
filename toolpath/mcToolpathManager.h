// The single owner of the job's toolpaths: an ordered list (the order of output and of the
// toolpath list), the current toolpath, the table of simulation colour slots, the tiling panel
// manager and the monitors told of every change. One global instance, theToolpathManager.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "util/utUuid.h"

class CArchive;
class cmMeshModel;
class mcDicedPanelManager;
class mcMaterialBlock;
class mcToolpath;
class mcToolpathMonitor;
class vdProgress;

class mcToolpathManager {
public:
    static constexpr int32_t Version = 3;
    static constexpr int SlotCount = 256;

    mcToolpathManager();
    // A manager outside the program, for a project read into fresh objects: it adds nothing to the
    // 3D scene, marks no document modified and calls none of the shell's hooks.
    struct Detached {};
    explicit mcToolpathManager(Detached);
    // Deletes the panel manager, detaches every monitor and deletes every toolpath.
    virtual ~mcToolpathManager();
    mcToolpathManager(const mcToolpathManager&) = delete;
    mcToolpathManager& operator=(const mcToolpathManager&) = delete;

    // Version 3 ("ToolpathData"); reads 1 to 3.
    virtual void Serialize(CArchive& ar);

    // Queries.
    int GetCount() const { return static_cast<int>(m_toolpaths.size()); }
    mcToolpath* GetToolpath(int index) const;
    mcToolpath* FindToolpath(const UUID& uuid) const;
    int GetToolpathIndex(const UUID& uuid) const;
    int IndexOfToolpath(const mcToolpath* toolpath) const;
    int CountToolpathsUsing(const UUID& source) const;
    mcToolpath* GetToolpathUsing(const UUID& source, int n) const;
    int CountVisibleToolpaths() const;
    // Without regard to case.
    bool IsToolpathNameUsed(const std::wstring& name) const;
    // The first (or last) toolpath of the source group, else the last toolpath; null when empty.
    mcToolpath* FindGroupPosition(const UUID& source) const;
    mcToolpath* FindInsertPosition(const UUID& source) const;
    int GetCurrentIndex() const { return m_current; }
    mcToolpath* GetCurrentToolpath() const { return GetToolpath(m_current); }
    // The job's material block the toolpaths stand on (it must outlive the manager's use of it):
    // every toolpath taken in is put on it (mcToolpath::SetMaterial), those held already too, and
    // the tiles are cut from it. Null, as at first, leaves each toolpath on its own block.
    void SetJobMaterial(const mcMaterialBlock* block);
    const mcMaterialBlock* GetJobMaterial() const { return m_jobMaterial; }
    // Made for the job's size with default borders when asked and there is none.
    mcDicedPanelManager* GetPanelManager(bool create);
    // Not while the program is working.
    void DeletePanelManager();

    // Changes of the list. Refused toolpaths stay the caller's; accepted ones are owned here.
    bool AddToolpath(mcToolpath* toolpath);
    // After `after`, or at the head when after is null.
    bool InsertToolpath(mcToolpath* toolpath, mcToolpath* after);
    bool AddOrReplaceToolpath(mcToolpath* toolpath, bool replaceGroup);
    void RemoveGroupSiblings(const UUID& source, mcToolpath* kept, bool takeColour);
    void DeleteToolpath(const UUID& uuid);
    void DeleteToolpathAt(int index);
    void DeleteAll();
    // As DeleteAll, but the toolpaths are the caller's to delete, in the order they were taken
    // (last first): nothing here or in the monitors knows them any more.
    std::vector<mcToolpath*> TakeAll();
    // Deletes our toolpaths and takes over the toolpaths, the current index, the slot table and the
    // panel manager of other, which ends empty; the new toolpaths join the 3D scene and the
    // monitors hear of them.
    void TakeContents(mcToolpathManager& other);
    bool MoveCurrentUp();
    bool MoveCurrentDown();

    // Changes of one toolpath or of the display.
    void SetCurrentToolpath(int index, bool selectVectors);
    void SetToolpathVisible(int index, bool visible, bool redraw);
    void SetAllVisible(bool visible, bool redraw, int exception);
    void RefreshDisplay();
    void SetToolpathName(const UUID& uuid, const std::wstring& name);
    void SetToolpathNotes(const UUID& uuid, const std::wstring& text);
    void InvalidateAllBounds();

    // Work on whole toolpaths.
    mcToolpath* DuplicateToolpath(const UUID& uuid, bool atEnd, bool rename);
    void DuplicateToolpathAt(int index);
    void MakeNameUnique(mcToolpath* toolpath);
    // A deep copy through the stored form; null when it cannot be made.
    mcToolpath* CloneToolpath(const mcToolpath* toolpath);
    bool SimulateToolpath(int index, cmMeshModel* mesh, int mode, int option, void* listDialog);
    void CheckToolpathsAgainstMaterial(bool materialChanged);
    bool RecalculateAll(std::wstring& succeeded, std::wstring& failed, bool& cancelled);
    // Reruns the builder of the form named by the toolpath's "EditingDialog".
    bool RecalculateToolpath(mcToolpath* toolpath, vdProgress* progress);
    // Builders register how a toolpath of their form is rebuilt from its stored values.
    using Rebuilder = bool (*)(mcToolpath* toolpath, vdProgress* progress);
    static void RegisterRebuilder(const std::wstring& editingDialog, Rebuilder rebuilder);
    // Opens the toolpath at index in the form that made it (its "EditingDialog"): not while the
    // program is working or without an open document; with Shift and Ctrl held any toolpath opens
    // in the imported-toolpath form. Older "Machine2dDialog" toolpaths are renamed to the profile
    // or pocket form first, for good.
    void EditToolpath(int index);
    // Forms register how they open themselves on a toolpath of theirs: construct in editing mode,
    // close the toolbox's current form, load the toolpath and show. False when nothing opened.
    using Editor = std::function<bool(mcToolpath& toolpath)>;
    static void RegisterEditor(const std::wstring& editingDialog, Editor editor);
    // Whether a form has registered its editor, its rebuilder.
    static bool HasEditor(const std::wstring& editingDialog);
    static bool HasRebuilder(const std::wstring& editingDialog);

    // Notifications.
    void NotifyToolpathRemoved(mcToolpath* toolpath);
    void NotifyToolpathChanged(mcToolpath* toolpath);
    void NotifyCurrentChanged(mcToolpath* toolpath);
    void NotifyMonitors();
    void AddMonitor(mcToolpathMonitor* monitor);
    void RemoveMonitor(mcToolpathMonitor* monitor);

    // Simulation slots 1 to 255.
    int AllocateSimulationSlot();
    bool CheckSimulationSlots();
    void ReassignSimulationSlots();
    const uint8_t* GetSlotTable() const { return m_slots; }

private:
    void FreeSlot(mcToolpath* toolpath);
    // Takes the toolpath off the list, tells the monitors and deletes it.
    void Delete(mcToolpath* toolpath, bool repaintWhenNone);
    void SetDocumentModified();
    void RepaintMainFrame();
    std::list<mcToolpath*>::iterator Find(const mcToolpath* toolpath);
    void ForEachMonitor(const std::function<void(mcToolpathMonitor*)>& f);

    std::list<mcToolpath*> m_toolpaths;
    // Toolpaths refused on reading (their UUID was taken). The archive that made them may still be
    // asked for them by a later back-reference, so they live on until the next read.
    std::vector<std::unique_ptr<mcToolpath>> m_refusedOnLoad;
    int m_current = 0;
    std::list<mcToolpathMonitor*> m_monitors;
    uint8_t m_slots[SlotCount] = {};
    std::unique_ptr<mcDicedPanelManager> m_panels;
    const mcMaterialBlock* m_jobMaterial = nullptr;
    bool m_detached = false;
};

extern mcToolpathManager theToolpathManager;

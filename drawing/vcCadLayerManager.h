// The drawing of one job: the ordered, owned layers with the active layer (where new objects go),
// the layer monitors, the current sheet and the sheet layout. Its stored form is the content of the
// project file's vector data stream after that stream's own version.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadSheetManager.h"
#include "geometry/geBox2.h"
#include "platform/CObject.h"
#include "util/utUuid.h"

class vcCadLayerMonitor;
class vcCadObjectList;
class vcCadView;
class vCursorHitQuery;

class vcCadLayerManager : public CObject {
    DECLARE_SERIAL(vcCadLayerManager)
public:
    // Names of the layers the manager makes itself, by string id.
    static constexpr unsigned IdsDefaultLayerName = 318;
    static constexpr unsigned IdsBitmapLayerName = 422;
    static constexpr unsigned IdsSystemLayerName = 513;
    // {85667243-1302-4A85-B3AC-C7BF39B332EC}
    static const UUID systemLayerId;

    vcCadLayerManager() = default;
    ~vcCadLayerManager() override;
    vcCadLayerManager(const vcCadLayerManager&) = delete;
    vcCadLayerManager& operator=(const vcCadLayerManager&) = delete;

    // Monitors.
    void AddMonitor(vcCadLayerMonitor* monitor);
    void RemoveMonitor(vcCadLayerMonitor* monitor);
    int GetMonitorCount() const { return static_cast<int>(m_monitors.size()); }
    void NotifyLayerChanged(vcCadLayer* layer);
    void NotifyActiveLayerChanged(vcCadLayer* layer);
    void NotifyLayersReordered();

    // Layers.
    const std::list<vcCadLayer*>& GetLayers() const { return m_layers; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    vcCadLayer* GetLayer(int index) const;
    // Position below 0: system and bitmap layers at the head, others at the tail; else at that
    // index (at the tail beyond the count). A visible ordinary layer becomes active.
    bool InsertLayer(vcCadLayer* layer, int position);
    // Takes the layer out (the caller owns it); null when it is not ours.
    vcCadLayer* RemoveLayer(vcCadLayer* layer);
    void DeleteAllLayers();
    // Every layer taken out, quietly (the monitors are not told): the caller owns them.
    std::list<vcCadLayer*> TakeAllLayers();
    bool MoveLayerUp(vcCadLayer* layer);
    bool MoveLayerDown(vcCadLayer* layer);
    vcCadLayer* FindLayerByGuid(const UUID& guid) const;
    vcCadLayer* FindLayerByName(const std::wstring& name) const;
    // The name itself when no layer has it (case ignored), else the name with the first number
    // from 2 that makes it so ("Import - art 2"): layer names stay unique.
    std::wstring MakeUniqueLayerName(const std::wstring& name) const;
    int GetLayerIndex(const UUID& guid) const;
    int GetOrdinaryLayerCount() const;
    // The active layer, chosen (or made) when there is none.
    vcCadLayer* GetActiveLayer();
    // The active layer as it is, without choosing one.
    vcCadLayer* PeekActiveLayer() const { return m_active; }
    bool SetActiveLayer(vcCadLayer* layer);
    void EnsureActiveLayer();
    void CreateDefaultLayer();
    vcCadLayer* GetBitmapLayer();
    vcCadLayer* GetSystemLayer(bool create);

    // Objects (top level unless said otherwise).
    vcCadObject* FindObjectByGuid(const UUID& guid) const;
    vcCadObject* FindObjectDeep(const UUID& guid) const;
    vcCadObject* FindObjectByLegacyId(int32_t id) const;
    bool RemoveObject(vcCadObject* object);
    vcCadObject* RemoveObjectByGuid(const UUID& guid);
    int GetObjectCount() const;
    bool HasObjectsOnOtherSheets() const;
    // New lists the caller owns, or null when nothing was found.
    vcCadObjectList* RemoveObjectsByGuids(const std::vector<UUID>& guids);
    vcCadObjectList* FindObjectsByGuids(const std::vector<UUID>& guids) const;
    // Puts every object of the list on its own layer (when asked and it exists), a bitmap on the
    // bitmap layer, anything else on the active layer. The list ends empty.
    bool AddObjects(vcCadObjectList* list, bool useOwnLayer, bool keepSheet);
    // Topmost first; the bitmap layer last.
    bool HitTest(vCursorHitQuery& query);
    void GetExtents(geBox2& box, bool visibleOnly);
    // The bounds of the drawing's objects, the system layer's left out (empty without any).
    geBox2 GetObjectsBounds() const;
    // Every object of every layer, the system layer's too.
    void TransformAllObjects(const geMatrix3& m);

    // Sheets.
    int32_t GetCurrentSheet() const { return m_currentSheet; }
    bool SetCurrentSheet(int index);
    void SetSheetLayout(const gePoint2& origin, double width, double height);
    void GetSheetsBounds(geBox2& box) const { m_sheets.GetExtents(box); }
    int SheetAtPoint(const gePoint2& point, bool includeFirst) const { return m_sheets.SheetAtPoint(point, includeFirst); }
    int GetSheetCount() const { return m_sheets.GetSheetCount(); }
    vcCadSheetManager& GetSheetManager() { return m_sheets; }
    // The other sheets as labelled grey rectangles with grey previews of their objects, the current
    // sheet's rectangle crossed out. labelFormat takes one integer (%d); either may be empty.
    void DrawSheets(vcCadView* view, const std::wstring& labelFormat, const std::wstring& firstLabel);

    // Deletes our layers and takes every layer, the active layer, the sheet layout and the current
    // sheet of other (a drawing read on its own), which ends empty. Our monitors hear of it.
    void TakeContents(vcCadLayerManager& other);

    // Version 2: the layers, then the sheet layout. Reading adds to the layers already here.
    void Serialize(CArchive& ar) override;

private:
    bool Contains(const vcCadLayer* layer) const;
    std::wstring SheetLabel(int index, const std::wstring& labelFormat, const std::wstring& firstLabel) const;

    std::list<vcCadLayer*> m_layers;
    vcCadLayer* m_active = nullptr;
    std::list<vcCadLayerMonitor*> m_monitors;
    int32_t m_currentSheet = 0;
    vcCadSheetManager m_sheets;
};

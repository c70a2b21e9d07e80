#include "drawing/vcCadLayerManager.h"

#include <algorithm>
#include <memory>

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcComponentObjects.h"
#include "platform/CArchive.h"
#include "util/utFileProgress.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "util/utLongWork.h"

IMPLEMENT_SERIAL(vcCadLayerManager, CObject, 1)

const UUID vcCadLayerManager::systemLayerId = {0x85667243, 0x1302, 0x4A85, {0xB3, 0xAC, 0xC7, 0xBF, 0x39, 0xB3, 0x32, 0xEC}};

vcCadLayerManager::~vcCadLayerManager()
{
    while (!m_monitors.empty()) {
        vcCadLayerMonitor* monitor = m_monitors.front();
        m_monitors.pop_front();
        monitor->m_manager = nullptr;
    }
    DeleteAllLayers();
}

void vcCadLayerManager::AddMonitor(vcCadLayerMonitor* monitor)
{
    if (!monitor || std::find(m_monitors.begin(), m_monitors.end(), monitor) != m_monitors.end())
        return;
    if (monitor->m_manager)
        monitor->m_manager->RemoveMonitor(monitor);
    m_monitors.push_back(monitor);
    monitor->m_manager = this;
}

void vcCadLayerManager::RemoveMonitor(vcCadLayerMonitor* monitor)
{
    auto it = std::find(m_monitors.begin(), m_monitors.end(), monitor);
    if (it == m_monitors.end())
        return;
    m_monitors.erase(it);
    if (monitor->m_manager == this)
        monitor->m_manager = nullptr;
}

void vcCadLayerManager::NotifyLayerChanged(vcCadLayer* layer)
{
    for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
        monitor->LayerChanged(layer);
}

void vcCadLayerManager::NotifyActiveLayerChanged(vcCadLayer* layer)
{
    for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
        monitor->ActiveLayerChanged(layer);
}

void vcCadLayerManager::NotifyLayersReordered()
{
    for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
        monitor->LayersReordered();
}

bool vcCadLayerManager::Contains(const vcCadLayer* layer) const
{
    return std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end();
}

vcCadLayer* vcCadLayerManager::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return *std::next(m_layers.begin(), index);
}

bool vcCadLayerManager::InsertLayer(vcCadLayer* layer, int position)
{
    if (!layer || Contains(layer))
        return false;
    if (position < 0) {
        if (layer->IsSystemLayer() || layer->IsBitmapLayer())
            m_layers.push_front(layer);
        else
            m_layers.push_back(layer);
    } else {
        m_layers.insert(std::next(m_layers.begin(), std::min(position, GetLayerCount())), layer);
    }
    layer->SetManager(this);
    for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
        monitor->LayerAdded(layer);
    NotifyLayersReordered();
    if (layer->IsVisible() && !layer->IsBitmapLayer() && !layer->IsSystemLayer()) {
        m_active = layer;
        NotifyActiveLayerChanged(layer);
    }
    return true;
}

vcCadLayer* vcCadLayerManager::RemoveLayer(vcCadLayer* layer)
{
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (!layer || it == m_layers.end())
        return nullptr;
    m_layers.erase(it);
    layer->SetManager(nullptr);
    if (m_active == layer) {
        m_active = nullptr;
        SetActiveLayer(nullptr);
    }
    for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
        monitor->LayerRemoved(layer);
    NotifyLayersReordered();
    return layer;
}

void vcCadLayerManager::DeleteAllLayers()
{
    for (vcCadLayer* layer : TakeAllLayers())
        delete layer;
}

std::list<vcCadLayer*> vcCadLayerManager::TakeAllLayers()
{
    std::list<vcCadLayer*> layers;
    layers.swap(m_layers);
    m_active = nullptr;
    return layers;
}

bool vcCadLayerManager::MoveLayerUp(vcCadLayer* layer)
{
    if (!layer || layer->IsSystemLayer())
        return false;
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (it == m_layers.end())
        return false;
    auto before = it;
    while (before != m_layers.begin()) {
        --before;
        if (!(*before)->IsSystemLayer()) {
            m_layers.splice(before, m_layers, it);
            NotifyLayersReordered();
            return true;
        }
    }
    return false;
}

bool vcCadLayerManager::MoveLayerDown(vcCadLayer* layer)
{
    if (!layer || layer->IsSystemLayer())
        return false;
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (it == m_layers.end())
        return false;
    for (auto after = std::next(it); after != m_layers.end(); ++after) {
        if (!(*after)->IsSystemLayer()) {
            m_layers.splice(std::next(after), m_layers, it);
            NotifyLayersReordered();
            return true;
        }
    }
    return false;
}

vcCadLayer* vcCadLayerManager::FindLayerByGuid(const UUID& guid) const
{
    for (vcCadLayer* layer : m_layers)
        if (utIsEqualUuid(layer->GetGuid(), guid))
            return layer;
    return nullptr;
}

vcCadLayer* vcCadLayerManager::FindLayerByName(const std::wstring& name) const
{
    if (name.empty())
        return nullptr;
    for (vcCadLayer* layer : m_layers)
        if (layer->GetName() == name)
            return layer;
    return nullptr;
}

std::wstring vcCadLayerManager::MakeUniqueLayerName(const std::wstring& name) const
{
    const auto taken = [this](const std::wstring& candidate) {
        return std::any_of(m_layers.begin(), m_layers.end(),
                           [&](const vcCadLayer* layer) { return utSameName(layer->GetName(), candidate); });
    };
    if (!taken(name))
        return name;
    for (int number = 2;; ++number)
        if (const std::wstring candidate = name + L" " + std::to_wstring(number); !taken(candidate))
            return candidate;
}

int vcCadLayerManager::GetLayerIndex(const UUID& guid) const
{
    int index = 0;
    for (const vcCadLayer* layer : m_layers) {
        if (utIsEqualUuid(layer->GetGuid(), guid))
            return index;
        ++index;
    }
    return -1;
}

int vcCadLayerManager::GetOrdinaryLayerCount() const
{
    return static_cast<int>(std::count_if(m_layers.begin(), m_layers.end(), [](const vcCadLayer* l) {
        return !l->IsBitmapLayer() && !l->IsSystemLayer();
    }));
}

vcCadLayer* vcCadLayerManager::GetActiveLayer()
{
    if (!m_active)
        EnsureActiveLayer();
    return m_active;
}

bool vcCadLayerManager::SetActiveLayer(vcCadLayer* layer)
{
    // A layer that is not ours would dangle: treat it like none.
    if (layer && !layer->IsSystemLayer() && Contains(layer)) {
        m_active = layer;
        NotifyActiveLayerChanged(layer);
        return true;
    }
    vcCadLayer* chosen = m_layers.empty() ? nullptr : m_layers.front();
    if (chosen && (!chosen->IsVisible() || chosen->IsBitmapLayer() || chosen->IsSystemLayer())) {
        auto ordinary = std::find_if(m_layers.begin(), m_layers.end(), [](const vcCadLayer* l) {
            return !l->IsBitmapLayer() && !l->IsSystemLayer();
        });
        if (ordinary != m_layers.end())
            chosen = *ordinary;
    }
    if (chosen && chosen->IsSystemLayer()) {
        m_active = nullptr;
        CreateDefaultLayer();  // its insertion makes it active
    } else {
        m_active = chosen;
    }
    NotifyActiveLayerChanged(m_active);
    return true;
}

void vcCadLayerManager::EnsureActiveLayer()
{
    for (vcCadLayer* layer : m_layers) {
        if (layer->IsVisible() && !layer->IsBitmapLayer() && !layer->IsSystemLayer()) {
            SetActiveLayer(layer);
            return;
        }
    }
    for (vcCadLayer* layer : m_layers) {
        if (!layer->IsBitmapLayer() && !layer->IsSystemLayer()) {
            layer->SetVisible(true);
            layer->NotifyChanged();
            SetActiveLayer(layer);
            return;
        }
    }
    CreateDefaultLayer();
}

void vcCadLayerManager::CreateDefaultLayer()
{
    InsertLayer(new vcCadLayer(utGetString(IdsDefaultLayerName)), -1);
}

vcCadLayer* vcCadLayerManager::GetBitmapLayer()
{
    for (vcCadLayer* layer : m_layers)
        if (layer->IsBitmapLayer())
            return layer;
    auto* layer = new vcCadLayer(utGetString(IdsBitmapLayerName));
    layer->SetBitmapLayer(true);
    InsertLayer(layer, -1);
    return layer;
}

vcCadLayer* vcCadLayerManager::GetSystemLayer(bool create)
{
    if (vcCadLayer* layer = FindLayerByGuid(systemLayerId))
        return layer;
    if (!create)
        return nullptr;
    auto* layer = new vcCadLayer(utGetString(IdsSystemLayerName), systemLayerId);
    InsertLayer(layer, -1);
    return layer;
}

vcCadObject* vcCadLayerManager::FindObjectByGuid(const UUID& guid) const
{
    for (vcCadLayer* layer : m_layers)
        if (vcCadObject* object = layer->FindObject(guid))
            return object;
    return nullptr;
}

vcCadObject* vcCadLayerManager::FindObjectDeep(const UUID& guid) const
{
    for (vcCadLayer* layer : m_layers)
        if (vcCadObject* object = layer->FindObjectDeep(guid))
            return object;
    return nullptr;
}

vcCadObject* vcCadLayerManager::FindObjectByLegacyId(int32_t id) const
{
    for (vcCadLayer* layer : m_layers)
        if (vcCadObject* object = layer->FindObjectByLegacyId(id))
            return object;
    return nullptr;
}

bool vcCadLayerManager::RemoveObject(vcCadObject* object)
{
    if (!object)
        return false;
    vcCadLayer* layer = FindLayerByGuid(object->GetLayerId());
    return layer && layer->RemoveObject(object) != nullptr;
}

vcCadObject* vcCadLayerManager::RemoveObjectByGuid(const UUID& guid)
{
    for (vcCadLayer* layer : m_layers) {
        auto position = layer->FindObjectPosition(guid);
        if (position != layer->GetObjects().end())
            return layer->RemoveObjectAt(position);
    }
    return nullptr;
}

int vcCadLayerManager::GetObjectCount() const
{
    int count = 0;
    for (const vcCadLayer* layer : m_layers)
        count += layer->GetObjectCount();
    return count;
}

bool vcCadLayerManager::HasObjectsOnOtherSheets() const
{
    for (const vcCadLayer* layer : m_layers)
        for (const vcCadObject* object : layer->GetObjects())
            if (object->GetSheetIndex() != 0)
                return true;
    return false;
}

namespace {
// From this many objects on, a removal out of list order sorts the places of all objects first.
constexpr size_t kSortedRemovalCount = 256;

// Every object of the layers with its place, sorted by UUID (objects with the same UUID in the
// order of the layers and their lists), for taking out many objects that are not in list order.
class ObjectPlaces {
public:
    explicit ObjectPlaces(const std::list<vcCadLayer*>& layers)
    {
        size_t count = 0;
        for (vcCadLayer* layer : layers)
            count += static_cast<size_t>(layer->GetObjectCount());
        m_places.reserve(count);
        for (vcCadLayer* layer : layers)
            for (auto it = layer->GetObjects().begin(); it != layer->GetObjects().end(); ++it)
                m_places.push_back({(*it)->GetGuid(), layer, it, false});
        std::stable_sort(m_places.begin(), m_places.end(),
                         [](const Place& a, const Place& b) { return utCompareUuid(a.guid, b.guid) < 0; });
    }

    // Takes the first object with the UUID that is still on its layer out of it; null for none.
    vcCadObject* Remove(const UUID& guid)
    {
        auto it = std::lower_bound(m_places.begin(), m_places.end(), guid,
                                   [](const Place& a, const UUID& b) { return utCompareUuid(a.guid, b) < 0; });
        for (; it != m_places.end() && utIsEqualUuid(it->guid, guid); ++it) {
            if (it->taken)
                continue;
            it->taken = true;
            return it->layer->RemoveObjectAt(it->position);
        }
        return nullptr;
    }

private:
    struct Place {
        UUID guid;
        vcCadLayer* layer;
        vcCadLayer::Position position;
        bool taken;
    };
    std::vector<Place> m_places;
};
}  // namespace

vcCadObjectList* vcCadLayerManager::RemoveObjectsByGuids(const std::vector<UUID>& guids)
{
    if (guids.empty())
        return nullptr;
    auto list = std::make_unique<vcCadObjectList>(true);
    // The objects of a step mostly come in list order, each then at the head of the first layer
    // that still holds any: found at once. Any other order would search the layers for every
    // object, so from the first object found elsewhere on, the places of all are sorted once.
    std::unique_ptr<ObjectPlaces> places;
    for (const UUID& guid : guids) {
        vcCadObject* object = nullptr;
        if (!places) {
            auto first = std::find_if(m_layers.begin(), m_layers.end(),
                                      [](const vcCadLayer* layer) { return layer->GetObjectCount() > 0; });
            if (first != m_layers.end() && utIsEqualUuid((*first)->GetObjects().GetHead()->GetGuid(), guid))
                object = (*first)->RemoveObjectAt((*first)->GetObjects().begin());
            else if (guids.size() < kSortedRemovalCount)
                object = RemoveObjectByGuid(guid);
            else
                places = std::make_unique<ObjectPlaces>(m_layers);
        }
        if (places)
            object = places->Remove(guid);
        if (object)
            list->AddTail(object);
        utLongWorkTick();
    }
    return list->IsEmpty() ? nullptr : list.release();
}

vcCadObjectList* vcCadLayerManager::FindObjectsByGuids(const std::vector<UUID>& guids) const
{
    auto list = std::make_unique<vcCadObjectList>(false);
    for (const UUID& guid : guids)
        if (vcCadObject* object = FindObjectByGuid(guid))
            list->AddTail(object);
    return list->IsEmpty() ? nullptr : list.release();
}

bool vcCadLayerManager::AddObjects(vcCadObjectList* list, bool useOwnLayer, bool keepSheet)
{
    if (!list || list->IsEmpty())
        return false;
    vcCadLayer* active = GetActiveLayer();
    if (!active)
        return false;
    while (vcCadObject* object = list->RemoveHead()) {
        vcCadLayer* target = useOwnLayer ? FindLayerByGuid(object->GetLayerId()) : nullptr;
        if (!target)
            target = object->IsBitmapObject() && !IsComponentObject(object) ? GetBitmapLayer() : active;
        target->AddObject(object, !keepSheet);
        utLongWorkTick();
    }
    return true;
}

bool vcCadLayerManager::HitTest(vCursorHitQuery& query)
{
    // Vectors before pictures, so that no picture or component preview hides a vector under it
    // from the mouse; within each the top layer first, the picture layer last.
    for (const bool pictures : {false, true}) {
        vcCadLayer* bitmapLayer = nullptr;
        for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
            vcCadLayer* layer = *it;
            if (layer->IsBitmapLayer()) {
                bitmapLayer = layer;
                continue;
            }
            if (layer->IsVisible() && !layer->IsLocked() && layer->HitTest(query, pictures))
                return true;
        }
        if (bitmapLayer && bitmapLayer->IsVisible() && !bitmapLayer->IsLocked() && bitmapLayer->HitTest(query, pictures))
            return true;
    }
    return false;
}

void vcCadLayerManager::GetExtents(geBox2& box, bool visibleOnly)
{
    for (vcCadLayer* layer : m_layers)
        if (!visibleOnly || layer->IsVisible())
            layer->AddExtents(box, visibleOnly);
}

geBox2 vcCadLayerManager::GetObjectsBounds() const
{
    geBox2 box;
    for (vcCadLayer* layer : m_layers) {
        if (layer->IsSystemLayer())
            continue;
        for (vcCadObject* object : layer->GetObjects()) {
            const geBox2 b = object->GetBounds();
            if (!b.IsEmpty())
                box.AddBox(b);
        }
    }
    return box;
}

void vcCadLayerManager::TransformAllObjects(const geMatrix3& m)
{
    for (vcCadLayer* layer : m_layers)
        for (vcCadObject* object : layer->GetObjects())
            object->Transform(m);
}

bool vcCadLayerManager::SetCurrentSheet(int index)
{
    if (index == m_currentSheet)
        return true;
    if (index < 0 || index >= GetSheetCount())
        return false;
    m_currentSheet = index;
    NotifyLayersReordered();
    return true;
}

void vcCadLayerManager::SetSheetLayout(const gePoint2& origin, double width, double height)
{
    m_sheets.SetLayout(origin, width, height, 0.0);
}

void vcCadLayerManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(2) << static_cast<int32_t>(m_layers.size());
        for (const vcCadLayer* layer : m_layers) {
            utStepFileProgress();
            ar.WriteObject(layer);
        }
        m_sheets.Serialize(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version < 0 || version > 2)
        throw PersistError(L"vcCadLayerManager::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative layer count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    // System and bitmap layers go to the head, the others to the tail, as InsertLayer places
    // them; the head ones keep their stored order, so that a drawing reads back as it was written.
    int headLayers = 0;
    for (int32_t i = 0; i < count; ++i) {
        utStepFileProgress();
        bool created = false;
        auto* layer = static_cast<vcCadLayer*>(ar.ReadObject(RUNTIME_CLASS(vcCadLayer), &created));
        if (!layer)
            continue;
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "layer already has an owner");
        const bool head = layer->IsSystemLayer() || layer->IsBitmapLayer();
        InsertLayer(layer, head ? headLayers++ : -1);
    }
    if (version >= 2)
        m_sheets.Serialize(ar);
}

void vcCadLayerManager::TakeContents(vcCadLayerManager& other)
{
    if (&other == this)
        return;
    DeleteAllLayers();
    m_layers.swap(other.m_layers);
    m_active = other.m_active;
    other.m_active = nullptr;
    for (vcCadLayer* layer : m_layers) {
        layer->SetManager(this);
        for (vcCadLayerMonitor* monitor : std::vector<vcCadLayerMonitor*>(m_monitors.begin(), m_monitors.end()))
            monitor->LayerAdded(layer);
    }
    // The sheet layout travels through its stored form: it has no other way to be copied.
    CMemFile buffer;
    {
        CArchive out(&buffer, CArchive::store);
        other.m_sheets.Serialize(out);
        out.Close();
    }
    buffer.Seek(0, CFile::begin);
    CArchive in(&buffer, CArchive::load);
    m_sheets.Serialize(in);
    m_currentSheet = other.m_currentSheet >= 0 && other.m_currentSheet < GetSheetCount() ? other.m_currentSheet : 0;
    other.m_currentSheet = 0;
    NotifyLayersReordered();
    NotifyActiveLayerChanged(m_active);
}

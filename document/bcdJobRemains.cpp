#include "document/bcdJobRemains.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/umCompositeUndoRedoState.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/LargeBuffer.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/controls/uiProgressBar.h"
#include "util/utStringTable.h"

bcdJobRemains::~bcdJobRemains()
{
    Free({});
}

void bcdJobRemains::TakeLayers(vcCadLayerManager& layers, vcModelManagerLink* outlivingTree)
{
    m_outlivingTree = outlivingTree;
    m_layers.splice(m_layers.end(), layers.TakeAllLayers());
}

void bcdJobRemains::TakeToolpaths(mcToolpathManager& toolpaths)
{
    const std::vector<mcToolpath*> taken = toolpaths.TakeAll();
    m_toolpaths.insert(m_toolpaths.end(), taken.begin(), taken.end());
}

void bcdJobRemains::TakeUndo(umUndoRedoManager& undo)
{
    m_undo.splice(m_undo.end(), undo.TakeAll());
}

bool bcdJobRemains::IsEmpty() const
{
    return m_layers.empty() && m_toolpaths.empty() && m_undo.empty() && m_objects.empty();
}

namespace {
// Freeing the many small blocks of a big job, the heap's merges of them are kept small.
constexpr size_t kPiecesPerMerge = 256;

size_t RemainsObjectCount(const vcCadObject* object)
{
    size_t count = 1;
    if (const auto* group = dynamic_cast<const vcCadObjectGroup*>(object))
        for (const vcCadObject* member : group->GetMembers())
            count += RemainsObjectCount(member);
    // A toolpath's preview frees its paths one by one.
    if (const auto* preview = dynamic_cast<const vcCadToolpathPreview*>(object))
        if (const vdContourGroup* paths = preview->GetPaths())
            count += static_cast<size_t>(paths->GetCount());
    return count;
}

// A toolpath with all the toolpaths inside it.
size_t RemainsToolpathCount(const mcToolpath* toolpath)
{
    size_t count = 1;
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath))
        for (int i = 0; i < composite->GetChildCount(); ++i)
            count += RemainsToolpathCount(composite->GetChild(i));
    return count;
}

// An undo state with the states of its batch.
size_t RemainsStateCount(const umUndoRedoState& state)
{
    size_t count = 1;
    if (const auto* batch = dynamic_cast<const umCompositeUndoRedoState*>(&state))
        for (const auto& member : batch->GetStates())
            count += RemainsStateCount(*member);
    return count;
}
}  // namespace

size_t bcdJobRemains::CountPieces() const
{
    size_t pieces = m_layers.size();
    for (const auto& state : m_undo)
        pieces += RemainsStateCount(*state);
    for (const mcToolpath* toolpath : m_toolpaths)
        pieces += RemainsToolpathCount(toolpath);
    for (const vcCadLayer* layer : m_layers)
        for (const vcCadObject* object : layer->GetObjects())
            pieces += RemainsObjectCount(object);
    for (const vcCadObject* object : m_objects)
        pieces += RemainsObjectCount(object);
    return pieces;
}

void bcdJobRemains::Free(const std::function<void()>& step)
{
    // The component previews must not look for their components in whichever job is open now.
    const vcCadModelPreview::ClosedJobScope closed(m_outlivingTree);
    size_t sinceMerge = 0;
    auto stepped = [&] {
        if (++sinceMerge == kPiecesPerMerge) {
            sinceMerge = 0;
            MergeFreedSmallBlocks();
        }
        if (step)
            step();
    };
    // Each piece leaves its list before it is deleted, so a step never sees it.
    while (!m_toolpaths.empty()) {
        mcToolpath* toolpath = m_toolpaths.back();
        m_toolpaths.pop_back();
        // A pocket's regions are its children: each is a piece of its own.
        if (auto* composite = dynamic_cast<mcCompositeToolpath*>(toolpath)) {
            const std::vector<mcToolpath*> children = composite->TakeChildren();
            m_toolpaths.insert(m_toolpaths.end(), children.rbegin(), children.rend());
        }
        delete toolpath;
        stepped();
    }
    if (!m_objects.empty())
        FreeObject(nullptr, stepped);
    while (!m_layers.empty()) {
        vcCadLayer* layer = m_layers.front();
        while (vcCadObject* object = layer->GetObjects().RemoveTail())
            FreeObject(object, stepped);
        m_layers.pop_front();
        delete layer;
        stepped();
    }
    while (!m_undo.empty()) {
        std::unique_ptr<umUndoRedoState> state = std::move(m_undo.front());
        m_undo.pop_front();
        // A batch's states are pieces of their own.
        if (auto* batch = dynamic_cast<umCompositeUndoRedoState*>(state.get()))
            m_undo.splice(m_undo.begin(), batch->TakeStates());
        state.reset();
        stepped();
    }
}

void bcdJobRemains::FreeObject(vcCadObject* object, const std::function<void()>& stepped)
{
    if (object)
        m_objects.push_back(object);
    while (!m_objects.empty()) {
        vcCadObject* next = m_objects.back();
        // A group waits under its members, taken out of it (from the front, each at once), until
        // they have gone.
        if (auto* group = dynamic_cast<vcCadObjectGroup*>(next); group && group->GetCount() > 0) {
            while (group->GetCount() > 0) {
                vcCadObject* member = group->GetMembers().front();
                group->RemoveMember(member);
                m_objects.push_back(member);
            }
            continue;
        }
        m_objects.pop_back();
        // A toolpath's preview holds the paths of all its regions: a path at a time.
        if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(next))
            if (vdContourGroup* paths = preview->GetPaths())
                while (vdContour* path = paths->RemoveFirstContour()) {
                    delete path;
                    stepped();
                }
        delete next;
        stepped();
    }
}

void bcdJobRemains::FreeUnderBar()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const size_t pieces = CountPieces();
    size_t freed = 0;
    std::unique_ptr<utProgressBar> bar;
    Free([&] {
        ++freed;
        // The clock is read every few pieces: one piece may be a few bytes.
        if (!bar && (freed % 32 != 0 || Clock::now() - start < std::chrono::milliseconds(BarAfterMs)))
            return;
        if (!bar) {
            std::wstring text;
            if (!utLoadString(IdsClosing, text))
                text = L"Closing the job";
            bar.reset(CreateProgressBar(text, false));
        }
        // Steps pump the window only every few tens of milliseconds.
        bar->SetPercent(static_cast<int>(std::min<size_t>(100, freed * 100 / std::max<size_t>(pieces, 1))));
    });
    // The job's memory lies between blocks the program keeps (a job opened over this one took
    // its room while this one was open): the heap would hold it free, and the process stay as
    // large as both jobs together, until it grew again. The whole pages go back to the system.
    if (pieces > 0)
        ReturnFreedMemory();
}

#include "toolpath/mcCompositeToolpath.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcToolpathOutput.h"
#include "toolpath/mcDicedPanel.h"
#include "toolpath/mcDicedPanelManager.h"
#include "geometry/mcTPO_Optimiser.h"
#include "geometry/vdProgress.h"
#include "toolpath/mcTPO_SegmentMcCompositeToolpath.h"
#include "toolpath/mcTPO_ToolpathOptimiser.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcSimulationState.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathDrawCache.h"
#include "geometry/b3dGraphicsView.h"
#include "geometry/mcToolpathShowOptions.h"
#include "util/utHashMix.h"
#include "util/utThreadPool.h"

IMPLEMENT_SERIAL(mcCompositeToolpath, mcToolpath, 1)

namespace {
// How many composites are being read inside each other right now.
thread_local int s_readingDepth = 0;

struct ReadingLevel {
    ReadingLevel() { ++s_readingDepth; }
    ~ReadingLevel() { --s_readingDepth; }
};

mcTPO_Point ToTPO(const mcMovePoint& p)
{
    return {p.x, p.y, p.z, p.a};
}

// Below this many children a walk of each one's moves is not worth handing to the threads.
constexpr size_t kChildrenSideBySide = 16;

// work(i) for every child index: on the program's threads when there are many children.
void ForEachChildIndex(size_t count, const std::function<void(int)>& work)
{
    if (count >= kChildrenSideBySide) {
        // The bar of the running operation moves on while the children are walked.
        utThreadPool::Shared().Run(static_cast<int>(count), work, [] {
            vdProgress::Beat();
            return true;
        });
        return;
    }
    for (size_t i = 0; i < count; ++i)
        work(static_cast<int>(i));
}

// The parts of the walk of the children that Draw makes into a view recording a batch: a leaf
// child's own moves, a child composite's children in turn when it draws its moves. False when a
// child composite marks its feed points, which it draws into the view itself as it is walked: only
// the walk on the calling thread does that. Adds the bytes of moves they walk to bytes.
bool AddChildParts(const mcCompositeToolpath& composite, std::vector<mcDrawPart>& parts, size_t& bytes)
{
    for (int i = 0; i < composite.GetChildCount(); ++i) {
        const mcToolpath* child = composite.GetChild(i);
        if (const auto* nested = dynamic_cast<const mcCompositeToolpath*>(child)) {
            if (nested->m_drawFeedPoints || (nested->m_drawMoves && !AddChildParts(*nested, parts, bytes)))
                return false;
        } else {
            bytes += mcAddDrawParts(*child, parts);
        }
    }
    return true;
}

// The parts of the walk child by child, each child one item (the walk asks whether the batch is
// full after it). False, and none, when a child composite marks its feed points.
bool AddItemParts(const std::vector<mcToolpath*>& children, std::vector<mcDrawPart>& parts, size_t& bytes)
{
    for (const mcToolpath* child : children) {
        const size_t before = parts.size();
        const auto* nested = dynamic_cast<const mcCompositeToolpath*>(child);
        if (!nested) {
            bytes += mcAddDrawParts(*child, parts);
        } else if (nested->m_drawFeedPoints || (nested->m_drawMoves && !AddChildParts(*nested, parts, bytes))) {
            parts.clear();
            return false;
        }
        for (size_t k = before; k < parts.size(); ++k)
            parts[k].itemEnd = false;
        if (parts.size() == before)
            parts.emplace_back();
        parts.back().itemEnd = true;
    }
    return true;
}
}  // namespace

mcCompositeToolpath::mcCompositeToolpath() = default;

mcCompositeToolpath::mcCompositeToolpath(const std::wstring& name, mcTool* tool, const mcToolpathPosData& posData,
                                         veEntityGroup* vectors)
    : mcToolpath(name, tool, posData, vectors)
{
}

mcCompositeToolpath::~mcCompositeToolpath()
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        delete *it;
}

std::vector<mcToolpath*> mcCompositeToolpath::TakeChildren()
{
    std::vector<mcToolpath*> children;
    children.swap(m_children);
    for (mcToolpath* child : children)
        if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child))
            composite->m_parent = nullptr;
    ChildrenChanged();
    return children;
}

int mcCompositeToolpath::GetNestingDepth() const
{
    int deepest = 0;
    for (const mcToolpath* child : m_children)
        if (const auto* c = dynamic_cast<const mcCompositeToolpath*>(child))
            deepest = std::max(deepest, c->GetNestingDepth());
    return deepest + 1;
}

bool mcCompositeToolpath::HasTooManyMoves() const
{
    return mcToolpath::HasTooManyMoves() ||
        std::any_of(m_children.begin(), m_children.end(),
                    [](const mcToolpath* child) { return child && child->HasTooManyMoves(); });
}

int mcCompositeToolpath::GetLevel() const
{
    int level = 0;
    for (const mcCompositeToolpath* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

mcMovePoint mcCompositeToolpath::GetHome() const
{
    return {m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ, m_posData.m_homeA};
}

bool mcCompositeToolpath::AddToolpath(mcToolpath* child)
{
    if (!child || child == this)
        return false;
    if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child)) {
        if (composite->m_parent)
            return false;
        for (const mcCompositeToolpath* p = m_parent; p; p = p->m_parent)
            if (p == composite)
                return false;
        if (GetLevel() + 1 + composite->GetNestingDepth() > MaxNesting)
            return false;
        composite->m_parent = this;
    }
    if (!m_children.empty())
        child->SetStartPosition(m_children.back()->GetEndPosition());
    m_children.push_back(child);
    ChildrenChanged();
    return true;
}

void mcCompositeToolpath::ChildrenChanged()
{
    m_stats.valid = 0;
    m_boundingBox.Reset();
}

void mcCompositeToolpath::ChainChildren(const mcMovePoint& from)
{
    mcMovePoint current = from;
    for (mcToolpath* child : m_children) {
        child->SetStartPosition(current);
        current = child->GetEndPosition();
    }
}

bool mcCompositeToolpath::OptimiseChildOrder(const mcSequencingData& data, const mcMovePoint&, bool recurse,
                                             bool optimiseChildren)
{
    if (m_children.size() < 2)
        return true;
    m_stats.valid = 0;
    std::vector<std::unique_ptr<mcTPO_SegmentMcCompositeToolpath>> segments(m_children.size());
    // Each child's ends and extents come from a walk of its own moves: side by side.
    ForEachChildIndex(m_children.size(), [&](int i) {
        mcToolpath* child = m_children[static_cast<size_t>(i)];
        auto seg = std::make_unique<mcTPO_SegmentMcCompositeToolpath>();
        seg->m_start = ToTPO(child->GetFirstCutPosition());
        seg->m_end = ToTPO(child->GetEndPosition());
        seg->m_extents = child->GetCutExtents2D();
        seg->m_toolpath = child;
        seg->m_item = child;
        segments[static_cast<size_t>(i)] = std::move(seg);
    });
    std::vector<mcTPO_Segment*> list;
    for (const auto& seg : segments)
        list.push_back(seg.get());
    mcTPO_Optimiser optimiser;
    if (optimiser.Optimise(list, data, ToTPO(GetHome()))) {
        if (std::unique_ptr<std::vector<mcTPO_Segment*>> ordered = optimiser.GetOrderedSegments()) {
            if (ordered->size() == m_children.size()) {
                m_children.clear();
                for (mcTPO_Segment* s : *ordered)
                    m_children.push_back(static_cast<mcTPO_SegmentMcCompositeToolpath*>(s)->m_toolpath);
                ChainChildren(GetHome());
            }
        }
    }
    segments.clear();
    if (!recurse)
        return true;
    for (mcToolpath* child : m_children) {
        if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child)) {
            if (!composite->OptimiseChildOrder(data, composite->GetHome(), true, optimiseChildren))
                return false;
        } else if (optimiseChildren) {
            mcTPO_ToolpathOptimiser cuts(child, data);
            cuts.Apply(child);
        }
    }
    ChainChildren(GetHome());
    return true;
}

void mcCompositeToolpath::InvalidateBoundingBox()
{
    m_boundingBox.Reset();
    for (mcToolpath* child : m_children)
        child->InvalidateBoundingBox();
}

void mcCompositeToolpath::ComputeBounds()
{
    m_boundingBox.Reset();
    // Each child fills its own box from its own moves: side by side, then added in order.
    ForEachChildIndex(m_children.size(), [&](int i) { m_children[static_cast<size_t>(i)]->GetBoundingBox(); });
    for (mcToolpath* child : m_children)
        m_boundingBox.AddBox(child->GetBoundingBox());
}

bool mcCompositeToolpath::Draw(b3dGraphicsView* view)
{
    if (!view)
        return false;
    if (m_drawMoves) {
        // In a tiled job one point runs through the children: each starts where the last ended.
        gePoint3 start(DBL_MAX, DBL_MAX, DBL_MAX);
        mcDicedPanelManager* panels = theToolpathManager.GetPanelManager(false);
        if (panels && panels->IsEnabled() && panels->GetCurrentPanel() >= 0)
            start = {m_posData.m_homeX, m_posData.m_homeY, m_posData.m_homeZ};
        auto walk = [&](mcDrawPass& pass) {
            for (size_t i = 0; i < m_children.size(); ++i) {
                mcToolpath* child = m_children[i];
                const bool ok =
                    dynamic_cast<mcCompositeToolpath*>(child) ? child->Draw(view) : child->DrawMoves(view, start);
                if (!ok)
                    return false;
                const double part = static_cast<double>(i + 1) / static_cast<double>(m_children.size());
                if (pass.full && i + 1 < m_children.size() && pass.full(part, pass.batch.GetInnerPointCount())) {
                    pass.done = part;
                    pass.inner = pass.batch.GetInnerPointCount();
                    return true;
                }
            }
            return true;
        };
        // A view that keeps batches gets all the children in one batch, kept while none of them
        // changes: a batch (and a buffer in the window) per child cost a paint as much again for
        // every child. A tiled job clips each child to the tile, a wrapped one is walked each time.
        const double tolerance = view->GetLineBatchTolerance();
        const bool tiled = start.x != DBL_MAX;
        if (!(tolerance > 0.0) || tiled || mcIsRotaryWrapActive() || view->IsRecordingLineBatch()) {
            b3dLineBatch none;
            mcDrawPass pass{none, nullptr};
            if (!walk(pass))
                return false;
        } else {
            view->SetDepthTest(false);
            const mcToolpathShowOptions& show = mcGetToolpathShowOptions();
            mcToolpathDrawCache::Key key;
            key.size = static_cast<int>(m_children.size());
            key.revision = GetChildrenDrawRevision();
            key.rapids = show.showRapids;
            key.plunges = show.showPlunges;
            key.retracts = show.showRetracts;
            key.start = start;
            key.startZ = m_posData.GetStartZ(0.0);
            key.safeZ = m_posData.GetSafeZ();
            key.tolerance = tolerance;
            // Many moves are walked side by side, each child (or block of a large child's moves)
            // into a piece of its own, joined into the very batch the walk child by child makes.
            std::vector<mcDrawPart> parts;
            bool split = false;
            auto kept = [&](mcDrawPass& pass) {
                if (!split) {
                    split = true;
                    size_t bytes = 0;
                    if (mcCanWalkSideBySide() && (!AddItemParts(m_children, parts, bytes) || !mcWalkSideBySide(bytes)))
                        parts.clear();
                }
                if (parts.size() > 1)
                    return mcDrawPartsSideBySide(parts, start, pass);
                return walk(pass);
            };
            // Many moves are walked on a worker when the view takes batches made so, from parts
            // found here with the moves as they are now (not when a child composite marks its
            // feed points, which only the walk into the view draws).
            const auto aside = [&](mcDrawAside& made) {
                std::vector<mcDrawPart> away;
                size_t bytes = 0;
                if (!AddItemParts(m_children, away, bytes) || bytes < mcToolpathDrawCache::asideBytes)
                    return false;
                for (const mcDrawPart& part : away)
                    if (part.toolpath)
                        made.reads.push_back(part.toolpath);
                std::sort(made.reads.begin(), made.reads.end());
                made.reads.erase(std::unique(made.reads.begin(), made.reads.end()), made.reads.end());
                made.walk = [away = std::move(away), start](mcDrawPass& pass) {
                    return mcDrawPartsSideBySide(away, start, pass);
                };
                return true;
            };
            if (!mcDrawKeptBatch(m_drawCache, view, key, kept, aside))
                return false;
        }
    }
    if (m_drawFeedPoints)
        for (mcToolpath* child : m_children)
            if (!child->DrawFeedPoints(view))
                return false;
    return true;
}

uint64_t mcCompositeToolpath::GetChildrenDrawRevision() const
{
    utHashMix hash;
    for (const mcToolpath* child : m_children) {
        if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(child)) {
            hash.Add(composite->GetChildrenDrawRevision());
            hash.Add((composite->m_drawMoves ? 1u : 0u) | (composite->m_drawFeedPoints ? 2u : 0u));
        } else {
            hash.Add(reinterpret_cast<uintptr_t>(child->GetMoveBuffer()));
            hash.Add(static_cast<uint64_t>(child->GetMoveBufferSize()));
            hash.Add(child->GetMovesRevision());
        }
        hash.AddDouble(child->GetPosData().GetStartZ(0.0));
        hash.AddDouble(child->GetPosData().GetSafeZ());
    }
    return hash.Get();
}

bool mcCompositeToolpath::TransformMoves(const geMatrix3& matrix)
{
    bool ok = true;
    for (mcToolpath* child : m_children)
        ok = child->TransformMoves(matrix) && ok;
    ChildrenChanged();
    return ok;
}

bool mcCompositeToolpath::OffsetCuttingDepth(const mcToolpathPosData& posData, double dz)
{
    bool ok = true;
    for (mcToolpath* child : m_children)
        ok = child->OffsetCuttingDepth(posData, dz) && ok;
    // The whole takes the new position data too, and the children start where the one before ends.
    m_posData = posData;
    ChainChildren(GetHome());
    ChildrenChanged();
    return ok;
}

void mcCompositeToolpath::ScaleMoves(double factor)
{
    for (mcToolpath* child : m_children)
        child->ScaleMoves(factor);
    ChildrenChanged();
}

void mcCompositeToolpath::ClampMinimumZ(double level)
{
    for (mcToolpath* child : m_children)
        child->ClampMinimumZ(level);
    ChildrenChanged();
}

void mcCompositeToolpath::CollectMoveStatistics(mcMoveStatistics& stats)
{
    for (mcToolpath* child : m_children)
        child->CollectMoveStatistics(stats);
}

bool mcCompositeToolpath::SetStartPosition(const mcMovePoint& point)
{
    mcToolpath::SetStartPosition(point);
    if (!m_children.empty())
        m_children.front()->SetStartPosition(point);
    return true;
}

mcMovePoint mcCompositeToolpath::GetEndPosition() const
{
    return m_children.empty() ? mcMovePoint::MakeUnset() : m_children.back()->GetEndPosition();
}

mcMovePoint mcCompositeToolpath::GetFirstCutPosition() const
{
    return m_children.empty() ? mcMovePoint::MakeUnset() : m_children.front()->GetFirstCutPosition();
}

geBox2 mcCompositeToolpath::GetCutExtents2D() const
{
    geBox2 box;
    for (const mcToolpath* child : m_children) {
        const geBox2 b = child->GetCutExtents2D();
        if (!b.IsEmpty())
            box.AddBox(b);
    }
    return box;
}

bool mcCompositeToolpath::OutputMoves(mcToolpathOutput* sink, bool firstToolpath, mcSimulationState* state, int level)
{
    if (level < 0 || level >= MaxNesting)
        return false;
    std::unique_ptr<mcSimulationState> owned;
    if (!state) {
        if (!sink)
            return false;
        owned = std::make_unique<mcSimulationState>(this, sink, nullptr);
        state = owned.get();
    }
    if (state->IsFailed())
        return false;
    mcSimulationState::ChildCursor& cursor = state->children[level];
    if (cursor.index < 0)
        cursor.index = 0;
    const int count = static_cast<int>(m_children.size());
    while (cursor.index < count) {
        const int i = cursor.index++;
        mcToolpath* child = m_children[static_cast<size_t>(i)];
        cursor.toolpath = child;
        state->cursor = mcFirstMoveRecord(child->GetMoveBuffer(), child->GetMoveBufferSize(), state->supportsArcs);
        if (!child->OutputMoves(sink, firstToolpath && i == 0, state, level + 1))
            return false;
    }
    // Run out: a sibling composite at this level starts from its own first child.
    cursor.index = -1;
    cursor.toolpath = nullptr;
    return true;
}

bool mcCompositeToolpath::Simulate(cmMeshModel* mesh, int mode, mcToolpathOutput* sink, mcSimulationState* state,
                                   int option, void* listDialog, int level)
{
    if (level < 0 || level >= MaxNesting)
        return false;
    std::unique_ptr<mcToolpathOutput> ownedSink;
    mcDicedPanel* panel = nullptr;
    if (!sink && !(sink = MakeSimulationSink(mesh, mode, option, listDialog, ownedSink, panel)))
        return false;
    std::unique_ptr<mcSimulationState> ownedState;
    if (!state) {
        ownedState = std::make_unique<mcSimulationState>(this, sink, nullptr);
        state = ownedState.get();
    }
    bool ok = !state->IsFailed();
    mcSimulationState::ChildCursor& cursor = state->children[level];
    if (ok && cursor.index < 0)
        cursor.index = 0;
    const int count = static_cast<int>(m_children.size());
    while (ok && cursor.index < count) {
        mcToolpath* child = m_children[static_cast<size_t>(cursor.index)];
        cursor.toolpath = child;
        if (state->cursor < 0)
            state->cursor = mcFirstMoveRecord(child->GetMoveBuffer(), child->GetMoveBufferSize(), state->supportsArcs);
        if (!child->Simulate(mesh, mode, sink, state, option, listDialog, level + 1)) {
            ok = false;
            break;
        }
        if (state->mode != 0) {
            if (state->status == mcSimulationState::Finished && ++cursor.index < count)
                state->status = mcSimulationState::MoreToDo;
            break;
        }
        ++cursor.index;
    }
    if (ok && cursor.index >= count) {
        cursor.index = -1;
        cursor.toolpath = nullptr;
    }
    if (ownedSink) {
        sink->EndOutput();
        if (panel)
            panel->SetOutput(-1, nullptr);
    }
    return ok;
}

void mcCompositeToolpath::Serialize(CArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version;
        ar << static_cast<int32_t>(m_children.size());
        // A pocket holds a child for every region: thousands in a big job.
        for (const mcToolpath* child : m_children) {
            ar.WriteObject(child);
            mcStepLoadSaveProgress();
        }
        return;
    }
    ReadingLevel reading;
    int32_t version = 0;
    ar >> version;
    if (version != Version)
        throw PersistError(L"mcCompositeToolpath::Serialize - wrong version");
    if (s_readingDepth > MaxNesting)
        throw PersistError(L"mcCompositeToolpath::Serialize - nesting too deep");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw PersistError(L"mcCompositeToolpath::Serialize - invalid data");
    ar.CheckCount(static_cast<uint64_t>(count), 1);
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(mcToolpath), &created);
        // Each child belongs to this composite alone: a reference to an object read before is refused.
        if (!obj || !created)
            throw PersistError(L"mcCompositeToolpath::Serialize - invalid object");
        auto* child = static_cast<mcToolpath*>(obj);
        if (auto* composite = dynamic_cast<mcCompositeToolpath*>(child))
            composite->m_parent = this;
        m_children.push_back(child);
        mcStepLoadSaveProgress();
    }
    ChildrenChanged();
}

void mcCompositeToolpath::SetMaterial(const mcMaterialBlock* block)
{
    mcToolpath::SetMaterial(block);
    for (mcToolpath* child : m_children)
        child->SetMaterial(block);
}

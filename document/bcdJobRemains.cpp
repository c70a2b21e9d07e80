#include "document/bcdJobRemains.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadToolpathPreview.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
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
    return m_layers.empty() && m_toolpaths.empty() && m_undo.empty();
}

namespace {
// A toolpath with all the toolpaths inside it.
size_t RemainsToolpathCount(const mcToolpath* toolpath)
{
    size_t count = 1;
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath))
        for (int i = 0; i < composite->GetChildCount(); ++i)
            count += RemainsToolpathCount(composite->GetChild(i));
    return count;
}
}  // namespace

size_t bcdJobRemains::CountPieces() const
{
    size_t pieces = m_undo.size() + m_layers.size();
    for (const mcToolpath* toolpath : m_toolpaths)
        pieces += RemainsToolpathCount(toolpath);
    for (const vcCadLayer* layer : m_layers)
        pieces += static_cast<size_t>(layer->GetObjects().GetCount());
    return pieces;
}

void bcdJobRemains::Free(const std::function<void()>& step)
{
    // The component previews must not look for their components in whichever job is open now.
    const vcCadModelPreview::ClosedJobScope closed(m_outlivingTree);
    auto stepped = [&] {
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
    while (!m_layers.empty()) {
        vcCadLayer* layer = m_layers.front();
        while (vcCadObject* object = layer->GetObjects().RemoveTail()) {
            // A toolpath's preview holds the paths of all its regions: a path at a time.
            if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(object))
                if (vdContourGroup* paths = preview->GetPaths())
                    while (vdContour* path = paths->RemoveFirstContour()) {
                        delete path;
                        stepped();
                    }
            delete object;
            stepped();
        }
        m_layers.pop_front();
        delete layer;
        stepped();
    }
    while (!m_undo.empty()) {
        m_undo.pop_front();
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
}

#include "geometry/vdRegionRunner.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "externallibs/voronoi/vdProgressHook.h"
#include "geometry/geBox2.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "util/utThreadPool.h"

namespace {
constexpr unsigned IdsComputing = 116;

// A worker's progress steps answer "stop" once its run was stopped.
int WorkerCallback(void*, int)
{
    return utThreadPool::StopRequested() ? 0 : 1;
}

enum : unsigned char { kNotRun, kFailed, kDone };
}  // namespace

bool vdPoolHeldByStep()
{
    return IsAppWorking() || vdProgress::ActiveCount() > 0;
}

int vdRunRegions(int count, const std::function<bool(int)>& work, vdProgress* progress)
{
    if (count <= 0)
        return 0;
    std::vector<unsigned char> outcome(static_cast<size_t>(count), kNotRun);
    auto firstNotDone = [&] {
        int first = 0;
        while (first < count && outcome[static_cast<size_t>(first)] == kDone)
            ++first;
        return first;
    };
    utThreadPool& pool = utThreadPool::Shared();
    const bool parallel = pool.ThreadCount() > 1 && count > 1 && !utThreadPool::InTask();

    auto cancelled = [&] { return progress && progress->IsCancelled(); };
    // A cancel pressed before the job began stops it before its first piece, also when the
    // pieces would finish before the first look at the bar.
    if (cancelled())
        return 0;
    if (!parallel) {
        // One piece, one thread, or a run inside a piece: the plain loop on this thread. A lone
        // piece is not handed to a worker either: the caller would only wait for it, and waking
        // a worker costs more than many a small piece.
        for (int i = 0; i < count; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (i > 0 && cancelled())
                break;
            outcome[k] = work(i) ? kDone : kFailed;
            // Inside a piece of an outer run, that run's stop ends this one too.
            if (outcome[k] == kFailed || utThreadPool::StopRequested())
                break;
        }
        return firstNotDone();
    }

    std::vector<std::vector<utHeldMessage>> held(static_cast<size_t>(count));
    auto task = [&](int i) {
        const size_t k = static_cast<size_t>(i);
        utHoldMessages hold(held[k]);
        vdProgressHook hook;
        hook.m_callback = &WorkerCallback;
        vdProgressHook::ThreadScope scope(hook);
        // A piece cut short by the cancel counts as not run.
        const bool ok = work(i);
        outcome[k] = utThreadPool::StopRequested() ? kNotRun : ok ? kDone : kFailed;
    };

    std::unique_ptr<vdProgress> own;
    if (!progress && vdProgress::ActiveCount() == 0)
        own = std::make_unique<vdProgress>(utGetString(IdsComputing));
    vdProgress* bar = progress ? progress : own.get();
    pool.Run(count, task, [&] { return !bar || bar->Update(); });
    if (own)
        own->Close();

    const int first = firstNotDone();
    for (int i = 0; i < count && i <= first; ++i)
        utShowHeldMessages(held[static_cast<size_t>(i)]);
    return first;
}

bool vdRunBlocks(size_t count, size_t block, const std::function<void(size_t, size_t, bool)>& work,
                 vdProgress* progress, bool cancellable)
{
    if (count == 0)
        return true;
    block = std::max<size_t>(block, 1);
    const size_t blocks = (count + block - 1) / block;
    utThreadPool& pool = utThreadPool::Shared();
    if (blocks < 2 || pool.ThreadCount() < 2 || utThreadPool::InTask()) {
        work(0, count, false);
        return true;
    }
    return pool.Run(
        static_cast<int>(blocks),
        [&](int b) {
            const size_t begin = static_cast<size_t>(b) * block;
            work(begin, std::min(count, begin + block), true);
        },
        [progress, cancellable] {
            if (progress)
                return progress->Update() || !cancellable;
            vdProgress::Beat();
            return !cancellable || !vdProgress::CancelRequested();
        });
}

std::unique_ptr<vdContourGroup> vdJoinRegions(int count, const std::function<vdContourGroup*(int)>& make,
                                              vdProgress* progress)
{
    std::vector<std::unique_ptr<vdContourGroup>> parts(static_cast<size_t>(std::max(count, 0)));
    const int reached = vdRunRegions(
        count,
        [&](int i) {
            auto& part = parts[static_cast<size_t>(i)];
            part.reset(make(i));
            return part && !part->IsEmpty();
        },
        progress);
    if (count <= 0 || reached < count)
        return nullptr;
    auto result = std::make_unique<vdContourGroup>();
    for (auto& part : parts)
        result->TakeContours(part.release());
    return result;
}

std::vector<std::unique_ptr<vdContourGroup>> vdSplitByReach(const vdContourGroup& group, double reach)
{
    const std::vector<vdContour*> contours(group.GetContours().begin(), group.GetContours().end());
    const size_t n = contours.size();
    std::vector<geBox2> boxes(n);
    for (size_t i = 0; i < n; ++i) {
        boxes[i] = contours[i]->GetExtents();
        if (!boxes[i].IsEmpty()) {
            boxes[i].minX -= reach;
            boxes[i].minY -= reach;
            boxes[i].maxX += reach;
            boxes[i].maxY += reach;
        }
    }
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t{0});
    auto find = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // The lower root wins, so that each cluster is named by its first contour.
    auto unite = [&](size_t a, size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    };
    // Sweep along x: a box meets only those that start before it ends.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i) {
        if (boxes[i].IsEmpty())
            unite(i, 0);  // nothing to place it by: it goes with the first
        else
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return boxes[a].minX < boxes[b].minX || (boxes[a].minX == boxes[b].minX && a < b);
    });
    // The pairs that meet are found side by side (each block of boxes keeps its own) and joined
    // afterwards: the clusters, named by their first contours, do not depend on the order. A block
    // keeps only the pairs that join two of its own groups so far, so boxes piled on one another
    // (copies pasted in place) cost no more than one pair per box and not one per pair of boxes.
    constexpr size_t kSweepBlock = 4096;
    std::vector<std::vector<std::pair<size_t, size_t>>> meets((order.size() + kSweepBlock - 1) / kSweepBlock);
    vdRunBlocks(
        order.size(), kSweepBlock,
        [&](size_t begin, size_t end, bool) {
            std::vector<std::pair<size_t, size_t>>& found = meets[begin / kSweepBlock];
            std::unordered_map<size_t, size_t> up;
            auto root = [&](size_t i) {
                for (;;) {
                    const auto it = up.find(i);
                    if (it == up.end())
                        return i;
                    const auto next = up.find(it->second);
                    if (next == up.end())
                        return it->second;
                    i = it->second = next->second;  // halves the path
                }
            };
            for (size_t k = begin; k < end; ++k) {
                const geBox2& a = boxes[order[k]];
                for (size_t m = k + 1; m < order.size() && boxes[order[m]].minX <= a.maxX; ++m) {
                    const geBox2& b = boxes[order[m]];
                    if (b.minY > a.maxY || a.minY > b.maxY)
                        continue;
                    const size_t ra = root(order[k]), rb = root(order[m]);
                    if (ra == rb)
                        continue;
                    up[std::max(ra, rb)] = std::min(ra, rb);
                    found.emplace_back(order[k], order[m]);
                }
            }
        },
        nullptr, false);
    for (const auto& found : meets)
        for (const auto& [a, b] : found)
            unite(a, b);
    std::vector<std::unique_ptr<vdContourGroup>> clusters;
    std::vector<size_t> slot(n, n);
    for (size_t i = 0; i < n; ++i) {
        // A group deletes an empty contour it is given, even one it does not own: an empty
        // contour, which no offset turns into anything, stays out of every cluster.
        if (contours[i]->IsEmpty())
            continue;
        const size_t root = find(i);
        if (slot[root] == n) {
            slot[root] = clusters.size();
            clusters.push_back(std::make_unique<vdContourGroup>(false));
        }
        clusters[slot[root]]->AddContour(contours[i]);
    }
    return clusters;
}

// Runs the independent pieces of a geometry job (the regions of a pocket, groups of contours far
// enough apart) on the program's thread pool, with the outcome the same as running them one
// after the other: the caller keeps each piece's result in its own slot and merges the slots in
// index order, the messages the pieces ask for are shown afterwards in that order (and only up to
// the first piece that failed, as a run in order would have stopped there), and the user's
// cancel stops every piece at its next progress step.
#pragma once
#include <functional>
#include <memory>
#include <vector>

class vdContourGroup;
class vdProgress;

// Whether a long step holds the program's pool: an operation under its bar (the program's working
// flag, or a bar of the geometry's own). Work for the views (a paint) then runs on the calling
// thread rather than wait behind the step's pieces in the pool's queue.
bool vdPoolHeldByStep();

// work(i) answers false when piece i failed. Answers the index of the first piece that failed or
// did not run because the user cancelled; count when every piece succeeded. progress: the job's
// bar, or none (a bar is then shown while pieces run on workers, if no other bar is up).
int vdRunRegions(int count, const std::function<bool(int)>& work, vdProgress* progress);

// Makes a group for every piece with make(i) (an owned new group) on the pool and joins their
// contours, in index order, into one group. A piece that makes none, or an empty one, fails the
// whole: answers none then, and when the user cancelled.
std::unique_ptr<vdContourGroup> vdJoinRegions(int count, const std::function<vdContourGroup*(int)>& make,
                                              vdProgress* progress);

// Runs work(begin, end, sideBySide) over [0, count) in blocks of `block` items: on the program's
// pool when there is more than one block and more than one thread, else once over everything on
// the calling thread (sideBySide false: the work may pump the bar itself, as a plain loop would).
// Side by side a block must not touch the window (it asks utThreadPool::StopRequested() to stop
// early), each block writes only its own items' slots, and the calling thread moves the bar on
// meanwhile: progress's when given, else the running operation's. False when the user cancelled
// while blocks ran side by side (the blocks not yet started did not run); work that must not be
// left half done is not cancellable, and always runs to its end.
bool vdRunBlocks(size_t count, size_t block, const std::function<void(size_t, size_t, bool)>& work,
                 vdProgress* progress, bool cancellable = true);

// vdRunBlocks for work on each item on its own: work(k) for every k of [0, count).
template <typename Work>
bool vdRunEach(size_t count, size_t block, Work&& work, vdProgress* progress, bool cancellable = true)
{
    return vdRunBlocks(
        count, block,
        [&work](size_t begin, size_t end, bool) {
            for (size_t k = begin; k < end; ++k)
                work(k);
        },
        progress, cancellable);
}

// Splits a group into clusters that an offset of up to `reach` (world units) computes apart:
// contours whose boxes, grown by reach, touch or overlap (nested ones among them) share a
// cluster. Clusters come in the order of their first contour and keep the group's order
// inside; they do not own their contours. A group that is one cluster gives one. Empty
// contours are left out.
std::vector<std::unique_ptr<vdContourGroup>> vdSplitByReach(const vdContourGroup& group, double reach);

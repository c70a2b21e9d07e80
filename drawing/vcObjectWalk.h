// Walking many drawing objects in order: each object's first line (where it keeps what the
// selection reads, see vcCadObject) is asked of memory a few objects ahead, so the reads overlap.
// Objects made one after the other lie side by side in their pool and the processor streams them
// anyway; objects made at different times (after edits, undo, paste) may lie anywhere, and read
// one at a time each would wait for memory in turn.
#pragma once
#include <iterator>

template <class Iterator, class Fn>
void vcForEachObjectAhead(Iterator first, Iterator last, Fn fn)
{
    constexpr int kAhead = 8;
    Iterator ahead = first;
    for (int i = 0; i < kAhead && ahead != last; ++i)
        ++ahead;
    for (; first != last; ++first) {
        if (ahead != last) {
            __builtin_prefetch(*ahead);
            ++ahead;
        }
        fn(*first);
    }
}

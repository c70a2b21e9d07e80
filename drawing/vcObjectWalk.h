// Walking many drawing objects in order: each object's first bytes are asked of memory a few
// objects ahead, so the reads overlap. The objects of a large drawing lie far apart (each with
// its contour and spans between it and the next), and read one at a time each would wait for
// memory in turn.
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
            const char* bytes = reinterpret_cast<const char*>(*ahead);
            __builtin_prefetch(bytes);
            __builtin_prefetch(bytes + 64);  // the state word and the selection's place
            ++ahead;
        }
        fn(*first);
    }
}

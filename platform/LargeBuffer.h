// Growing large buffers without paying a page fault for every 4 KB of fresh memory: once a
// buffer passes a few megabytes, its storage is asked to be backed by huge pages. Only advice to
// the system: where it keeps huge pages off, the memory works the same, page by page.
#pragma once
#include <cstddef>
#include <vector>

// Asks that the whole 2 MB pages inside [p, p + bytes) be backed by huge pages.
void AdviseHugePages(void* p, std::size_t bytes);

// Makes room for at least `needed` elements, growing by doubling; a large new buffer is advised
// before it is first touched. The contents are kept.
template <class T>
void GrowLarge(std::vector<T>& v, std::size_t needed)
{
    if (needed <= v.capacity())
        return;
    constexpr std::size_t kAdviseBytes = std::size_t(4) << 20;
    std::size_t capacity = v.capacity() < 64 ? 64 : v.capacity() * 2;
    if (capacity < needed)
        capacity = needed;
    if (capacity * sizeof(T) < kAdviseBytes) {
        v.reserve(capacity);
        return;
    }
    std::vector<T> bigger;
    bigger.reserve(capacity);
    AdviseHugePages(bigger.data(), capacity * sizeof(T));
    bigger.insert(bigger.end(), v.begin(), v.end());
    v.swap(bigger);
}

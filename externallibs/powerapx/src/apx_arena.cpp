#include "externallibs/powerapx/src/apx_arena.h"

#include <algorithm>
#include <cstdlib>

#include "util/utLargeAllocator.h"

namespace apx {

namespace {
constexpr std::size_t kSmallest = 4096;
constexpr int kClasses = 11;  // 4 KB .. 4 MB, doubling; larger buffers are allocated as usual
constexpr std::size_t kLargest = kSmallest << (kClasses - 1);
constexpr std::size_t kLargestArenaBlock = std::size_t{1} << 20;
// Bytes of released blocks a thread keeps for its next fits.
constexpr std::size_t kKeptBytes = std::size_t{128} << 20;

// The size class of a block of at least size bytes (at most kLargest).
int ClassOf(std::size_t size) {
    int c = 0;
    for (std::size_t s = kSmallest; s < size; s *= 2) ++c;
    return c;
}
std::size_t ClassSize(int c) { return kSmallest << c; }

// The blocks a thread keeps, by size class; freed with the thread. A block released on another
// thread than the one that took it simply joins that thread's blocks.
struct BlockCache {
    std::vector<char*> free[kClasses];
    std::size_t bytes = 0;
    ~BlockCache() {
        for (auto& list : free)
            for (char* b : list) std::free(b);
        gone = true;
    }
    static thread_local bool gone;
};
thread_local bool BlockCache::gone = false;

BlockCache& Cache() {
    thread_local BlockCache cache;
    return cache;
}

// A block of class c, kept or fresh.
char* TakeBlock(int c) {
    if (!BlockCache::gone) {
        BlockCache& cache = Cache();
        auto& list = cache.free[c];
        if (!list.empty()) {
            char* b = list.back();
            list.pop_back();
            cache.bytes -= ClassSize(c);
            return b;
        }
    }
    char* b = static_cast<char*>(std::malloc(ClassSize(c)));
    if (!b) throw std::bad_alloc();
    return b;
}

void GiveBlock(char* b, int c) {
    if (!BlockCache::gone) {
        BlockCache& cache = Cache();
        if (cache.bytes + ClassSize(c) <= kKeptBytes) {
            cache.free[c].push_back(b);
            cache.bytes += ClassSize(c);
            return;
        }
    }
    std::free(b);
}

class BlockResource : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        if (align > alignof(std::max_align_t)) throw std::bad_alloc();
        // Larger buffers come on huge pages from the shared large-array allocator, which keeps
        // them for the next request of their size: a first fit touches tens of megabytes in a
        // few dozen page faults, a later one in none.
        if (bytes > kLargest) return utLarge::Allocate(bytes);
        if (bytes < kSmallest) {
            void* p = std::malloc(std::max<std::size_t>(bytes, 1));
            if (!p) throw std::bad_alloc();
            return p;
        }
        return TakeBlock(ClassOf(bytes));
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t) override {
        if (bytes > kLargest)
            utLarge::Free(p, bytes);
        else if (bytes < kSmallest)
            std::free(p);
        else
            GiveBlock(static_cast<char*>(p), ClassOf(bytes));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};
}  // namespace

std::pmr::memory_resource* BufferResource() {
    static BlockResource resource;
    return &resource;
}

void* Arena::Grow(std::size_t size, std::size_t align) {
    if (next_ == 0) next_ = kSmallest;
    const std::size_t want = size + align;
    std::size_t blockSize = next_;
    while (blockSize < want && blockSize < kLargestArenaBlock) blockSize *= 2;
    char* data;
    if (blockSize >= want) {
        data = TakeBlock(ClassOf(blockSize));
    } else {
        // A record larger than any block: a block of its own.
        blockSize = want;
        data = static_cast<char*>(std::malloc(blockSize));
        if (!data) throw std::bad_alloc();
    }
    blocks_.push_back({data, blockSize});
    next_ = std::min(blockSize * 2, kLargestArenaBlock);
    cur_ = data;
    end_ = data + blockSize;
    return Allocate(size, align);
}

Arena::~Arena() {
    for (const Block& b : blocks_) {
        if (b.size <= kLargestArenaBlock && ClassSize(ClassOf(b.size)) == b.size)
            GiveBlock(b.data, ClassOf(b.size));
        else
            std::free(b.data);
    }
}

}  // namespace apx

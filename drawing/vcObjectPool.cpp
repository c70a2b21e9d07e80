#include "drawing/vcObjectPool.h"

#include <cstdint>
#include <mutex>
#include <new>

#include "platform/LargeBuffer.h"
#include "platform/Sanitizers.h"

namespace {

#if ZENTU_ADDRESS_SANITIZER
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

constexpr std::size_t kBlockBytes = vcObjectPool::kBlockBytes;
// Slots are whole multiples of this, and the first slot starts on a cache line, so an object's
// first 32 bytes (where it keeps what the selection reads) never straddle two lines.
constexpr std::size_t kGrain = 32;
constexpr std::size_t kClasses = vcObjectPool::kLargestObject / kGrain;

struct FreeSlot {
    FreeSlot* next;
};

// At the start of its block; the slots follow.
struct alignas(64) Block {
    Block* prevWithFree = nullptr;  // among its size's blocks with freed slots
    Block* nextWithFree = nullptr;
    Block* prev = nullptr;  // among all its size's blocks
    Block* next = nullptr;
    FreeSlot* free = nullptr;  // freed slots, the last freed first
    std::size_t live = 0;      // objects in the block
    std::size_t carved = 0;    // slots carved from the start
};
static_assert(sizeof(Block) == 64);

struct SizeClass {
    mutable std::mutex lock;
    Block* blocks = nullptr;
    Block* carving = nullptr;   // the block new slots are carved from
    Block* withFree = nullptr;  // blocks with freed slots
    std::size_t blockCount = 0;
    std::size_t objects = 0;
};

std::size_t ClassOf(std::size_t bytes)
{
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

std::size_t SlotBytes(std::size_t cls)
{
    return (cls + 1) * kGrain;
}

std::size_t SlotsPerBlock(std::size_t cls)
{
    return (kBlockBytes - sizeof(Block)) / SlotBytes(cls);
}

Block* BlockOf(void* p)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
}

// A block on a 2 MB boundary: twice the room mapped, the rest given back.
Block* MapBlock(bool hugePages)
{
    auto* mapped = static_cast<char*>(MapPages(2 * kBlockBytes));
    if (!mapped)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    char* block = mapped + (aligned - start);
    if (block > mapped)
        UnmapPages(mapped, static_cast<std::size_t>(block - mapped));
    if (const auto tail = static_cast<std::size_t>(mapped + 2 * kBlockBytes - (block + kBlockBytes)); tail > 0)
        UnmapPages(block + kBlockBytes, tail);
    if (hugePages)
        AdviseHugePages(block, kBlockBytes);
    return new (block) Block;
}

// A block goes into, or out of, one of its size's two lists: all its blocks, or those with freed
// slots (each list has links of its own in the block).
struct Links {
    Block* Block::*prev;
    Block* Block::*next;
};
constexpr Links kAll{&Block::prev, &Block::next};
constexpr Links kWithFree{&Block::prevWithFree, &Block::nextWithFree};

void Link(Block*& head, Block* b, Links links)
{
    b->*links.prev = nullptr;
    b->*links.next = head;
    if (head)
        head->*links.prev = b;
    head = b;
}

void Unlink(Block*& head, Block* b, Links links)
{
    Block* prev = b->*links.prev;
    Block* next = b->*links.next;
    (prev ? prev->*links.next : head) = next;
    if (next)
        next->*links.prev = prev;
    b->*links.prev = b->*links.next = nullptr;
}

void AddBlock(SizeClass& c, Block* b)
{
    Link(c.blocks, b, kAll);
    ++c.blockCount;
}

void DropBlock(SizeClass& c, Block* b)
{
    Unlink(c.blocks, b, kAll);
    --c.blockCount;
    UnmapPages(b, kBlockBytes);
}

}  // namespace

struct vcObjectPool::SizeClasses {
    SizeClass classes[kClasses];
};

vcObjectPool::vcObjectPool() : m_classes(std::make_unique<SizeClasses>()) {}

vcObjectPool::~vcObjectPool()
{
    for (SizeClass& c : m_classes->classes)
        while (c.blocks)
            DropBlock(c, c.blocks);
}

vcObjectPool& vcObjectPool::Objects()
{
    static vcObjectPool* const pool = new vcObjectPool;
    return *pool;
}

bool vcObjectPool::Pooling()
{
    return kPooling;
}

void* vcObjectPool::Take(std::size_t bytes)
{
    if (!kPooling || bytes > kLargestObject)
        return ::operator new(bytes);
    const std::size_t cls = ClassOf(bytes);
    SizeClass& c = m_classes->classes[cls];
    std::lock_guard<std::mutex> guard(c.lock);
    if (Block* b = c.withFree) {
        FreeSlot* slot = b->free;
        b->free = slot->next;
        if (!b->free)
            Unlink(c.withFree, b, kWithFree);
        ++b->live;
        ++c.objects;
        return slot;
    }
    if (!c.carving || c.carving->carved == SlotsPerBlock(cls)) {
        // A size that fills more than one block holds a large drawing: huge pages spare a walk
        // over it a look-up of the page tables every few objects.
        c.carving = MapBlock(c.blockCount > 0);
        AddBlock(c, c.carving);
    }
    Block* b = c.carving;
    void* slot = reinterpret_cast<char*>(b + 1) + b->carved * SlotBytes(cls);
    ++b->carved;
    ++b->live;
    ++c.objects;
    return slot;
}

void vcObjectPool::Give(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (!kPooling || bytes > kLargestObject) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = m_classes->classes[ClassOf(bytes)];
    Block* b = BlockOf(p);
    std::lock_guard<std::mutex> guard(c.lock);
    --c.objects;
    if (--b->live > 0) {
        auto* slot = static_cast<FreeSlot*>(p);
        slot->next = b->free;
        if (!b->free)
            Link(c.withFree, b, kWithFree);
        b->free = slot;
        return;
    }
    // The block's last object: its freed slots are forgotten with it.
    if (b->free)
        Unlink(c.withFree, b, kWithFree);
    b->free = nullptr;
    b->carved = 0;
    if (b != c.carving)
        DropBlock(c, b);
}

vcObjectPool::Figures vcObjectPool::Measure() const
{
    Figures figures;
    for (const SizeClass& c : m_classes->classes) {
        std::lock_guard<std::mutex> guard(c.lock);
        figures.blocks += c.blockCount;
        figures.objects += c.objects;
    }
    return figures;
}

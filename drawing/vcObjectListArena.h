// The nodes of an object list, carved one after the other out of blocks the list owns instead of
// taken one by one from the heap. A layer's objects, or a selection of them, walked in order
// then read memory that lies together, whatever else was made between the objects; and when the
// list is empty the blocks are used again from their start, so a selection made anew lies in
// order again however it was changed before.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class vcObjectListArena {
public:
    vcObjectListArena() = default;
    vcObjectListArena(const vcObjectListArena&) = delete;
    vcObjectListArena& operator=(const vcObjectListArena&) = delete;

    // Room for one node of `bytes` (every node of a list has the same size).
    void* Take(std::size_t bytes);
    void Give(void* node) noexcept;

private:
    struct Free {
        Free* next;
    };
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t nodes;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;  // the block being carved
    std::size_t m_used = 0;   // nodes carved from it
    std::size_t m_nodeBytes = 0;
    std::size_t m_live = 0;
    Free* m_free = nullptr;
};

// The allocator of an object list's nodes: from the list's arena (anything but a single node from
// the heap, as the standard allocator would).
template <class T>
class vcObjectListAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;

    explicit vcObjectListAllocator(vcObjectListArena* arena) noexcept : m_arena(arena) {}
    template <class U>
    vcObjectListAllocator(const vcObjectListAllocator<U>& other) noexcept : m_arena(other.Arena())
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n == 1)
            return static_cast<T*>(m_arena->Take(sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            m_arena->Give(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    vcObjectListArena* Arena() const noexcept { return m_arena; }

    template <class U>
    bool operator==(const vcObjectListAllocator<U>& other) const noexcept
    {
        return m_arena == other.Arena();
    }

private:
    vcObjectListArena* m_arena;
};

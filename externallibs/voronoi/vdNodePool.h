// Nodes of the Voronoi builder's beach line and its circle events, recycled. A diagram of a few
// hundred thousand chords makes and drops millions of them one at a time; taking each from the
// heap and giving it back cost the sweep more than a tenth of its time. The pool hands them out
// of large blocks and keeps the dropped ones for the next, one free list per node size, and
// gives everything back when the builder goes. One builder, one thread, so no lock.
//
// The blocks grow from small ones (a diagram of a few sites takes little) to blocks of the size
// the large-array allocator keeps for reuse, so the next big diagram finds its nodes' memory
// already backed instead of faulting in fresh pages.
#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "util/utLargeAllocator.h"

class vdNodePool {
public:
    vdNodePool() = default;
    vdNodePool(const vdNodePool&) = delete;
    vdNodePool& operator=(const vdNodePool&) = delete;
    ~vdNodePool()
    {
        for (const auto& [block, bytes] : m_blocks)
            utLarge::Free(block, bytes);
    }

    void* Allocate(std::size_t bytes)
    {
        Size& size = SizeOf(bytes);
        if (size.free) {
            Free* node = size.free;
            size.free = node->next;
            return node;
        }
        if (size.left == 0) {
            const std::size_t block = size.blockBytes;
            size.next = static_cast<char*>(utLarge::Allocate(block));
            try {
                m_blocks.emplace_back(size.next, block);
            } catch (...) {
                utLarge::Free(size.next, block);
                size.next = nullptr;
                throw;
            }
            size.left = block / size.bytes;
            if (size.blockBytes < kLargestBlock)
                size.blockBytes *= 2;
        }
        void* node = size.next;
        size.next += size.bytes;
        --size.left;
        return node;
    }
    void Release(void* node, std::size_t bytes)
    {
        Size& size = SizeOf(bytes);
        Free* free = static_cast<Free*>(node);
        free->next = size.free;
        size.free = free;
    }

    // A standard allocator on the pool for containers of single nodes; anything else (an array)
    // comes from the heap.
    template <typename T>
    class Allocator {
    public:
        using value_type = T;

        explicit Allocator(vdNodePool& pool) : m_pool(&pool) {}
        template <typename U>
        Allocator(const Allocator<U>& that) : m_pool(that.m_pool)
        {
        }

        T* allocate(std::size_t n)
        {
            if (n == 1)
                return static_cast<T*>(m_pool->Allocate(sizeof(T)));
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n)
        {
            if (n == 1)
                m_pool->Release(p, sizeof(T));
            else
                ::operator delete(p);
        }
        template <typename U>
        bool operator==(const Allocator<U>& that) const
        {
            return m_pool == that.m_pool;
        }
        template <typename U>
        bool operator!=(const Allocator<U>& that) const
        {
            return m_pool != that.m_pool;
        }

    private:
        template <typename U>
        friend class Allocator;
        vdNodePool* m_pool;
    };

private:
    static constexpr std::size_t kFirstBlock = std::size_t(16) << 10;
    // The smallest block the large-array allocator maps and keeps.
    static constexpr std::size_t kLargestBlock = utLarge::kThreshold;
    static constexpr std::size_t kAlign = alignof(std::max_align_t);

    struct Free {
        Free* next;
    };
    struct Size {
        std::size_t bytes = 0;
        std::size_t blockBytes = kFirstBlock;
        Free* free = nullptr;
        char* next = nullptr;
        std::size_t left = 0;
    };

    Size& SizeOf(std::size_t bytes)
    {
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        for (Size& size : m_sizes)
            if (size.bytes == bytes)
                return size;
        m_sizes.emplace_back();
        m_sizes.back().bytes = bytes;
        return m_sizes.back();
    }

    std::vector<Size> m_sizes; // a node size or two
    std::vector<std::pair<void*, std::size_t>> m_blocks;
};

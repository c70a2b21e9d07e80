#pragma once
// Memory for the many small records of one curve's fit (vertices, band parts, band nodes, boundary
// pieces): carved from a few large blocks and given back all at once when the curve goes, instead
// of one allocation and one release each. Records placed here are never destroyed one by one, so
// they must hold nothing that needs freeing. Released blocks are kept for the thread's next fits
// (up to a bound), so a fit after the first touches little fresh memory.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace apx {

class Arena : public std::pmr::memory_resource {
public:
    Arena() = default;
    ~Arena() override;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* Allocate(std::size_t size, std::size_t align) {
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(cur_) + align - 1) & ~(std::uintptr_t{align} - 1);
        if (cur_ && at + size <= reinterpret_cast<std::uintptr_t>(end_)) {
            cur_ = reinterpret_cast<char*>(at + size);
            return reinterpret_cast<void*>(at);
        }
        return Grow(size, align);
    }
    template <class T, class... A>
    T* New(A&&... args) {
        return ::new (Allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
    }

private:
    void* do_allocate(std::size_t bytes, std::size_t align) override { return Allocate(bytes, align); }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void* Grow(std::size_t size, std::size_t align);

    struct Block {
        char* data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    std::size_t next_ = 0;  // size of the next block
};

// Memory for the large working lists of a fit (boundaries, node and part lists, grid entries):
// blocks of the same sizes kept for the thread's next fits, as the arenas' blocks are. Safe to
// use from any thread.
std::pmr::memory_resource* BufferResource();

// A record in an arena: the arena owns it, the pointer only refers to it.
template <class T>
class ArenaPtr {
public:
    ArenaPtr() = default;
    ArenaPtr(T* p) : p_(p) {}  // NOLINT: assigned from Arena::New
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { p_ = nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace apx

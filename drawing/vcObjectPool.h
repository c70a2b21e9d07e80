// The drawing objects' own memory. Objects (not their geometry) are carved one after the other out
// of 2 MB blocks kept for objects of their size, so a drawing's objects lie next to each other in
// the order they were made instead of between their contours and spans. A walk over a layer or
// the selection reads a few bytes of each object (its state word, its place in the selection, its
// sheet); with the objects side by side those bytes come in whole lines and pages, where they
// would otherwise cost a scattered read each.
//
// Room freed is taken again first, the last freed first; a block whose objects have all gone goes
// back to the system, except the block being carved, which starts again from its beginning. A
// size's blocks after its first are asked to be backed by huge pages. Safe from any thread.
#pragma once
#include <cstddef>
#include <memory>

class vcObjectPool {
public:
    // The largest object a pool keeps; larger ones come from the heap.
    static constexpr std::size_t kLargestObject = 1024;
    static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

    vcObjectPool();
    // Gives every block back to the system: the objects in them must be gone.
    ~vcObjectPool();
    vcObjectPool(const vcObjectPool&) = delete;
    vcObjectPool& operator=(const vcObjectPool&) = delete;

    // The pool the drawing objects are made in (see vcCadObject); never destroyed, so an object
    // freed late in the program's exit still has its pool.
    static vcObjectPool& Objects();
    // Whether pools keep objects in this build: not under AddressSanitizer, which must see each
    // object's memory come and go on its own (Take and Give then use the heap).
    static bool Pooling();

    // Room for an object of `bytes` (aligned for any object); throws std::bad_alloc when there is
    // none.
    void* Take(std::size_t bytes);
    // Gives back room Take gave for an object of the same `bytes`.
    void Give(void* p, std::size_t bytes) noexcept;

    // What the pool holds now.
    struct Figures {
        std::size_t blocks = 0;
        std::size_t objects = 0;
    };
    Figures Measure() const;

private:
    struct SizeClasses;
    std::unique_ptr<SizeClasses> m_classes;
};

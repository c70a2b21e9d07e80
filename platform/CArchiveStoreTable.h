// The objects and classes an archive has written, by address, with the index each was given.
//
// An archive of a large drawing writes millions of objects, and every one must be found again
// should it be referred to a second time. Indices are given out in turn from 1, so the addresses
// are kept in one list in the order written (the index is the place in the list), and an
// open-addressing table of those places finds an address: two arrays that grow by doubling, and
// no allocation for each entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CArchiveStoreTable {
public:
    // The index of p; 0 when it was never added.
    uint32_t Find(const void* p) const;
    // Adds p, which must not be in the table yet, and answers its index: the number of entries
    // with it.
    uint32_t Add(const void* p);
    size_t Size() const { return m_written.size(); }

private:
    size_t Slot(const void* p) const;
    void Grow();

    std::vector<const void*> m_written;  // the address of index i at i - 1
    std::vector<uint32_t> m_slots;       // an index, or 0 for a free slot; a power of two long
    unsigned m_shift = 64;               // 64 less the bits of the slot count
};

// The objects and classes an archive has written, by address, with the index each was given.
//
// An archive of a large drawing writes millions of objects, and every one must be found again
// should it be referred to a second time. Indices are given out in turn from 1, so the addresses
// are kept in one list in the order written (the index is the place in the list), and an
// open-addressing table of those places finds an address: two arrays that grow by doubling, and
// no allocation for each entry. The addresses of one page of memory share a group of slots, and
// each slot also holds the low half of its address, so the search for an object written after its
// neighbour reads slots beside the neighbour's and the list only for a likely match.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class CArchiveStoreTable {
public:
    CArchiveStoreTable();
    ~CArchiveStoreTable();
    CArchiveStoreTable(const CArchiveStoreTable&) = delete;
    CArchiveStoreTable& operator=(const CArchiveStoreTable&) = delete;

    // The index of p; 0 when it was never added.
    uint32_t Find(const void* p) const;
    // Adds p, which must not be in the table yet, and answers its index: the number of entries
    // with it.
    uint32_t Add(const void* p);
    size_t Size() const;

private:
    // Behind a pointer (made on the first Add): every source that writes an archive sees this
    // header, and how the table is laid out is none of theirs.
    struct Arrays;
    std::unique_ptr<Arrays> m_arrays;
};

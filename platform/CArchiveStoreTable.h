// The objects and classes an archive has written, by address, with the index each was given.
//
// An archive of a large drawing writes millions of objects, and every one must be found again
// should it be referred to a second time. Indices are given out in turn from 1; an open-addressing
// table of (address, index) slots finds an address: one array that grows by doubling, and no
// allocation for each entry. The addresses of one page of memory share a group of slots, so the
// search for an object written after its neighbour reads slots beside the neighbour's.
//
// What nothing can refer to again (an object only its owner holds, which a reader refuses to
// take by reference) takes its index without an entry: a drawing's contours hold most of the
// objects of an archive in their spans, and the table then holds only what may be shared.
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
    // Adds p, which must not be in the table yet, and answers its index: the number of indices
    // given with it.
    uint32_t Add(const void* p);
    // Gives the next index to something that is never looked for: only the count grows.
    uint32_t AddUnlisted();
    // The indices given, listed or not.
    size_t Size() const { return m_count; }

private:
    // Behind a pointer (made on the first Add): every source that writes an archive sees this
    // header, and how the table is laid out is none of theirs.
    struct Arrays;
    std::unique_ptr<Arrays> m_arrays;
    size_t m_count = 0;
};

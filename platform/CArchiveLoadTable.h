// The classes and objects an archive has read, by index (classes and objects share one counter
// from 1; index 0 is the null reference).
//
// Reading a large job enters millions of objects, one entry each, and every back-reference looks
// an index up. The entries live in blocks of a fixed size that never move: the table grows by a
// block at a time, without the copy (and the second table beside the first) of a table grown by
// doubling. An entry is a word, the class record or the object (the low bit marks a class), and
// the index the object's own data ended at: twelve bytes. A few blocks of a table gone are kept on
// the thread for the next table (the many small archives of copies and undo states take one block
// each); the rest go back to the heap, where the objects read next take their room: a job's first
// stream, its drawing with the toolpaths' previews, lists millions of objects, and its toolpaths'
// moves come after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CObject;
struct CRuntimeClass;

class CArchiveLoadTable {
public:
    CArchiveLoadTable();
    ~CArchiveLoadTable();
    CArchiveLoadTable(const CArchiveLoadTable&) = delete;
    CArchiveLoadTable& operator=(const CArchiveLoadTable&) = delete;

    size_t Size() const { return m_size; }
    void AddClass(const CRuntimeClass* cls);
    void AddObject(CObject* obj);

    bool IsClass(size_t index) const { return (Ref(index) & kClassBit) != 0; }
    // The class of a class record.
    const CRuntimeClass* Class(size_t index) const
    {
        return reinterpret_cast<const CRuntimeClass*>(Ref(index) & ~kClassBit);
    }
    // The object of an object entry; null for the null reference, a class record, and an object
    // whose reading failed or that its reader dropped.
    CObject* Object(size_t index) const
    {
        const uintptr_t ref = Ref(index);
        return (ref & kClassBit) ? nullptr : reinterpret_cast<CObject*>(ref);
    }
    // Marks an object entry as holding nothing (class records stay).
    void ClearObject(size_t index)
    {
        if (!IsClass(index))
            Slot(index).refs[index & kMask] = 0;
    }
    // An object entry names another object from now on.
    void SetObject(size_t index, CObject* obj)
    {
        if (!IsClass(index))
            Slot(index).refs[index & kMask] = reinterpret_cast<uintptr_t>(obj);
    }
    // The table's size once the object's own data was read; 0 while it is being read.
    size_t End(size_t index) const { return Slot(index).ends[index & kMask]; }
    void SetEnd(size_t index, size_t end) { Slot(index).ends[index & kMask] = static_cast<uint32_t>(end); }

    static constexpr size_t kBlockBits = 13;
    static constexpr size_t kBlockEntries = size_t(1) << kBlockBits;

private:
    static constexpr uintptr_t kClassBit = 1;
    static constexpr size_t kMask = kBlockEntries - 1;
    // Twelve bytes an entry: the words and the ends side by side.
    struct Block {
        uintptr_t refs[kBlockEntries];
        uint32_t ends[kBlockEntries];
    };
    Block& Slot(size_t index) { return *m_blocks[index >> kBlockBits]; }
    const Block& Slot(size_t index) const { return *m_blocks[index >> kBlockBits]; }
    uintptr_t Ref(size_t index) const { return Slot(index).refs[index & kMask]; }
    void Add(uintptr_t ref);

    std::vector<std::unique_ptr<Block>> m_blocks;
    size_t m_size = 0;
};

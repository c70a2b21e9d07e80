// A binary archive over a CFile, byte-compatible with the class library's archive format:
// little-endian primitives, wide strings with the 0xFF 0xFFFE marker, and the object mechanism
// (new class record 0xFFFF + schema + name, class back-reference 0x8000|index, object
// back-reference by index, null 0, big indices 0x7FFF + 32-bit). Classes and objects share one
// index counter that starts at 1.
//
// Output goes straight to the file (CFile buffers through stdio, CMemFile grows its vector), so the
// file's position always matches the archive's. On a plain memory file the writes of primitives
// are made in line, without a call, while the file has room; so are the reads on any memory file
// that reads what it holds (a stream being read too), while it has bytes left.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CArchiveLoadTable.h"
#include "platform/CArchiveStoreTable.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "platform/CObject.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, Mode mode);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    // Raw bytes. Read answers the number of bytes read; ReadExact throws endOfFile when short.
    size_t Read(void* buffer, size_t count);
    void ReadExact(void* buffer, size_t count)
    {
        if (m_memoryIn && m_memoryIn->ReadWithinLength(buffer, count))
            return;
        ReadExactFromFile(buffer, count);
    }
    void Write(const void* buffer, size_t count)
    {
        if (m_memoryOut && m_memoryOut->AppendWithinRoom(buffer, count))
            return;
        WriteToFile(buffer, count);
    }
    void Flush();
    void Close();  // flushes; the archive is unusable afterwards
    void Abort();  // drops buffered output without writing it

    // Bytes from the current position to the end of the stream (loading).
    uint64_t BytesLeft() const;
    // Throws CArchiveException(endOfFile) when count elements of elementSize bytes cannot fit in
    // what is left of the stream: every count read from a file goes through this before use.
    void CheckCount(uint64_t count, size_t elementSize) const;

    // Primitives (no overloads for long or wchar_t: their sizes differ between platforms).
    CArchive& operator<<(bool v) { return Put(static_cast<uint8_t>(v ? 1 : 0)); }  // one byte
    CArchive& operator<<(int8_t v) { return Put(v); }
    CArchive& operator<<(uint8_t v) { return Put(v); }
    CArchive& operator<<(int16_t v) { return Put(v); }
    CArchive& operator<<(uint16_t v) { return Put(v); }
    CArchive& operator<<(int32_t v) { return Put(v); }
    CArchive& operator<<(uint32_t v) { return Put(v); }
    CArchive& operator<<(int64_t v) { return Put(v); }
    CArchive& operator<<(uint64_t v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(std::bit_cast<uint32_t>(v)); }
    CArchive& operator<<(double v) { return Put(std::bit_cast<uint64_t>(v)); }
    CArchive& operator<<(const std::wstring& s);  // wide-string form
    CArchive& operator<<(const wchar_t* s);        // same; without it a literal would go to bool
    CArchive& operator<<(char) = delete;           // say int8_t or uint8_t
    CArchive& operator<<(wchar_t) = delete;        // two bytes on the other platform, four here
    CArchive& operator<<(const char*) = delete;    // archives hold wide strings
    CArchive& operator<<(const CObject* obj) { WriteObject(obj); return *this; }

    CArchive& operator>>(bool& v)
    {
        uint8_t b;
        Get(b);
        v = b != 0;
        return *this;
    }
    CArchive& operator>>(int8_t& v) { return Get(v); }
    CArchive& operator>>(uint8_t& v) { return Get(v); }
    CArchive& operator>>(int16_t& v) { return Get(v); }
    CArchive& operator>>(uint16_t& v) { return Get(v); }
    CArchive& operator>>(int32_t& v) { return Get(v); }
    CArchive& operator>>(uint32_t& v) { return Get(v); }
    CArchive& operator>>(int64_t& v) { return Get(v); }
    CArchive& operator>>(uint64_t& v) { return Get(v); }
    CArchive& operator>>(float& v)
    {
        uint32_t bits;
        Get(bits);
        v = std::bit_cast<float>(bits);
        return *this;
    }
    CArchive& operator>>(double& v)
    {
        uint64_t bits;
        Get(bits);
        v = std::bit_cast<double>(bits);
        return *this;
    }
    CArchive& operator>>(std::wstring& s);  // also accepts the narrow form (no 0xFFFE marker)

    // Object mechanism. ReadObject throws CArchiveException(badClass) when the stored class is not
    // derived from expected (when given), badSchema when the stored schema differs from the
    // registered one, badIndex for a reference to nothing read yet. created (when given) tells
    // whether the object was made by this call (false for null and for back-references), so an
    // owner can refuse a reference to an object someone else already owns.
    void WriteObject(const CObject* obj);
    // An object only its owner holds, which the owner's reader refuses to take by reference
    // (a span of a contour, a contour of a drawing object): the same bytes as WriteObject, but
    // the object is not entered in the table of what was written (only its index is taken), since
    // nothing may refer to it again. Writing it twice writes it whole twice.
    void WriteOwnedObject(const CObject* obj);
    CObject* ReadObject(const CRuntimeClass* expected, bool* created = nullptr);
    // An object of its own that its reader can share with the other readers of this archive: a
    // new object, or null (a reference to an object read before is refused with badIndex). When
    // an object of the same class was read in this archive from the very same bytes (its
    // Serialize read every one of them, and read no object inside it), that one is given again
    // and the copy just read is dropped: a thousand regions of one pocket, each storing the tool
    // they share whole, read one tool. Any later reference to the dropped copy's index names the
    // one given, an object of the same stored bytes.
    std::shared_ptr<CObject> ReadSharedObject(const CRuntimeClass* expected);
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, uint16_t* schema = nullptr);
    // A reader that deletes an object it read while the archive is still being read (an entry it
    // leaves out) says so first: the object, and every object read inside it, leave the table of
    // objects read, so a later back-reference to any of them is a bad index rather than a call on
    // freed memory.
    void ForgetObject(const CObject* obj);

    // How deep objects may nest inside objects when they are read.
    static constexpr int kMaxReadDepth = 1000;

    // Schema of the class record being read, while its object's Serialize runs.
    uint16_t GetObjectSchema() const { return m_schema; }

    // Called every ObjectStepPeriod objects written or read by any archive, so that a file's
    // progress moves on inside one big object too (a preview of thousands of contours); it may
    // throw to end the serialiser. Null for none. A block written whole of more than WritePiece
    // bytes calls it between its pieces too.
    using ObjectStepHook = void (*)();
    static void SetObjectStepHook(ObjectStepHook hook);
    static constexpr uint32_t ObjectStepPeriod = 64;
    static constexpr size_t WritePiece = size_t(4) << 20;

private:
    // An integer, little-endian.
    template <typename T>
    CArchive& Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        if constexpr (std::endian::native == std::endian::little) {
            __builtin_memcpy(bytes, &value, sizeof(T));
        } else {
            for (size_t i = 0; i < sizeof(T); ++i)
                bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
        }
        Write(bytes, sizeof bytes);
        return *this;
    }
    template <typename T>
    CArchive& Get(T& value)
    {
        uint8_t bytes[sizeof(T)];
        ReadExact(bytes, sizeof bytes);
        if constexpr (std::endian::native == std::endian::little) {
            __builtin_memcpy(&value, bytes, sizeof(T));
        } else {
            uint64_t v = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                v |= static_cast<uint64_t>(bytes[i]) << (8 * i);
            value = static_cast<T>(v);
        }
        return *this;
    }
    // The object, or a reference to it when it is listed and already written; a listed object is
    // entered in the table of what was written.
    void StoreObject(const CObject* obj, bool listed);
    void WriteToFile(const void* buffer, size_t count);
    void ReadExactFromFile(void* buffer, size_t count);
    void WriteTag(uint32_t index, bool isClass);
    void CheckLoading() const;
    void CheckStoring() const;
    // Enters what is about to be written under the next index (listed: found again by address).
    void Enter(const void* written, bool listed);
    const CRuntimeClass* ReadClassTag(const CRuntimeClass* expected, uint16_t* schema, uint32_t* objectIndex);
    // ReadObject; when record is given, the bytes the new object's Serialize read go into it.
    CObject* ReadObjectRecording(const CRuntimeClass* expected, bool* created, std::vector<uint8_t>* record);

    CFile* m_file;
    // The file when it is a plain memory file being written, or a memory file read in line; null
    // otherwise and once closed.
    CMemFile* m_memoryOut = nullptr;
    CMemFile* m_memoryIn = nullptr;
    Mode m_mode;
    uint16_t m_schema = 0xFFFF;
    uint32_t m_objectSteps = 0;  // objects written or read, for the step hook
    void StepObject();
    // store: what was written, by address -> index; load: index -> what was read (classes and
    // objects share the one counter).
    CArchiveStoreTable m_written;
    CArchiveLoadTable m_loadTable;
    int m_readDepth = 0;
    // While an object's bytes are recorded, every byte read is added here (and the inline read of
    // a memory file is off, so that all of them pass through Read).
    std::vector<uint8_t>* m_record = nullptr;
    // The objects read to be shared, by class and stored bytes; made on the first.
    struct SharedReads;
    std::unique_ptr<SharedReads> m_shared;
};

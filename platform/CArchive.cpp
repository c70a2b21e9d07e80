#include "platform/CArchive.h"

#include <bit>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "platform/HeapReserve.h"
#include "platform/WideText.h"

namespace {
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint32_t kMaxIndex = 0x7FFFFFFEu;  // the top bit of a big tag marks a class

// Code points 0x80..0x9F of Windows-1252; the five it leaves undefined map to themselves, as the
// platform's own conversion does. Everything else is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

template <typename T>
void PutLE(uint8_t* out, T value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, sizeof(T));
    } else {
        for (size_t i = 0; i < sizeof(T); ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
}

// The refusals of an archive used the wrong way, kept out of the checks every read and write makes.
[[noreturn, gnu::cold, gnu::noinline]] void RefuseUse(bool closed, CArchiveException::Cause cause)
{
    if (closed)
        throw CArchiveException(CArchiveException::genericException, "archive is closed");
    throw CArchiveException(cause);
}

}  // namespace

CArchive::CArchive(CFile* file, Mode mode) : m_file(file), m_mode(mode)
{
    if (!file)
        throw CArchiveException(CArchiveException::genericException, "no file");
    // Written, only a plain memory file: a stream file built on one passes its bytes on as they
    // are written. Read, any memory file that reads the bytes it holds (a stream of a job file
    // being opened holds the piece being read).
    if (mode == store && typeid(*file) == typeid(CMemFile))
        m_memoryOut = static_cast<CMemFile*>(file);
    if (auto* memory = dynamic_cast<CMemFile*>(file); mode == load && memory && memory->ReadsInLine())
        m_memoryIn = memory;
}

struct CArchive::SharedReads {
    // The key: the class record's address, then the bytes the object's Serialize read.
    std::unordered_map<std::string, std::shared_ptr<CObject>> byBytes;
};

CArchive::~CArchive() = default;

void CArchive::CheckLoading() const
{
    if (!m_file || m_mode != load) [[unlikely]]
        RefuseUse(!m_file, CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    if (!m_file || m_mode != store) [[unlikely]]
        RefuseUse(!m_file, CArchiveException::readOnly);
}

size_t CArchive::Read(void* buffer, size_t count)
{
    CheckLoading();
    auto* out = static_cast<uint8_t*>(buffer);
    if (count == 0)
        return 0;
    // Nearly always one read of the file gives all (a file may give less: then again).
    size_t done = m_file->Read(out, count);
    while (done < count && done != 0) {
        const size_t n = m_file->Read(out + done, count - done);
        if (n == 0)
            break;
        done += n;
    }
    if (m_record)
        m_record->insert(m_record->end(), out, out + done);
    return done;
}

void CArchive::ReadExactFromFile(void* buffer, size_t count)
{
    if (Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile);
}

namespace {
CArchive::ObjectStepHook g_objectStepHook = nullptr;
}  // namespace

void CArchive::WriteToFile(const void* buffer, size_t count)
{
    CheckStoring();
    // A large block (the moves of a big toolpath are hundreds of megabytes) goes out a piece at a
    // time with the step hook between the pieces, so a save's bar moves and its Cancel is seen
    // inside it, and a stream passing its bytes on never holds the whole block at once.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (count > WritePiece) {
        m_file->Write(bytes, WritePiece);
        bytes += WritePiece;
        count -= WritePiece;
        if (g_objectStepHook)
            g_objectStepHook();
    }
    m_file->Write(bytes, count);
}

void CArchive::Flush()
{
    if (m_file && m_mode == store)
        m_file->Flush();
}

void CArchive::Close()
{
    Flush();
    m_file = nullptr;
    m_memoryOut = nullptr;
    m_memoryIn = nullptr;
}

void CArchive::Abort()
{
    m_file = nullptr;
    m_memoryOut = nullptr;
    m_memoryIn = nullptr;
}

uint64_t CArchive::BytesLeft() const
{
    CheckLoading();
    const uint64_t length = m_file->GetLength();
    const uint64_t pos = m_file->GetPosition();
    return pos < length ? length - pos : 0;
}

void CArchive::CheckCount(uint64_t count, size_t elementSize) const
{
    if (elementSize != 0 && count > BytesLeft() / elementSize)
        throw CArchiveException(CArchiveException::endOfFile,
                                "a stored count of " + std::to_string(count) + " exceeds the bytes left");
}

// ---- primitives -------------------------------------------------------------------------------


// ---- strings ----------------------------------------------------------------------------------

CArchive& CArchive::operator<<(const wchar_t* s)
{
    return *this << std::wstring(s ? s : L"");
}

CArchive& CArchive::operator<<(const std::wstring& s)
{
    // A character beyond the basic plane takes two units, a value beyond U+10FFFF becomes U+FFFD.
    const auto isPair = [](wchar_t wc) {
        const auto c = static_cast<uint32_t>(wc);
        return c >= 0x10000 && c <= 0x10FFFF;
    };
    uint64_t n = s.size();
    for (wchar_t wc : s)
        n += isPair(wc) ? 1 : 0;
    if (n >= 0xFFFFFFFFu)
        throw CArchiveException(CArchiveException::genericException, "string too long for an archive");
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFE);  // the wide marker
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(n);
    }
    // The units go out through a buffer on the stack: no allocation for the many short strings.
    uint8_t buffer[512];
    size_t used = 0;
    const auto put = [&](uint32_t unit) {
        if (used == sizeof buffer) {
            Write(buffer, used);
            used = 0;
        }
        PutLE<uint16_t>(buffer + used, static_cast<uint16_t>(unit));
        used += 2;
    };
    for (wchar_t wc : s) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x10000) {
            put(c);
        } else if (isPair(wc)) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(0xFFFD);
        }
    }
    if (used)
        Write(buffer, used);
    return *this;
}

CArchive& CArchive::operator>>(std::wstring& s)
{
    // The length comes as a byte, then (at 0xFF) a word, then (at 0xFFFF) a dword; a word of 0xFFFE
    // right after the first 0xFF marks wide characters and starts the length over.
    const auto wordOn = [this](uint16_t w) -> uint64_t {
        if (w < 0xFFFF)
            return w;
        uint32_t d;
        *this >> d;
        if (d < 0xFFFFFFFFu)
            return d;
        uint64_t q;
        *this >> q;
        return q;
    };
    bool wide = false;
    uint64_t length = 0;
    uint8_t b;
    *this >> b;
    if (b < 0xFF) {
        length = b;
    } else {
        uint16_t w;
        *this >> w;
        if (w == 0xFFFE) {
            wide = true;
            *this >> b;
            if (b < 0xFF) {
                length = b;
            } else {
                *this >> w;
                length = wordOn(w);
            }
        } else {
            length = wordOn(w);
        }
    }

    const size_t unit = wide ? 2 : 1;
    CheckCount(length, unit);
    // Short strings, the most of them, are read through a buffer on the stack.
    const size_t size = static_cast<size_t>(length) * unit;
    uint8_t small[512];
    std::vector<uint8_t> large;
    uint8_t* bytes = small;
    if (size > sizeof small) {
        large.resize(size);
        bytes = large.data();
    }
    ReadExact(bytes, size);

    if (!wide) {
        s.clear();
        s.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            const uint8_t c = bytes[i];
            s += static_cast<wchar_t>(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
        }
        return *this;
    }
    s = Utf16LEToWide(bytes, static_cast<size_t>(length));
    return *this;
}

// ---- objects ----------------------------------------------------------------------------------

void CArchive::Enter(const void* written, bool listed)
{
    if (m_written.Size() >= kMaxIndex)
        throw CArchiveException(CArchiveException::genericException, "too many objects in one archive");
    if (listed)
        m_written.Add(written);
    else
        m_written.AddUnlisted();
}

void CArchive::WriteTag(uint32_t index, bool isClass)
{
    if (index < kBigObjectTag) {
        *this << static_cast<uint16_t>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << static_cast<uint32_t>(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    CheckStoring();
    if (!cls || cls->m_wSchema == 0xFFFF || !cls->m_pfnCreateObject)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("class is not serialisable: ") + (cls ? cls->m_lpszClassName : "(none)"));
    if (const uint32_t index = m_written.Find(cls)) {
        WriteTag(index, true);
        return;
    }
    const size_t nameLength = std::strlen(cls->m_lpszClassName);
    if (nameLength > 0xFFFF)
        throw CArchiveException(CArchiveException::badClass, "class name too long");
    *this << kNewClassTag << cls->m_wSchema << static_cast<uint16_t>(nameLength);
    Write(cls->m_lpszClassName, nameLength);
    Enter(cls, true);
}

void CArchive::SetObjectStepHook(ObjectStepHook hook)
{
    g_objectStepHook = hook;
}

void CArchive::StepObject()
{
    if (g_objectStepHook && ++m_objectSteps % ObjectStepPeriod == 0)
        g_objectStepHook();
}

void CArchive::WriteObject(const CObject* obj)
{
    StoreObject(obj, true);
}

void CArchive::WriteOwnedObject(const CObject* obj)
{
    StoreObject(obj, false);
}

void CArchive::StoreObject(const CObject* obj, bool listed)
{
    CheckStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    StepObject();
    // An owned object is never in the table: there is nothing to look for.
    if (const uint32_t index = listed ? m_written.Find(obj) : 0) {
        WriteTag(index, false);
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    // The index is taken before Serialize runs, so an object that refers back to itself (or to an
    // owner further up) is written as a reference.
    Enter(obj, listed);
    // Serialize is not const, but storing does not change the object.
    const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClassTag(const CRuntimeClass* expected, uint16_t* schema, uint32_t* objectIndex)
{
    CheckLoading();
    uint16_t tag;
    *this >> tag;
    uint32_t index;
    if (tag == kBigObjectTag) {
        *this >> index;
    } else {
        index = (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFF);
    }

    const CRuntimeClass* cls = nullptr;
    uint16_t storedSchema = 0;
    if (tag == kNewClassTag) {
        uint16_t nameLength;
        *this >> storedSchema >> nameLength;
        CheckCount(nameLength, 1);
        std::string name(nameLength, '\0');
        ReadExact(name.data(), nameLength);
        cls = CRuntimeClass::FromName(name.c_str());
        if (!cls || name.size() != std::strlen(name.c_str()))
            throw CArchiveException(CArchiveException::badClass, "unknown class " + name);
        if (storedSchema != cls->m_wSchema)
            throw CArchiveException(CArchiveException::badSchema,
                                    name + " schema " + std::to_string(storedSchema) + ", expected " +
                                        std::to_string(cls->m_wSchema));
        if (m_loadTable.Size() > kMaxIndex)
            throw CArchiveException(CArchiveException::badIndex, "too many objects in one archive");
        m_loadTable.AddClass(cls);
    } else if (!(index & kBigClassTag)) {
        // An object reference (or null): the caller resolves it.
        *objectIndex = index;
        return nullptr;
    } else {
        const uint32_t classIndex = index & ~kBigClassTag;
        if (classIndex >= m_loadTable.Size() || !m_loadTable.IsClass(classIndex))
            throw CArchiveException(CArchiveException::badIndex, "class index " + std::to_string(classIndex));
        cls = m_loadTable.Class(classIndex);
        storedSchema = cls->m_wSchema;  // checked when its record was read
    }

    if (expected && !cls->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass,
                                std::string(cls->m_lpszClassName) + " is not a " + expected->m_lpszClassName);
    if (schema)
        *schema = storedSchema;
    return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, uint16_t* schema)
{
    uint32_t objectIndex = 0;
    const CRuntimeClass* cls = ReadClassTag(expected, schema, &objectIndex);
    if (!cls)
        throw CArchiveException(CArchiveException::badClass, "object reference where a class was expected");
    return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected, bool* created)
{
    return ReadObjectRecording(expected, created, nullptr);
}

std::shared_ptr<CObject> CArchive::ReadSharedObject(const CRuntimeClass* expected)
{
    std::string key(sizeof(const CRuntimeClass*), '\0');
    std::vector<uint8_t> bytes;
    bool created = false;
    CObject* read = ReadObjectRecording(expected, &created, &bytes);
    if (!read)
        return nullptr;
    if (!created)
        throw CArchiveException(CArchiveException::badIndex, "a reference where an object of its own belongs");
    std::shared_ptr<CObject> object(read);
    // An object that read objects (or class records) inside it is not shared: the entries of a
    // dropped copy's objects would outlive it. Otherwise its own entry is the last.
    const size_t slot = m_loadTable.Size() - 1;
    if (m_loadTable.Object(slot) != read)
        return object;
    const CRuntimeClass* cls = read->GetRuntimeClass();
    std::memcpy(key.data(), &cls, sizeof cls);
    key.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!m_shared)
        m_shared = std::make_unique<SharedReads>();
    const auto [at, added] = m_shared->byBytes.try_emplace(std::move(key), object);
    if (added)
        return object;
    m_loadTable.SetObject(slot, at->second.get());
    return at->second;
}

CObject* CArchive::ReadObjectRecording(const CRuntimeClass* expected, bool* created, std::vector<uint8_t>* record)
{
    if (created)
        *created = false;
    StepObject();
    uint16_t schema = 0;
    uint32_t objectIndex = 0;
    const CRuntimeClass* cls = ReadClassTag(expected, &schema, &objectIndex);
    if (!cls) {
        if (objectIndex == 0)
            return nullptr;
        CObject* obj = objectIndex < m_loadTable.Size() ? m_loadTable.Object(objectIndex) : nullptr;
        if (!obj)
            throw CArchiveException(CArchiveException::badIndex, "object index " + std::to_string(objectIndex));
        if (expected && !obj->IsKindOf(expected))
            throw CArchiveException(CArchiveException::badClass,
                                    std::string(obj->GetRuntimeClass()->m_lpszClassName) + " is not a " +
                                        expected->m_lpszClassName);
        return obj;
    }

    CObject* obj = cls->CreateObject();
    if (!obj)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("cannot create ") + cls->m_lpszClassName);
    HeapReserve::NoteUse(obj);
    if (m_loadTable.Size() > kMaxIndex) {
        delete obj;
        throw CArchiveException(CArchiveException::badIndex, "too many objects in one archive");
    }
    // Objects that hold objects read them from inside their own Serialize, one frame deeper each
    // time: data from outside could nest them until the stack gives out.
    if (m_readDepth >= kMaxReadDepth) {
        delete obj;
        throw CArchiveException(CArchiveException::genericException, "objects nested too deeply");
    }
    // Registered before Serialize, so references to it from inside its own data resolve.
    const size_t slot = m_loadTable.Size();
    m_loadTable.AddObject(obj);
    const uint16_t outerSchema = m_schema;
    m_schema = schema;
    ++m_readDepth;
    // Recording, every byte is read through Read; an outer record takes the inner one's bytes too.
    std::vector<uint8_t>* const outerRecord = m_record;
    CMemFile* const memoryIn = m_memoryIn;
    if (record) {
        m_record = record;
        m_memoryIn = nullptr;
    }
    const auto endRecording = [&] {
        if (!record)
            return;
        m_record = outerRecord;
        m_memoryIn = memoryIn;
        if (outerRecord)
            outerRecord->insert(outerRecord->end(), record->begin(), record->end());
    };
    try {
        obj->Serialize(*this);
    } catch (...) {
        endRecording();
        --m_readDepth;
        // The half-read object is ours to free, and with it whatever it read into itself: forget
        // them all, so a later reference to any of them is a bad index rather than a dangling
        // pointer. Class records stay valid.
        for (size_t i = slot; i < m_loadTable.Size(); ++i)
            m_loadTable.ClearObject(i);
        m_schema = outerSchema;
        delete obj;
        throw;
    }
    endRecording();
    --m_readDepth;
    m_schema = outerSchema;
    m_loadTable.SetEnd(slot, m_loadTable.Size());
    if (created)
        *created = true;
    return obj;
}

void CArchive::ForgetObject(const CObject* obj)
{
    if (!obj || m_mode != load)
        return;
    for (size_t i = m_loadTable.Size(); i-- > 0;) {
        if (m_loadTable.Object(i) != obj)
            continue;
        // An object still being read holds everything read since it began.
        const size_t end = m_loadTable.End(i) ? m_loadTable.End(i) : m_loadTable.Size();
        for (size_t j = i; j < end; ++j)
            m_loadTable.ClearObject(j);
        return;
    }
}

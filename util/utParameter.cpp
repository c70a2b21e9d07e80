/*
 * Builds, copies, stores and loads one named value, with m_type telling which value member counts.
 * The constructor overload that is picked sets this type, and Clone, Serialize, GetTaggedSize,
 * WriteTagged and ReadTagged switch on it. Serialize reports trouble by exceptions, the tagged
 * pair by result codes. In both stored forms the name and type come before the value, because the
 * reader must know the type before it can tell what follows. A new type needs a case in these
 * switches and a wider range in HasKnownType.
 */
#include "util/utParameter.h"

#include <cstring>

#include "util/tfStreamIO.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(utParameter, CObject, 1)

namespace {
// Written ahead of the name in the archive; it counts separately from the schema number 1 in
// IMPLEMENT_SERIAL.
constexpr int32_t kArchiveVersion = 2;
constexpr uint16_t kTaggedVersion = 1;
}  // namespace

utParameter::utParameter() = default;

utParameter::utParameter(std::wstring_view name, double value) : m_name(name), m_type(utParamDouble), m_double(value) {}

utParameter::utParameter(std::wstring_view name, int32_t value) : m_name(name), m_type(utParamInt), m_int(value) {}

utParameter::utParameter(std::wstring_view name, bool value) : m_name(name), m_type(utParamBool), m_bool(value) {}

utParameter::utParameter(std::wstring_view name, std::wstring_view text)
    : m_name(name), m_type(utParamString), m_text(text)
{
}

// Without this overload a wchar_t pointer would pick the bool constructor, since the built-in
// conversion from pointer to bool ranks above the one to wstring_view.
utParameter::utParameter(std::wstring_view name, const wchar_t* text)
    : utParameter(name, text ? std::wstring_view(text) : std::wstring_view())
{
}

utParameter::utParameter(std::wstring_view name, const UUID& value) : m_name(name), m_type(utParamGuid), m_guid(value) {}

// Goes through the constructors, so just the value of the current type is carried over and the
// other members start at their defaults. The caller owns the result.
utParameter* utParameter::Clone() const
{
    switch (m_type) {
    case utParamDouble: return new utParameter(m_name, m_double);
    case utParamInt: return new utParameter(m_name, m_int);
    case utParamBool: return new utParameter(m_name, m_bool);
    case utParamString: return new utParameter(m_name, std::wstring_view(m_text));
    case utParamGuid: return new utParameter(m_name, m_guid);
    default: return nullptr;
    }
}

void utParameter::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kArchiveVersion << m_name << m_type;
        switch (m_type) {
        case utParamDouble: ar << m_double; break;
        case utParamInt: ar << m_int; break;
        case utParamBool: ar << m_bool; break;
        case utParamString: ar << m_text; break;
        case utParamGuid: {
            uint8_t bytes[16];
            utUuidToBytes(m_guid, bytes);
            ar.Write(bytes, sizeof bytes);
            break;
        }
        default: break;  // no value
        }
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version > kArchiveVersion)
        throw PersistError(L"utParameter::Serialize - wrong version");
    // Every older version has the same layout.
    ar >> m_name >> m_type;
    // Keeps the rule that m_text is empty for the other types when an object that held a string is
    // loaded again.
    m_text.clear();
    switch (m_type) {
    case utParamDouble: ar >> m_double; break;
    case utParamInt: ar >> m_int; break;
    case utParamBool: ar >> m_bool; break;
    case utParamString: ar >> m_text; break;
    case utParamGuid: {
        uint8_t bytes[16];
        ar.ReadExact(bytes, sizeof bytes);
        utUuidFromBytes(m_guid, bytes);
        break;
    }
    default: break;
    }
}

uint32_t utParameter::GetTaggedSize() const
{
    uint32_t value = 0;
    switch (m_type) {
    case utParamDouble: value = 8; break;
    case utParamInt: value = 4; break;
    case utParamBool: value = 1; break;
    case utParamString: value = tfGetStringSize(m_text); break;
    case utParamGuid: value = 16; break;
    default: break;
    }
    // 2 bytes of version, the name, 6 for the sized type, then the value. An int parameter thus
    // takes 12 bytes plus its name. Must stay in step with WriteTagged.
    return 2 + tfGetStringSize(m_name) + 6 + value;
}

int utParameter::WriteTagged(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    // Tested before the first write, so a parameter without a known type puts nothing into the
    // stream.
    if (!HasKnownType())
        return tfResultWriteFailed;
    if (!tfWriteUInt16(stream, kTaggedVersion) || !tfWriteString(stream, m_name) ||
        !tfWriteSizedUInt32(stream, static_cast<uint32_t>(m_type)))
        return tfResultWriteFailed;
    bool ok = false;
    switch (m_type) {
    case utParamDouble: ok = tfWrite8Bytes(stream, &m_double); break;
    // The cast keeps the bit pattern: -1 is written as 0xFFFFFFFF, and the cast back in ReadTagged
    // gives -1 again.
    case utParamInt: ok = tfWriteUInt32(stream, static_cast<uint32_t>(m_int)); break;
    case utParamBool: ok = tfWriteUInt8(stream, m_bool ? 1 : 0); break;
    case utParamString: ok = tfWriteString(stream, m_text); break;
    case utParamGuid: {
        uint8_t bytes[16];
        utUuidToBytes(m_guid, bytes);
        ok = tfWrite16Bytes(stream, bytes);
        break;
    }
    default: break;
    }
    return ok ? tfResultOk : tfResultWriteFailed;
}

int utParameter::ReadTagged(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    uint16_t version = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    if (version > kTaggedVersion)
        return tfResultNewerVersion;

    // Read into a fresh parameter so a failure leaves this one as it was.
    utParameter read;
    uint32_t type = 0;
    if (!tfReadString(stream, read.m_name) || !tfReadSizedUInt32(stream, type))
        return tfResultReadFailed;
    // A stored 0xFFFFFFFF turns into utParamUnset here and is refused by the test below, as is a
    // code above 4.
    read.m_type = static_cast<int32_t>(type);
    if (!read.HasKnownType())
        return tfResultReadFailed;
    bool ok = false;
    switch (read.m_type) {
    case utParamDouble: ok = tfRead8Bytes(stream, &read.m_double); break;
    case utParamInt: {
        uint32_t v = 0;
        ok = tfReadUInt32(stream, v);
        read.m_int = static_cast<int32_t>(v);
        break;
    }
    case utParamBool: {
        uint8_t v = 0;
        ok = tfReadUInt8(stream, v);
        // Takes a nonzero byte as true, although WriteTagged writes just 0 or 1.
        read.m_bool = v != 0;
        break;
    }
    case utParamString: ok = tfReadString(stream, read.m_text); break;
    case utParamGuid: {
        uint8_t bytes[16];
        ok = tfRead16Bytes(stream, bytes);
        if (ok)
            utUuidFromBytes(read.m_guid, bytes);
        break;
    }
    default: break;
    }
    if (!ok)
        return tfResultReadFailed;
    *this = read;
    return tfResultOk;
}

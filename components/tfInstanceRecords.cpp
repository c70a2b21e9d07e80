/*
 * Reads and writes the records behind the component's nodes, and turns two of them into working
 * objects. The instance, group and distorted records open with the node-properties block and go on
 * with their own fields. The distorted record ends with an embedded contour record that has its
 * own header, and a master model is two such embedded records in a row. Once a record is read,
 * MakeEnvelopeDistorter or MakeModelNode builds the object that the caller then owns.
 */
#include "components/tfInstanceRecords.h"

#include <new>

#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "geometry/vdEnvelopeDistorter.h"

namespace {
constexpr uint32_t kGuidSize = 16;

// The header and the node-properties block; then the record's own fields.
template <class F>
int WriteNodeRecord(const tfTaggedRecord& record, const cmObjectNodeProperties& properties, tfStreamIO* stream,
                    F fields)
{
    // The qualified call writes just the header. A plain record.Write would dispatch to the
    // derived Write, which calls this function, and so recurse without end.
    if (const int code = record.tfTaggedRecord::Write(stream); code != tfResultOk)
        return code;
    if (const int code = properties.WriteTagged(stream); code != tfResultOk)
        return code;
    return fields() ? tfResultOk : tfResultWriteFailed;
}
}  // namespace

// ---- instance ----

tfModelInstanceInfoRecord::tfModelInstanceInfoRecord() : tfTaggedRecord(kTag)
{
    // GUID is a plain struct, so without this the member would hold indeterminate bytes until a
    // read.
    utCreateNilUuid(m_masterGuid);
    UpdateLength();
}

int tfModelInstanceInfoRecord::ReadPayload(tfStreamIO* stream)
{
    // ReadTagged belongs to the node-properties base; it has to run first because the block
    // precedes the master's GUID.
    if (const int code = ReadTagged(stream); code != tfResultOk)
        return code;
    return cmReadTaggedGuid(stream, m_masterGuid) ? tfResultOk : tfResultReadFailed;
}

int tfModelInstanceInfoRecord::Write(tfStreamIO* stream) const
{
    // The record is passed twice, once as the tagged record and once as the node properties, since
    // it derives from both.
    return WriteNodeRecord(*this, *this, stream, [&] { return cmWriteTaggedGuid(stream, m_masterGuid); });
}

uint32_t tfModelInstanceInfoRecord::CalculateRecordSize() const
{
    return kHeaderSize + GetTaggedSize() + kGuidSize;
}

// ---- group ----

tfGroupInstanceInfoRecord::tfGroupInstanceInfoRecord() : tfTaggedRecord(kTag) { UpdateLength(); }

int tfGroupInstanceInfoRecord::ReadPayload(tfStreamIO* stream)
{
    if (const int code = ReadTagged(stream); code != tfResultOk)
        return code;
    uint32_t count = 0;
    // The product is taken in 64 bits: a count of 0x10000001 times 16 would wrap to 16 in 32 bits
    // and pass the test.
    if (!tfReadUInt32(stream, count) || uint64_t{count} * kGuidSize > stream->GetBytesLeft())
        return tfResultReadFailed;
    std::vector<GUID> children;
    try {
        // A stream of unknown size can report a huge number of bytes left, so the allocation may
        // still fail after the check.
        children.resize(count);
    } catch (const std::bad_alloc&) {
        return tfResultNoMemory;
    }
    for (GUID& child : children)
        if (!cmReadTaggedGuid(stream, child))
            return tfResultReadFailed;
    // Only a complete list replaces the children; the node properties, however, have been read by
    // this point.
    m_children.swap(children);
    return tfResultOk;
}

int tfGroupInstanceInfoRecord::Write(tfStreamIO* stream) const
{
    return WriteNodeRecord(*this, *this, stream, [&] {
        bool ok = tfWriteUInt32(stream, static_cast<uint32_t>(m_children.size()));
        for (size_t i = 0; ok && i < m_children.size(); ++i)
            ok = cmWriteTaggedGuid(stream, m_children[i]);
        return ok;
    });
}

uint32_t tfGroupInstanceInfoRecord::CalculateRecordSize() const
{
    // Three children add 4 + 16 * 3 = 52 bytes to the header and the properties.
    return kHeaderSize + GetTaggedSize() + 4 + kGuidSize * static_cast<uint32_t>(m_children.size());
}

// ---- distorted instance ----

tfDistortedInstanceInfoRecord::tfDistortedInstanceInfoRecord() : tfTaggedRecord(kTag)
{
    utCreateNilUuid(m_masterGuid);
    UpdateLength();
}

int tfDistortedInstanceInfoRecord::ReadPayload(tfStreamIO* stream)
{
    if (const int code = ReadTagged(stream); code != tfResultOk)
        return code;
    uint32_t corners[4] = {};
    const bool ok = cmReadTaggedGuid(stream, m_masterGuid) && tfRead8Bytes(stream, &m_cellSize) &&
                    cmReadTaggedMatrix(stream, m_matrix) && tfReadUInt32(stream, corners[0]) &&
                    tfReadUInt32(stream, corners[1]) && tfReadUInt32(stream, corners[2]) &&
                    tfReadUInt32(stream, corners[3]);
    if (!ok)
        return tfResultReadFailed;
    // The corners travel as unsigned 32-bit values, and the cast brings back the sign: 0xFFFFFFFF
    // becomes -1.
    for (int i = 0; i < 4; ++i)
        m_corners[i] = static_cast<int32_t>(corners[i]);
    return tfReadEmbeddedRecord(m_contour, stream);
}

int tfDistortedInstanceInfoRecord::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    // The contour is written last, so finding it missing only then would leave a header and fields
    // without their end in the stream.
    if (!m_contour.GetContour())
        return tfResultNothing;
    const int code = WriteNodeRecord(*this, *this, stream, [&] {
        bool ok = cmWriteTaggedGuid(stream, m_masterGuid) && tfWrite8Bytes(stream, &m_cellSize) && cmWriteTaggedMatrix(stream, m_matrix);
        for (int i = 0; ok && i < 4; ++i)
            ok = tfWriteUInt32(stream, static_cast<uint32_t>(m_corners[i]));
        return ok;
    });
    return code != tfResultOk ? code : m_contour.Write(stream);
}

uint32_t tfDistortedInstanceInfoRecord::CalculateRecordSize() const
{
    // After the properties come 16 bytes of GUID, 8 of cell size, 72 of matrix and 16 for four
    // corners, 112 in all, then the contour record with its own header.
    return kHeaderSize + GetTaggedSize() + kGuidSize + 8 + 72 + 16 + m_contour.CalculateRecordSize();
}

vdEnvelopeDistorter* tfDistortedInstanceInfoRecord::MakeEnvelopeDistorter() const
{
    const vdContour* envelope = m_contour.GetContour();
    if (!envelope)
        return nullptr;
    const int corners[4] = {m_corners[0], m_corners[1], m_corners[2], m_corners[3]};
    auto distorter = std::make_unique<vdEnvelopeDistorter>(envelope, corners, vdEnvelopeDistorter::kDefaultResolution);
    // A distorter without sides is destroyed here by its unique_ptr, and the caller gets null.
    return distorter->HasSides() ? distorter.release() : nullptr;
}

// ---- master model ----

tfMasterModelRecord::tfMasterModelRecord() : tfTaggedRecord(kTag) { UpdateLength(); }

int tfMasterModelRecord::ReadPayload(tfStreamIO* stream)
{
    if (const int code = tfReadEmbeddedRecord(m_instance, stream); code != tfResultOk)
        return code;
    return tfReadEmbeddedRecord(m_mesh, stream);
}

int tfMasterModelRecord::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    // Only the mesh is tested, before any output.
    if (!m_mesh.GetModel())
        return tfResultNothing;
    if (const int code = tfTaggedRecord::Write(stream); code != tfResultOk)
        return code;
    if (const int code = m_instance.Write(stream); code != tfResultOk)
        return code;
    return m_mesh.Write(stream);
}

uint32_t tfMasterModelRecord::CalculateRecordSize() const
{
    return kHeaderSize + m_instance.CalculateRecordSize() + m_mesh.CalculateRecordSize();
}

cmModelNode* tfMasterModelRecord::MakeModelNode()
{
    // The model leaves the record here, so a second call finds none, and a node rejected below
    // takes the mesh with it.
    std::unique_ptr<cmMeshModel> mesh = m_mesh.TakeModel();
    if (!mesh)
        return nullptr;
    auto node = std::make_unique<cmModelNode>(std::move(mesh), m_instance.GetCombineMode(), m_instance.GetName());
    // The tests stop at the first that holds, so the mesh is asked for its grid only on a node
    // that is neither invalid nor a placeholder.
    if (node->IsInvalid() || node->IsPlaceholder() || !node->GetMesh()->HasGrid())
        return nullptr;
    // The constructor was given only the combine mode and the name; this brings over the other
    // node properties.
    node->cmObjectNodeProperties::CopyFrom(&m_instance, cmCopyAll);
    return node.release();
}

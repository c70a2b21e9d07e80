/*
 * Keeps one mesh model, owned or borrowed, and converts it to and from its packed form in the
 * record stream. Reading rebuilds a model from the stored data and owns it; writing packs the
 * model held. The packed form is cached because the length in the header and the payload both need
 * it, so whatever changes the model pointer also drops the cache. A caller that needs a model read
 * here for longer than the record lives must take it out first.
 */
#include "components/tfMeshModelRecord.h"

#include <string>

#include "components/cmMeshModel.h"
#include "components/cmMeshWriteData.h"
#include "util/utMessageBox.h"

tfMeshModelRecord::tfMeshModelRecord() : tfTaggedRecord(kTag) {}

tfMeshModelRecord::tfMeshModelRecord(cmMeshModel* model, bool own) : tfTaggedRecord(kTag) { SetModel(model, own); }

tfMeshModelRecord::~tfMeshModelRecord() { ReleaseModel(); }

void tfMeshModelRecord::ReleaseModel()
{
    // A borrowed model stays with its owner; only the pointer is forgotten.
    if (m_ownsModel)
        delete m_model;
    m_model = nullptr;
    m_ownsModel = false;
    m_writeData.reset();
}

void tfMeshModelRecord::SetModel(cmMeshModel* model, bool own)
{
    // Setting the model already held must not delete it, since the same pointer is stored again
    // below. The cache goes even then, so the next write packs the model's current state.
    if (model != m_model)
        ReleaseModel();
    m_model = model;
    m_ownsModel = model && own;
    m_writeData.reset();
}

std::unique_ptr<cmMeshModel> tfMeshModelRecord::TakeModel()
{
    // A borrowed model cannot be handed over, as the caller would then delete what another party
    // owns.
    if (!m_ownsModel)
        return nullptr;
    std::unique_ptr<cmMeshModel> model(m_model);
    m_model = nullptr;
    m_ownsModel = false;
    m_writeData.reset();
    return model;
}

int tfMeshModelRecord::ReadPayload(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    if (m_model)
        return tfResultNotEmpty;
    uint16_t version = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    if (version > kVersion)
        return tfResultNewerVersion;
    cmMeshWriteData data;
    uint32_t size = 0;
    uint8_t packed = 0;
    if (!tfReadUInt32(stream, size) || !tfReadUInt8(stream, packed) || !tfReadUInt32(stream, data.m_rawSize) ||
        !stream->Read(data.m_properties.data(), data.m_properties.size()))
        return tfResultReadFailed;
    data.m_packed = packed != 0;
    // Refused before any memory is taken when the size exceeds what the record holds.
    if (!tfReadBytes(stream, size, data.m_data))
        return tfResultReadFailed;
    auto model = std::make_unique<cmMeshModel>();
    std::wstring error;
    if (!model->InitialiseFromWriteData(data, error)) {
        utMessageBox(L"ERROR: " + error, MB_OK);
        return tfResultReadFailed;
    }
    // Stored only after the rebuild succeeded, so a failed read leaves the record without a model.
    m_model = model.release();
    m_ownsModel = true;
    return tfResultOk;
}

const cmMeshWriteData* tfMeshModelRecord::CreateWriteData() const
{
    if (!m_model)
        return nullptr;
    if (!m_writeData) {
        auto data = std::make_unique<cmMeshWriteData>();
        if (!m_model->WriteToArchive(*data)) {
            utMessageBox(L"ERROR: tfMeshModelRecord::CreateWriteData - failed to create write data", MB_OK);
            return nullptr;
        }
        m_writeData = std::move(data);
    }
    return m_writeData.get();
}

uint32_t tfMeshModelRecord::CalculateRecordSize() const
{
    if (!m_model)
        return kHeaderSize;
    const cmMeshWriteData* data = CreateWriteData();
    if (!data) {
        utMessageBox(L"ERROR: tfMeshModelRecord::CalculateRecordSize - failed to create write data", MB_OK);
        return 0;
    }
    // For 100 bytes of data this gives 10 + 16 + 100 = 126.
    return kHeaderSize + kFixedPayloadSize + data->GetDataSize();
}

int tfMeshModelRecord::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    if (!m_model)
        return tfResultNothing;
    // Packing comes before the header, so a failure here leaves the stream untouched. The length
    // in the header then comes from the same cached data.
    const cmMeshWriteData* data = CreateWriteData();
    if (!data) {
        utMessageBox(L"ERROR: tfMeshModelRecord::Write - failed to create write data", MB_OK);
        return tfResultNoMemory;
    }
    return WriteWithPayload(stream, [&] {
        return tfWriteUInt16(stream, kVersion) && tfWriteUInt32(stream, data->GetDataSize()) &&
               tfWriteUInt8(stream, data->m_packed ? 1 : 0) && tfWriteUInt32(stream, data->m_rawSize) &&
               stream->Write(data->m_properties.data(), data->m_properties.size()) &&
               stream->Write(data->m_data.data(), data->m_data.size());
    });
}

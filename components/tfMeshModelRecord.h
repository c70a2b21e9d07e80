// The height field of a component file (tag 8): a version, the size of the stored data, whether it
// is LZMA-packed, the unpacked size, the LZMA property block, then the write data of the model.
#pragma once
#include <memory>

#include "components/tfTaggedRecord.h"

class cmMeshModel;
class cmMeshWriteData;

class tfMeshModelRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 8;
    static constexpr uint16_t kVersion = 1;
    // Version, data size, packed flag, raw size, property block.
    static constexpr uint32_t kFixedPayloadSize = 16;

    tfMeshModelRecord();
    // Over a model to write; owned when own is set.
    tfMeshModelRecord(cmMeshModel* model, bool own);
    ~tfMeshModelRecord() override;
    tfMeshModelRecord(const tfMeshModelRecord&) = delete;
    tfMeshModelRecord& operator=(const tfMeshModelRecord&) = delete;
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfMeshModelRecord>(header, stream);
    }

    // 6 when a model is held already, 4 for a later version, 10 when the data size exceeds the
    // record or the grid cannot be rebuilt from the data (which shows "ERROR: " and the reason).
    int ReadPayload(tfStreamIO* stream);
    // 5 without a model; 2 when its write data cannot be made.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    // Another model to write (owned when own is set); the one held before is let go.
    void SetModel(cmMeshModel* model, bool own);
    const cmMeshModel* GetModel() const { return m_model; }
    bool OwnsModel() const { return m_ownsModel; }
    // The model, handed over and forgotten; none unless the record owns it.
    std::unique_ptr<cmMeshModel> TakeModel();

private:
    // Packs the model once; the packed data serve the size and the write.
    const cmMeshWriteData* CreateWriteData() const;
    void ReleaseModel();

    cmMeshModel* m_model = nullptr;
    bool m_ownsModel = false;
    mutable std::unique_ptr<cmMeshWriteData> m_writeData;
};

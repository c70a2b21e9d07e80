// A contour in its tagged form (tag 13), at the top level of a component file or embedded in a
// distorted instance's record as its envelope.
#pragma once
#include <memory>

#include "components/tfTaggedRecord.h"

class vdContour;

class tfContourRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 13;

    tfContourRecord();
    // Over a contour to write; owned when own is set.
    tfContourRecord(vdContour* contour, bool own);
    ~tfContourRecord() override;
    tfContourRecord(const tfContourRecord&) = delete;
    tfContourRecord& operator=(const tfContourRecord&) = delete;
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfContourRecord>(header, stream);
    }

    // 6 when a contour is held already; otherwise the contour's own reading codes.
    int ReadPayload(tfStreamIO* stream);
    // 5 without a contour.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    const vdContour* GetContour() const { return m_contour; }
    // Gives the record another contour to write (owned when own is set).
    void SetContour(vdContour* contour, bool own);

private:
    void ReleaseContour();

    vdContour* m_contour = nullptr;
    bool m_ownsContour = true;
};

// The records that make the component's nodes: an instance of a master model (tag 9), a group
// naming its children by GUID (tag 10), an instance bent into an envelope (tag 11) and a master
// model with its height field (tag 12). The first three carry the node-properties block of a
// component node and are its properties while they live.
#pragma once
#include <memory>
#include <vector>

#include "components/cmObjectNodeProperties.h"
#include "components/tfContourRecord.h"
#include "components/tfMeshModelRecord.h"
#include "components/tfTaggedRecord.h"

class cmModelNode;
class vdEnvelopeDistorter;

class tfModelInstanceInfoRecord : public tfTaggedRecord, public cmObjectNodeProperties {
public:
    static constexpr uint16_t kTag = 9;

    tfModelInstanceInfoRecord();
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfModelInstanceInfoRecord>(header, stream);
    }

    // The node properties' codes, then 10 when the master's GUID cannot be read.
    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    GUID m_masterGuid;
};

class tfGroupInstanceInfoRecord : public tfTaggedRecord, public cmObjectNodeProperties {
public:
    static constexpr uint16_t kTag = 10;

    tfGroupInstanceInfoRecord();
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfGroupInstanceInfoRecord>(header, stream);
    }

    // 10 also when the count of children exceeds what the record holds (checked before the list
    // is allocated).
    int ReadPayload(tfStreamIO* stream);
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    // The children in order.
    std::vector<GUID> m_children;
};

class tfDistortedInstanceInfoRecord : public tfTaggedRecord, public cmObjectNodeProperties {
public:
    static constexpr uint16_t kTag = 11;

    tfDistortedInstanceInfoRecord();
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfDistortedInstanceInfoRecord>(header, stream);
    }

    // The node properties, master, cell size, matrix and corners (10 when short), then the
    // embedded contour record's header and payload with their own codes.
    int ReadPayload(tfStreamIO* stream);
    // 5 without an envelope contour.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    // A new distorter over the envelope contour and its corners at resolution 100, owned by the
    // caller; none without a contour or when the envelope's sides cannot be built.
    vdEnvelopeDistorter* MakeEnvelopeDistorter() const;

    GUID m_masterGuid;
    double m_cellSize = 0.0;
    geMatrix3 m_matrix = geMatrix3::Identity();
    int32_t m_corners[4] = {0, 1, 2, 3};
    tfContourRecord m_contour;
};

class tfMasterModelRecord : public tfTaggedRecord {
public:
    static constexpr uint16_t kTag = 12;

    tfMasterModelRecord();
    static std::unique_ptr<tfTaggedRecord> Create(const tfTaggedRecord& header, tfStreamIO* stream)
    {
        return tfCreateRecord<tfMasterModelRecord>(header, stream);
    }

    // The embedded instance record, then the embedded mesh record; the first failing code.
    int ReadPayload(tfStreamIO* stream);
    // 5 without a model.
    int Write(tfStreamIO* stream) const override;
    uint32_t CalculateRecordSize() const override;

    // A model node over the record's model (taken from it), named and with every node property
    // of the embedded instance record; none when the record owns no model or the node is not
    // valid.
    cmModelNode* MakeModelNode();

    tfModelInstanceInfoRecord m_instance;
    tfMeshModelRecord m_mesh;
};

// The contents of the project file's streams that the document writes itself: the version record,
// the document data and the drawing.
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/BramlexVersionInfo.h"
#include "document/bcdLoadedJob.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSnapGrid.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

namespace {
constexpr int32_t kVersionStreamVersion = 1;
constexpr int32_t kVersionTwoMarker = -10;
constexpr int32_t kVersionTwo = 2;
// The document data this program writes: up to the parameter list. Versions 6 and 7 add the guide
// lines and the snap grid, which are kept out of the file until the guide lines have their stored
// form.
constexpr int32_t kDocumentDataWritten = 5;
constexpr int32_t kDocumentDataNewest = 13;
constexpr int32_t kCadDataVersion = 1;
}  // namespace

bcdLoadedJob::bcdLoadedJob() = default;
bcdLoadedJob::~bcdLoadedJob() = default;

void BramlexCadDoc::SerializeVersionInfo(CArchive& ar, BramlexVersionInfo& record)
{
    if (ar.IsStoring()) {
        ar << kVersionStreamVersion << record.programTitle << record.programVersion << record.buildDate
           << record.editionSuffix << record.applicationTitle << record.reserved;
        ar << kVersionTwoMarker << kVersionTwo << record.releaseNumber << record.secondVersion;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kVersionStreamVersion)
        throw PersistError(L"BramlexCadDoc::SerializeVersionInfo - wrong version");
    BramlexVersionInfo read;
    ar >> read.programTitle >> read.programVersion >> read.buildDate >> read.editionSuffix >> read.applicationTitle >>
        read.reserved;
    int32_t next = 0;
    ar >> next;
    if (next == kVersionTwoMarker) {
        int32_t partVersion = 0;
        ar >> partVersion >> read.releaseNumber >> read.secondVersion;
    } else {
        read.releaseNumber = next;
    }
    record = read;
}

void BramlexCadDoc::DoSerialize(CArchive& ar, int32_t& version)
{
    if (!ar.IsStoring()) {
        bcdLoadedJob job;
        DoSerialize(ar, job);
        version = job.documentVersion;
        m_parameters = job.parameters.GetParameterList();
        if (job.guides)
            m_guides = std::move(job.guides);
        if (job.snapGrid)
            m_snapGrid = std::move(job.snapGrid);
        return;
    }
    version = kDocumentDataWritten;
    ar << version << uint8_t(0) << int32_t(0);
    ParametersSerialize(ar);
}

void BramlexCadDoc::DoSerialize(CArchive& ar, bcdLoadedJob& job)
{
    if (ar.IsStoring())
        throw PersistError(L"BramlexCadDoc::DoSerialize - invalid call");
    int32_t version = 0;
    ar >> version;
    job.documentVersion = version;
    if (version > kDocumentDataNewest)
        throw PersistError(L"BramlexCadDoc::DoSerialize - wrong version");
    if (version >= 4) {
        uint8_t reservedByte = 0;
        int32_t reservedInt = 0;
        ar >> reservedByte >> reservedInt;
    }
    if (version >= 5)
        job.parameters.ParametersSerialize(ar);
    if (version >= 6)
        throw PersistError(L"BramlexCadDoc::DoSerialize - guide lines cannot be read yet");
}

void BramlexCadDoc::SerializeCadData(CArchive& ar)
{
    SerializeCadData(ar, m_layers);
}

void BramlexCadDoc::SerializeCadData(CArchive& ar, vcCadLayerManager& layers)
{
    if (ar.IsStoring()) {
        ar << kCadDataVersion;
        layers.Serialize(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > kCadDataVersion)
        throw PersistError(L"BramlexCadDoc::SerializeCadData - wrong version");
    layers.Serialize(ar);
}

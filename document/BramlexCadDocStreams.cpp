// The contents of the project file's streams that the document writes itself: the version record,
// the document data and the drawing.
#include <memory>

#include "components/BramlexModelManager.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexVersionInfo.h"
#include "document/bcdLoadedJob.h"
#include "drawing/vcGuideLineManager.h"
#include "drawing/vcSnapGrid.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

namespace {
constexpr int32_t kVersionStreamVersion = 1;
// A negative number standing where older records hold the release number, which is how the reader
// tells the two layouts apart.
constexpr int32_t kVersionTwoMarker = -10;
constexpr int32_t kVersionTwo = 2;
constexpr int32_t kDocumentDataWritten = 13;
constexpr int32_t kDocumentDataNewest = 13;
constexpr int32_t kCadDataVersion = 1;
// An object of the class read from the archive, made by this read: a reference to one that belongs
// to something else already is refused.
template <typename T>
std::unique_ptr<T> ReadOwned(CArchive& ar, const CRuntimeClass* cls)
{
    bool created = false;
    CObject* obj = ar.ReadObject(cls, &created);
    // Thrown while the pointer is still raw: wrapping an object that has another owner would
    // delete it twice. A null object passes and comes back as an empty pointer.
    if (obj && !created)
        throw PersistError(L"BramlexCadDoc::DoSerialize - invalid object");
    return std::unique_ptr<T>(static_cast<T*>(obj));
}
}  // namespace

// Defined here, where the guide line and snap grid classes are complete, as destroying the job's
// owning pointers requires.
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
    // Filled apart from the caller's record, which therefore stays unchanged if reading throws
    // partway.
    BramlexVersionInfo read;
    ar >> read.programTitle >> read.programVersion >> read.buildDate >> read.editionSuffix >> read.applicationTitle >>
        read.reserved;
    int32_t next = 0;
    ar >> next;
    // With -10 here, a part version, the release number and the second version follow. Any other
    // value, say 3, is itself the release number, and secondVersion stays empty.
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
        // Everything is read into a separate job first, so a refused or broken stream throws
        // before the document's parameters, guides or grid are replaced.
        bcdLoadedJob job;
        DoSerialize(ar, job);
        version = job.documentVersion;
        m_parameters = job.parameters.GetParameterList();
        // Null for versions below 6, in which case the document keeps the guides it has; the snap
        // grid does the same below version 7.
        if (job.guides)
            m_guides = std::move(job.guides);
        if (job.snapGrid)
            m_snapGrid = std::move(job.snapGrid);
        return;
    }
    version = kDocumentDataWritten;
    // The order must match the reading overload: version, reserved byte and integer, parameters,
    // guides, snap grid.
    ar << version << uint8_t(0) << int32_t(0);
    ParametersSerialize(ar);
    ar.WriteObject(m_guides.get());
    ar.WriteObject(m_snapGrid.get());
}

void BramlexCadDoc::DoSerialize(CArchive& ar, bcdLoadedJob& job)
{
    if (ar.IsStoring())
        throw PersistError(L"BramlexCadDoc::DoSerialize - invalid call");
    int32_t version = 0;
    ar >> version;
    job.documentVersion = version;
    // The version is already in the job at this point, so a caller can still see which one was
    // refused.
    if (version > kDocumentDataNewest)
        throw PersistError(L"BramlexCadDoc::DoSerialize - wrong version");
    // Each part is read only from the version that introduced it: a version 5 stream yields the
    // reserved values and parameters but no guides or grid.
    if (version >= 4) {
        uint8_t reservedByte = 0;
        int32_t reservedInt = 0;
        ar >> reservedByte >> reservedInt;
    }
    if (version >= 5)
        job.parameters.ParametersSerialize(ar);
    // A file that stores none gets empty ones: the document always has both.
    if (version >= 6) {
        job.guides = ReadOwned<vcGuideLineManager>(ar, RUNTIME_CLASS(vcGuideLineManager));
        if (!job.guides)
            job.guides = std::make_unique<vcGuideLineManager>();
    }
    if (version >= 7) {
        job.snapGrid = ReadOwned<vcSnapGrid>(ar, RUNTIME_CLASS(vcSnapGrid));
        if (!job.snapGrid)
            job.snapGrid = std::make_unique<vcSnapGrid>();
    }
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
    // Refused before the layers are touched, so a newer stream leaves them as they were.
    if (version > kCadDataVersion)
        throw PersistError(L"BramlexCadDoc::SerializeCadData - wrong version");
    layers.Serialize(ar);
}

// The readers of the sibling products' files: single 3D model files (".b3m"), 3D design files
// (".b3d") and photo-carving files (".qlt"). The job takes what it can machine from them: their
// toolpaths, as imported toolpaths, and the outline of their relief (or, for a photo-carving file,
// its picture) as a toolpath outline object. The files come from outside: every count is held to
// what the stream holds, and a relief grid is allocated only once its packed bytes can fill it.
#include "document/bcdSiblingFiles.h"

#include <cmath>
#include <memory>
#include <vector>

#include <wx/image.h>

#include "components/ioB3dDataReader.h"
#include "components/ioB3dFile.h"
#include "components/BramlexModelManager.h"
#include "components/cmMeshModel.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/BramlexVersionInfo.h"
#include "document/bcdFormatText.h"
#include "document/bcdPictureFile.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadView.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContourGroup.h"
#include "geometry/veEntityGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcB3dJobClasses.h"
#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utImage.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utSSFile.h"
#include "util/utStringTable.h"
#include "util/utUuid.h"
#include "util/controls/utCommandIds.h"

namespace {
constexpr unsigned kStyle = MB_USERICON;
constexpr unsigned kOpenMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr int kRaise2dView = cmd::View2d;
constexpr int kZoomToExtents = cmd::ZoomToExtents;
constexpr double kMillimetresPerInch = 25.4;
constexpr float kNoHeight = cmMeshModel::NoHeight;
constexpr int kCropMargin = 2;
constexpr const wchar_t* kWrongVersionText = L"TessakWizardDoc::SerializeVersionInfo - wrong version";
constexpr const wchar_t* kWrongPositionText = L"BramlexCadDoc::ReadB3x_file - wrong position version";
constexpr const wchar_t* kWrongVectorText = L"BramlexCadDoc::ReadB3x_file - wrong vector version";
constexpr const wchar_t* kComponentCallText = L"BramlexCadDoc::IsValidForLoadingComponent - invalid call - 1726";
constexpr const wchar_t* kComponentVersionText = L"BramlexCadDoc::IsValidForLoadingComponent - wrong version";
constexpr const wchar_t* kModelVersionText = L"BramlexCadDoc::Read model objects - wrong version";
// The newest versions accepted. Document data of version 13 is read, while 14 makes the archive
// read throw, which ReadStream turns into a failed stream.
constexpr int32_t kDocumentDataNewest = 13;
constexpr int32_t kObjectDataNewest = 2;

// What a stream gave: not there, failed part way, or read whole.
enum class Stream { Absent, Failed, Read };

// One archive read from a stream of the current storage; whatever it throws fails it.
template <typename Reader>
Stream ReadStream(utSSFile& file, const wchar_t* name, Reader&& read)
{
    // The stream is looked up in the storage that is open at the moment, so a caller keeps its
    // ioB3dStorage alive around the call.
    ioB3dStream stream(file, name);
    if (!stream.IsOpen())
        return Stream::Absent;
    try {
        read(stream.Archive());
    } catch (const std::exception&) {
        // Variables the reader had begun to fill may hold part of the data now, so callers must
        // not go on with them after Failed.
        return Stream::Failed;
    }
    return Stream::Read;
}

// An object of the class that this read made (null stays null); a reference to one read before
// belongs to something else already and is refused.
template <typename T>
std::unique_ptr<T> ReadOwned(CArchive& ar, const CRuntimeClass* cls)
{
    // The archive can answer with an object it has already handed out. Wrapping that one in a
    // second unique_ptr would delete it twice, so only an object created by this very call is
    // accepted.
    bool created = false;
    CObject* obj = ar.ReadObject(cls, &created);
    if (obj && !created)
        throw CArchiveException(CArchiveException::badIndex, "object read twice");
    // The cast is unchecked: cls has to be the runtime class of T.
    return std::unique_ptr<T>(static_cast<T*>(obj));
}

// A 32-bit count of elements of at least elementSize bytes, which the stream must be able to hold.
uint32_t ReadCount(CArchive& ar, size_t elementSize)
{
    int32_t count = 0;
    ar >> count;
    // The count is read as signed and refused below zero, since -1 cast to unsigned would become
    // more than four thousand million elements.
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative count");
    ar.CheckCount(static_cast<uint64_t>(count), elementSize);
    return static_cast<uint32_t>(count);
}

std::vector<uint8_t> ReadBlock(CArchive& ar)
{
    // ReadCount has compared the count with the stream before the vector allocates, so a short
    // stream that claims a huge block fails without the memory being taken.
    std::vector<uint8_t> bytes(ReadCount(ar, 1));
    if (!bytes.empty())
        ar.ReadExact(bytes.data(), bytes.size());
    return bytes;
}

// The "Version" stream of a single 3D model file.
struct SiblingVersion {
    std::wstring title;
    // 0 means the packed relief is scrambled and centred on the origin; any other value means
    // plain bytes placed at x, y, z.
    int32_t reliefEncoding = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t units = 0;
    float width = 0.0f;
    float height = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Zero and negative values count as metric, so a record left at its defaults is metric.
    bool IsMetric() const { return units <= 0; }
};

void ReadSiblingVersion(CArchive& ar, SiblingVersion& v)
{
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(kWrongVersionText);
    int32_t unused = 0;
    std::wstring text;
    uint8_t flag = 0;
    // Fields have no names in the stream, only their order. The values that are not needed must
    // still be read, with their exact types, or everything after them would be taken from the
    // wrong position.
    ar >> v.title >> unused >> unused >> text >> text >> flag >> v.reliefEncoding >> unused >> unused;
    ar >> v.columns >> v.rows >> v.units >> v.width >> v.height >> v.x >> v.y >> v.z;
}

// The factor that takes lengths of a file into the job's units.
double UnitsFactor(bool fileMetric)
{
    // The job's units are asked for on each call. In an inch job a metric file gets 1 / 25.4, so
    // 50.8 becomes 2; when both use the same units the factor is exactly 1, which callers test to
    // skip scaling.
    const bool jobMetric = GetJobMaterialBlock().IsMetric();
    if (fileMetric == jobMetric)
        return 1.0;
    return fileMetric ? 1.0 / kMillimetresPerInch : kMillimetresPerInch;
}

std::wstring ZOriginName(int mode)
{
    return utGetString(mode == mcMaterialBlock::ZSurface ? BramlexCadDoc::IdsZOriginSurface
                                                         : BramlexCadDoc::IdsZOriginOther);
}

std::wstring FormatTwo(unsigned id, const wchar_t* fallback, const std::wstring& first, const std::wstring& second)
{
    std::wstring format;
    // The built-in text steps in when the string cannot be loaded or is empty, so the message
    // always has a format with its two places.
    if (!utLoadFormatString(id, "%ls%ls", format) || format.empty())
        format = fallback;
    return bcdFormatText(format, first.c_str(), second.c_str());
}

// False, after saying why, when the file's toolpaths were made for a block the job's differs from.
bool CheckMaterial(const mcMaterialBlock& file)
{
    const mcMaterialBlock& job = GetJobMaterialBlock();
    // The two refusals report differently: the Z zero case answers inside the switch, the
    // thickness case leaves it for the message below. Callers only have to return, as the person
    // has been told.
    switch (bcdCompareSiblingMaterial(file, job)) {
    case bcdMaterialFit::Fits:
        return true;
    case bcdMaterialFit::ZOriginDiffers:
        utMessageBox(FormatTwo(BramlexCadDoc::IdsZOriginDiffers,
                               L"The file's toolpaths have Z zero on %ls, but this job has Z zero on %ls.",
                               ZOriginName(file.GetZOriginMode()), ZOriginName(job.GetZOriginMode())),
                     kStyle);
        return false;
    case bcdMaterialFit::ThicknessDiffers:
        break;
    }
    // Both in the job's units, as they were compared.
    const double thickness = file.GetThickness() * UnitsFactor(file.IsMetric());
    utMessageBox(FormatTwo(BramlexCadDoc::IdsThicknessDiffers,
                           L"The file's toolpaths are for material %ls thick, but this job's material is %ls thick.",
                           utFormatDouble(thickness, 1, 4, 0), utFormatDouble(job.GetThickness(), 1, 4, 0)),
                 kStyle);
    return false;
}

// Whether a grid of the version's counts can be made at all; a file whose grid cannot is read
// without its relief.
bool IsGridPossible(const SiblingVersion& v)
{
    // The counts are tested for being positive first, so the casts to unsigned cannot turn a
    // negative count into a large one, and the product is formed in 64 bits, where it cannot
    // overflow.
    return v.columns > 0 && v.rows > 0 &&
           uint64_t(uint32_t(v.columns)) * uint64_t(uint32_t(v.rows)) <= uint64_t(cmMeshModel::kMaxCells);
}

void ScaleGroup(vdContourGroup& group, double factor)
{
    if (factor != 1.0)
        group.Transform(geMatrix3::Scaling(gePoint2(factor, factor)));
}

// The toolpaths of one file as the job takes them over: named, marked as imported, in the job's
// units, tied to the file's outline object.
class ToolpathTakeOver {
public:
    ToolpathTakeOver(mcToolpathManager& toolpaths, const std::wstring& path, const wchar_t* kind, bool grouped,
                     double factor)
        : m_toolpaths(toolpaths), m_path(path), m_kind(kind), m_factor(factor)
    {
        // A grouped file gets one fresh id that all its toolpaths share as their source; otherwise
        // the source is the nil id.
        if (grouped)
            utCreateUuid(m_group);
        else
            utCreateNilUuid(m_group);
    }
    // Has to be called before TakeOver: only toolpaths taken over afterwards are tied to the
    // outline.
    void SetOutline(vcCadToolpathOutline* outline) { m_outline = outline; }

    // Gives the toolpath its new identity and name, scales it, and only then hands it to the
    // manager. The answer is a plain pointer to the toolpath, which the manager holds from then
    // on, or null when the manager refused it.
    mcToolpath* TakeOver(std::unique_ptr<mcToolpath> toolpath)
    {
        UUID id;
        // A fresh id for each toolpath keeps a file that is imported twice from bringing the same
        // ids in again.
        utCreateUuid(id);
        toolpath->SetUUID(id);
        toolpath->SetSourceUUID(m_group);
        // The name is checked against the toolpaths the manager already has, so each one must be
        // added before the next is named. Three toolpaths starting with "P" end as "... - P", "...
        // - P - 0" and "... - P - 1".
        toolpath->SetName(bcdImportedToolpathName(m_path, toolpath->GetName(), [this](const std::wstring& name) {
            return m_toolpaths.IsToolpathNameUsed(name);
        }));
        toolpath->SetString(mcFormNameKey, mcFormNameOf(mcOperationKind::Imported));
        toolpath->SetString(L"ImportedToolpath", m_kind);
        toolpath->GetDouble(L"StartDepth", 0.0, true);
        if (m_factor != 1.0)
            toolpath->ScaleMoves(m_factor);
        mcToolpath* added = toolpath.get();
        // The unique_ptr lets go before the answer is known. On refusal the manager has not taken
        // the toolpath, so it is deleted here.
        if (!m_toolpaths.AddToolpath(toolpath.release())) {
            delete added;
            return nullptr;
        }
        // The tie goes both ways: the toolpath lists the outline's id as its vector, and the
        // outline records the toolpath's id.
        if (m_outline) {
            added->SetVectorGroup(new veEntityGroup(std::vector<UUID>{m_outline->GetGuid()}));
            m_outline->AddToolpathId(added->GetUUID());
        }
        return added;
    }

private:
    mcToolpathManager& m_toolpaths;
    std::wstring m_path;
    // Kept as a bare pointer, so the text has to outlive this object; the readers pass string
    // literals.
    const wchar_t* m_kind;
    double m_factor;
    UUID m_group{};
    // Not owned: the outline belongs to the drawing. Null leaves the toolpaths without vectors.
    vcCadToolpathOutline* m_outline = nullptr;
};

// The simulation block for the new toolpaths when the job has none, and the 3D view.
void ShowImportedToolpaths(BramlexCadDoc& doc)
{
    if (!doc.HasSimulation())
        doc.SimulateToolpath();
    BramlexCadDoc::GetShell().Show3dView();
}

// The encoded picture as a 24-bit picture of the program (row 0 at the bottom); false when the
// bytes do not decode.
bool DecodePicture(const std::vector<uint8_t>& bytes, utImage& picture)
{
    // The bytes say what they are, whatever format code the file gives them.
    wxImage image;
    if (!bcdDecodeToolkitImage(bytes.data(), bytes.size(), image))
        return false;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (!picture.Create(w, h, 24))
        return false;
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The offset is widened to size_t before multiplying, so a large picture does not
            // overflow int.
            const unsigned char* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
            // The decoded image has its top row first and the program's picture its bottom row, so
            // the rows are flipped: in a picture 3 high, row 0 goes to row 2. Red goes into the
            // lowest byte.
            picture.SetPixelColour(x, h - 1 - y, uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        }
    return true;
}
}  // namespace

bool bcdSiblingFiles::Import(const std::wstring& path, const vcPixel* dropPoint)
{
    switch (bcdSiblingKindOf(path)) {
    case bcdSiblingKind::PhotoCarvingFile:
        return ReadPhotoCarvingFile(path);
    case bcdSiblingKind::ModelFile:
        return ReadModelFile(path, dropPoint);
    case bcdSiblingKind::DesignFile:
        return ReadDesignFile(path);
    case bcdSiblingKind::None:
        break;
    }
    return false;
}

// Works through the file's storages in a fixed order: material, version, relief, boundary,
// toolpaths. Each later step uses what the earlier ones gave: the version brings the units and the
// grid's counts, the relief gives the outline its picture, and the outline must exist before the
// toolpaths are tied to it. The job is left alone until the boundary becomes an outline.
bool bcdSiblingFiles::ReadModelFile(const std::wstring& path, const vcPixel* dropPoint)
{
    if (path.empty() || bcdSiblingKindOf(path) != bcdSiblingKind::ModelFile)
        return false;
    utSSFile file;
    if (!file.Open(path, kOpenMode))
        return false;
    mcMaterialBlock block;
    {
        // Each storage lives in a block of its own, so it is gone before the next one is opened.
        ioB3dStorage storage(file, L"PositionData");
        if (!storage.IsOpen() || ReadStream(file, L"Position", [&](CArchive& ar) {
                int32_t version = 0;
                ar >> version;
                if (version != 1)
                    throw PersistError(kWrongPositionText);
                block.Serialize(ar);
                uint8_t unusedFlag = 0;
                double unusedValue = 0.0;
                // These values are not used, but a stream that ends before them counts as failed.
                ar >> unusedFlag >> unusedValue;
            }) != Stream::Read)
            return false;
    }
    // Asked before anything is added, so a file whose block does not match leaves the job as it
    // was.
    if (!CheckMaterial(block))
        return false;

    SiblingVersion version;
    {
        ioB3dStorage storage(file, L"VersionData");
        if (!storage.IsOpen() ||
            ReadStream(file, L"Version", [&](CArchive& ar) { ReadSiblingVersion(ar, version); }) != Stream::Read)
            return false;
    }
    // Relief, boundary and toolpaths are scaled by the units in the version record, while the
    // material check above went by the units of the block itself.
    const double factor = UnitsFactor(version.IsMetric());

    // The relief: without packed heights every cell would be empty, which adds nothing to the job.
    std::unique_ptr<cmMeshModel> model;
    {
        ioB3dStorage storage(file, L"ReliefData");
        // A missing storage or an impossible grid only leaves the model null and reading goes on.
        // Once a relief is expected, a stream that cannot be read or decoded ends the import.
        if (storage.IsOpen() && IsGridPossible(version)) {
            std::vector<uint8_t> packed;
            if (ReadStream(file, L"ViewData", [&](CArchive& ar) { packed = ReadBlock(ar); }) != Stream::Read)
                return false;
            model = bcdDecodeSiblingRelief(version.columns, version.rows, version.width, version.height,
                                           version.reliefEncoding == 0, std::move(packed));
            if (!model)
                return false;
            // A scrambled relief lies about its centre.
            if (version.reliefEncoding == 0)
                model->SetOrigin(-version.width / 2, -version.height / 2, 0.0f);
            else
                model->SetOrigin(version.x, version.y, version.z);
            // Size and origin have both been set in the file's units by now, so the conversion
            // comes after them. A scrambled relief of 100 x 60 has its origin at (-50, -30) at
            // this point.
            if (factor != 1.0)
                model->ConvertUnits(GetJobMaterialBlock().IsMetric());
        }
    }

    std::unique_ptr<vdContourGroup> boundary;
    {
        ioB3dStorage storage(file, L"VectorData");
        // A file without this storage simply has no boundary, but a storage that is there without
        // a readable "Boundary" stream ends the import, since Absent is not Read either.
        if (storage.IsOpen() && ReadStream(file, L"Boundary", [&](CArchive& ar) {
                                    int32_t vectorVersion = 0;
                                    ar >> vectorVersion;
                                    if (vectorVersion != 1)
                                        throw PersistError(kWrongVectorText);
                                    boundary = ReadOwned<vdContourGroup>(ar, RUNTIME_CLASS(vdContourGroup));
                                }) != Stream::Read)
            return false;
    }
    vcCadToolpathOutline* outline = nullptr;
    // Without a boundary there is no outline, and then the relief is not shown either.
    if (boundary && !boundary->IsEmpty()) {
        ScaleGroup(*boundary, factor);
        std::unique_ptr<utImage> picture;
        if (model) {
            // The zero background is removed before the extent is measured, so that the crop and
            // the green parts of the picture follow the carved shape and not the whole grid.
            model->RemoveBackground(0.0f, kNoHeight, 0.0001f);
            int c0 = 0, r0 = 0, c1 = 0, r1 = 0, columns = 0, rows = 0;
            if (model->GetDataExtent(kNoHeight, c0, r0, c1, r1, columns, rows, kCropMargin))
                model->Crop(c0, r0, c1, r1);
            model->RemoveBackground(0.0f, kNoHeight, 0.0001f);
            picture = bcdReliefPicture(*model);
        }
        // The cast gives null when the object added is no toolpath outline. The picture, the drop
        // shift and the ties to the toolpaths are all left out then.
        outline = dynamic_cast<vcCadToolpathOutline*>(
            m_doc.AddContourGroup(boundary.release(), true, true, BramlexCadDoc::defaultCreateKind, true, nullptr, -1));
        // The origin and size are read after the conversion and the crop, so the picture covers
        // just the grid that is left, in the job's units.
        if (outline && model)
            bcdGiveOutlinePicture(*outline, std::move(picture), gePoint2(model->m_originX, model->m_originY),
                                  model->m_width, model->m_height, m_doc.GetOutlinePictureFlag());
    }
    // A dropped file's relief (or outline, without one) is centred on the drop point, a pixel of
    // the view.
    gePoint2 dropShift;
    // The shift is worked out only with an outline in hand, so the move at the end can use the
    // outline without testing it again.
    if (outline && dropPoint && m_doc.GetView()) {
        const gePoint2 at = m_doc.GetView()->ClientToWorld(*dropPoint);
        geBox2 box = outline->GetBounds();
        // The relief's bounds replace the outline's, which stay in the box when there is no
        // relief.
        if (model)
            model->GetBounds(box);
        // A drop at (100, 50) on a box from (0, 0) to (40, 20) has to move its centre from (20,
        // 10), so the shift is (80, 40).
        if (!at.IsUnset() && !box.IsEmpty())
            dropShift = gePoint2(at.x - (box.minX + box.maxX) / 2, at.y - (box.minY + box.maxY) / 2);
    }
    // The picture and the bounds have been taken, so the grid's memory is given back before the
    // toolpaths are read.
    model.reset();

    ToolpathTakeOver takeOver(m_doc.GetToolpaths(), path, L"B3M_Toolpath", true, factor);
    takeOver.SetOutline(outline);
    {
        ioB3dStorage storage(file, L"ToolpathData");
        // Missing toolpaths are no failure: the person gets a message, the outline stays and the
        // import still answers true.
        if (!storage.IsOpen()) {
            utMessageBoxId(BramlexCadDoc::IdsNoSiblingToolpaths, kStyle);
        } else {
            // The whole list is read before the first toolpath is taken over, so a stream that
            // breaks off halfway adds none of them.
            std::vector<std::unique_ptr<mcToolpath>> toolpaths;
            if (ReadStream(file, L"Toolpath", [&](CArchive& ar) {
                    // Each entry takes at least two bytes in the stream, which bounds the count
                    // before the loop starts.
                    const uint32_t count = ReadCount(ar, 2);
                    for (uint32_t i = 0; i < count; ++i)
                        if (auto toolpath = ReadOwned<mcToolpath>(ar, RUNTIME_CLASS(mcToolpath)))
                            toolpaths.push_back(std::move(toolpath));
                }) != Stream::Read)
                return false;
            for (auto& toolpath : toolpaths)
                takeOver.TakeOver(std::move(toolpath));
            // Comes after the loop, so a simulation made here finds the new toolpaths in the job.
            ShowImportedToolpaths(m_doc);
        }
    }
    // Moved once its toolpaths are tied to it, so that they go along and cut where it shows.
    if (!dropShift.IsUnset())
        outline->Transform(geMatrix3::Translation(dropShift));
    file.Close();
    BramlexCadDoc::GetShell().PostCommand(kRaise2dView);
    BramlexCadDoc::GetShell().PostCommand(kZoomToExtents);
    return true;
}

bool bcdSiblingFiles::ReadDesignFile(const std::wstring& path)
{
    if (bcdSiblingKindOf(path) != bcdSiblingKind::DesignFile)
        return false;
    mcMaterialBlock block;
    // The reader parses the file in its constructor and fills the block through the pointer, so
    // the block means something only after HasFailed has answered no. A file without toolpaths is
    // refused here, before the job is changed.
    ioB3dDataReader reader(path, &block);
    if (reader.HasFailed() || reader.GetToolpathCount() == 0)
        return false;
    if (!CheckMaterial(block))
        return false;
    // This format takes its units from the material block.
    const double factor = UnitsFactor(block.IsMetric());
    std::unique_ptr<cmMeshModel> model = reader.TakeRelief();
    std::unique_ptr<utImage> picture;
    if (model && model->HasGrid()) {
        float lowest = 0.0f, highest = 0.0f;
        model->GetHeightRange(lowest, highest);
        // The background here is the lowest height of the relief, not zero as in a single model
        // file. It is removed before the conversion, so the tolerance is in the file's units.
        model->RemoveBackground(lowest, kNoHeight, 0.00005f);
        // Made before the conversion without harm, because the greys depend only on where a height
        // lies between the lowest and the highest.
        picture = bcdReliefPicture(*model);
        if (factor != 1.0)
            model->ConvertUnits(GetJobMaterialBlock().IsMetric());
    }
    vcCadToolpathOutline* outline = nullptr;
    // Without a boundary the relief and its picture are dropped and only the toolpaths are
    // imported.
    if (std::unique_ptr<vdContourGroup> boundary = reader.TakeBoundary(); boundary && !boundary->IsEmpty()) {
        ScaleGroup(*boundary, factor);
        outline = dynamic_cast<vcCadToolpathOutline*>(
            m_doc.AddContourGroup(boundary.release(), true, true, BramlexCadDoc::defaultCreateKind, true, nullptr, -1));
        // The origin and size are in the job's units by now, like the boundary that was scaled
        // above.
        if (outline && model)
            bcdGiveOutlinePicture(*outline, std::move(picture), gePoint2(model->m_originX, model->m_originY),
                                  model->m_width, model->m_height, m_doc.GetOutlinePictureFlag());
    }
    model.reset();
    ToolpathTakeOver takeOver(m_doc.GetToolpaths(), path, L"B3?_Toolpath", true, factor);
    takeOver.SetOutline(outline);
    std::vector<std::unique_ptr<mcToolpath>> toolpaths = mcTakeB3dToolpaths(reader);
    ShowImportedToolpaths(m_doc);
    for (auto& toolpath : toolpaths)
        takeOver.TakeOver(std::move(toolpath));
    return true;
}

// Collects the material, relief, picture and toolpath in local objects and changes the job only
// when the toolpath is taken over, so each earlier return leaves the job as it was. The outline is
// made after the toolpath, the other way round from the other two readers, because it is created
// from the toolpath and the picture.
bool bcdSiblingFiles::ReadPhotoCarvingFile(const std::wstring& path)
{
    if (bcdSiblingKindOf(path) != bcdSiblingKind::PhotoCarvingFile)
        return false;
    utSSFile file;
    if (!file.Open(path, kOpenMode))
        return false;
    // Opens the stream only to learn whether it is there and closes it again at once; it looks in
    // the storage that is open at the time of the call.
    auto exists = [&](const wchar_t* name) { return ioB3dStream(file, name).IsOpen(); };
    mcMaterialBlock block;
    {
        ioB3dStorage storage(file, L"QuillitraneData");
        if (!storage.IsOpen() || !exists(L"Data"))
            return false;
        if (ReadStream(file, L"MaterialSize", [&](CArchive& ar) { block.Serialize(ar); }) != Stream::Read)
            return false;
        if (!CheckMaterial(block))
            return false;
        // The contents of these streams are not used. Their presence is required all the same, and
        // a file that lacks one of them is refused without a message.
        if (!exists(L"Simulation") || !exists(L"ToolpathParameters") || !exists(L"Tools"))
            return false;
    }
    // A relief that was read as null is allowed: the picture then stays unmasked.
    std::unique_ptr<rlfDrawableRelief> relief;
    {
        ioB3dStorage storage(file, L"ReliefData");
        if (!storage.IsOpen() ||
            ReadStream(file, L"ImageRelief", [&](CArchive& ar) { relief = ReadOwned<rlfDrawableRelief>(ar, RUNTIME_CLASS(rlfDrawableRelief)); }) !=
                Stream::Read)
            return false;
    }
    auto picture = std::make_unique<utImage>();
    {
        ioB3dStorage storage(file, L"ImageData");
        int32_t code = 0;
        std::vector<uint8_t> encoded;
        if (!storage.IsOpen() || ReadStream(file, L"Image", [&](CArchive& ar) {
                                     // The format code is not used, but it stands before the block
                                     // and has to be read to reach it.
                                     ar >> code;
                                     encoded = ReadBlock(ar);
                                 }) != Stream::Read)
            return false;
        if (!DecodePicture(encoded, *picture))
            return false;
    }
    if (relief)
        BramlexCadDoc::MaskPictureByRelief(picture.get(), relief.get());
    relief.reset();

    ioB3dStorage storage(file, L"ToolpathData");
    if (!storage.IsOpen()) {
        utMessageBoxId(BramlexCadDoc::IdsNoSiblingToolpaths, kStyle);
    } else {
        std::unique_ptr<mcToolpath> toolpath;
        if (ReadStream(file, L"Toolpath", [&](CArchive& ar) {
                int32_t unused = 0;
                // One value is passed over and then a single toolpath follows, not a counted list
                // as in the model files.
                ar >> unused;
                toolpath = ReadOwned<mcToolpath>(ar, RUNTIME_CLASS(mcToolpath));
            }) != Stream::Read)
            return false;
        // An empty entry adds nothing, yet the file still counts as read.
        if (toolpath) {
            const double factor = UnitsFactor(block.IsMetric());
            // Runs before TakeOver, so the moves are compacted before they are scaled and handed
            // to the manager.
            toolpath->CompactLegacyMoves();
            // Not grouped, so the toolpath gets the nil source id. No outline is set either,
            // because it does not exist yet.
            ToolpathTakeOver takeOver(m_doc.GetToolpaths(), path, L"QLT_Toolpath", false, factor);
            // If the manager refuses the toolpath, no outline is made and the picture is freed
            // with its unique_ptr.
            if (mcToolpath* added = takeOver.TakeOver(std::move(toolpath))) {
                const geBox3& box = block.GetBox();
                // The block is still in the file's units, so its corner and size are scaled here:
                // a metric block starting at -25.4 puts the corner at -1 in an inch job. The call
                // takes over the picture.
                m_doc.CreateToolpathOutline(added, picture.release(), gePoint2(box.minX * factor, box.minY * factor),
                                      block.GetWidth() * factor, block.GetHeight() * factor);
                ShowImportedToolpaths(m_doc);
            }
        }
    }
    BramlexCadDoc::GetShell().PostCommand(kRaise2dView);
    BramlexCadDoc::GetShell().PostCommand(kZoomToExtents);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Another project's model as a component

void bcdSiblingFiles::IsValidForLoadingComponent(CArchive& ar, int32_t& version)
{
    // The function can only read; an archive opened for writing is refused before anything is
    // touched.
    if (ar.IsStoring())
        throw PersistError(kComponentCallText);
    ar >> version;
    if (version > kDocumentDataNewest)
        throw PersistError(kComponentVersionText);
    // From version 4 on, one byte and one 32-bit value follow the version. They are read and
    // dropped, so a stream too short to hold them fails.
    if (version >= 4) {
        uint8_t reservedByte = 0;
        int32_t reservedInt = 0;
        ar >> reservedByte >> reservedInt;
    }
}

std::unique_ptr<cmModelNode> bcdSiblingFiles::ReadComponentModel(const std::wstring& path, const std::wstring& name)
{
    if (!m_doc.GetModelManager())
        return nullptr;
    // Declared before fail, which captures it and passes it to each report; ReadVersionInfo fills
    // it once the file is open.
    BramlexVersionInfo record;
    auto fail = [&](int code) {
        BramlexCadDoc::ReportFileError(&record, path, BramlexCadDoc::IdsLoadFailed, code);
        return nullptr;
    };
    utSSFile file;
    if (!file.Open(path, kOpenMode))
        return fail(1);
    // Leaves without calling fail, unlike the steps around it, which keeps to one report per
    // failure.
    if (!m_doc.ReadVersionInfo(file, path, record))
        return nullptr;

    // Of the drawing only the material block and the head of the document data.
    mcMaterialBlock block;
    bool hasBlock = false;
    {
        ioB3dStorage storage(file, L"VectorData");
        if (!storage.IsOpen())
            return fail(2);
        // A missing material block is tolerated and only means that the units stay unconverted
        // below; a block that breaks off is an error.
        const Stream material = ReadStream(file, L"MaterialSize", [&](CArchive& ar) { block.Serialize(ar); });
        if (material == Stream::Failed)
            return fail(203);
        hasBlock = material == Stream::Read;
        int32_t documentVersion = 0;
        // Only a failed read ends the load, for example a version that is too new. A missing
        // stream is accepted, and the version itself is not needed afterwards.
        if (ReadStream(file, L"DocumentData", [&](CArchive& ar) { IsValidForLoadingComponent(ar, documentVersion); }) ==
            Stream::Failed)
            return fail(102);
    }

    std::unique_ptr<BramlexModelManager> manager;
    {
        ioB3dStorage storage(file, L"ModelObjects");
        const Stream objects = !storage.IsOpen() ? Stream::Absent : ReadStream(file, L"ObjectData", [&](CArchive& ar) {
            int32_t version = 0;
            ar >> version;
            if (version > kObjectDataNewest)
                throw PersistError(kModelVersionText);
            manager = ReadOwned<BramlexModelManager>(ar, RUNTIME_CLASS(BramlexModelManager));
            // The id is not used, but reading it makes a version 2 stream that is cut short count
            // as failed.
            if (version >= 2) {
                uint8_t guid[16];
                ar.ReadExact(guid, sizeof guid);
            }
        });
        if (objects == Stream::Absent)
            return fail(501);
        if (objects == Stream::Failed)
            return fail(502);
    }
    // The stream was read without error but held a null object, which gets a code of its own.
    if (!manager)
        return fail(503);
    // The composite belongs to the manager, so it must be copied before the manager is released.
    const rlfDrawableRelief* composite = manager->GetCompositeRelief();
    if (!composite || !composite->HasGrid())
        return fail(504);
    // The cast picks the copy constructor of the base class, so the component gets the plain mesh
    // without the drawable part.
    auto model = std::make_unique<cmMeshModel>(static_cast<const cmMeshModel&>(*composite));
    manager.reset();
    // Without a block the file's units are unknown, and the heights and sizes are taken as they
    // stand.
    if (hasBlock && block.IsMetric() != GetJobMaterialBlock().IsMetric())
        model->ConvertUnits(GetJobMaterialBlock().IsMetric());
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0, columns = 0, rows = 0;
    if (model->GetDataExtent(kNoHeight, c0, r0, c1, r1, columns, rows, kCropMargin))
        model->Crop(c0, r0, c1, r1);
    // No cells with heights is not an error, so nothing is reported.
    if (model->IsEmpty())
        return nullptr;
    return std::make_unique<cmModelNode>(std::move(model), 0, name);
}

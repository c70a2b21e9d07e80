// Fuzz targets for the sibling products' files as the document imports them into an open job:
// any bytes read as a single 3D model file, as a photo-carving file, and as a project whose model
// is loaded as a component. Seeded by files laid out the way those products write them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include "components/BramlexModelManager.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdSiblingFiles.h"
#include "document/tests/bcdSiblingTestFiles.h"
#include "fuzz/fzTarget.h"
#include "geometry/geMatrix3.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace {
using namespace sibling_test_file;

// Answers every box at once and keeps nothing, so a long run does not collect them.
class SilentPresenter : public utMessagePresenter {
public:
    int Show(utWindowHandle*, const std::wstring&, const std::wstring&, unsigned style) override
    {
        return utDefaultMessageAnswer(style);
    }
};

// Silences message boxes for one scope, then puts the previous presenter back. The order of the
// members matters: presenter is declared first, so it is constructed before its address is handed
// over to fill previous.
struct Quiet {
    Quiet() : previous(utSetMessagePresenter(&presenter)) {}
    ~Quiet() { utSetMessagePresenter(previous); }
    SilentPresenter presenter;
    utMessagePresenter* previous;
};

// Each input is imported into a fresh job without material (so no simulation block is made).
template <typename Import>
void ImportInto(Import import)
{
    Quiet quiet;
    GetJobMaterialBlock().ClearBox();
    {
        // The inner block destroys the document while boxes are still silenced and before the
        // toolpath manager and position data are emptied. Those two are global and outlive the
        // document, so without the calls below one input's toolpaths would still be there for the
        // next.
        BramlexCadDoc doc;
        import(doc);
    }
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
}

// Gets the bytes by writing a real file and reading it back, since WriteDesign takes a path. The
// result is empty when the writing fails, which callers test before they add a seed. The process
// id in the name keeps runs side by side apart.
fzBytes FileBytes(const std::vector<b3d_test_file::Node>& nodes, const char* extension)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("zentu-fuzz-sibling-" + std::to_string(::getpid()) + extension);
    fzBytes bytes;
    if (b3d_test_file::WriteDesign(utWidePath(path), nodes)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return bytes;
}

// The scratch file under a name of the kind's extension (the readers go by it).
std::wstring Scratch(const uint8_t* data, size_t size, const wchar_t* extension)
{
    const std::filesystem::path scratch = utFsPath(fzScratchFile(data, size));
    std::filesystem::path named = scratch;
    // Appends to the file name itself, so /tmp/zentu-fuzz-123 becomes /tmp/zentu-fuzz-123.b3m. The
    // copy belongs to the caller, which removes it after the import; the file without the
    // extension stays for the next input.
    named += utFsPath(extension);
    std::error_code ec;
    std::filesystem::copy_file(scratch, named, std::filesystem::copy_options::overwrite_existing, ec);
    return utWidePath(named);
}

void ModelInput(const uint8_t* data, size_t size)
{
    const std::wstring path = Scratch(data, size, L".b3m");
    ImportInto([&](BramlexCadDoc& doc) { doc.ReadB3x_file(path, nullptr); });
    std::error_code ec;
    // The replay's check for files left behind passes over names that begin with zentu-fuzz-, so
    // it would not report this copy if the removal were dropped.
    std::filesystem::remove(utFsPath(path), ec);
}

void ModelSeeds(std::vector<fzBytes>& seeds)
{
    // Three variants of one model on the same material: as it stands, with another relief encoding
    // and key, and without relief or toolpaths.
    ModelFile plain;
    plain.material = Material(true, 20, mcMaterialBlock::ZSurface);
    ModelFile scrambled = plain;
    scrambled.reliefEncoding = 0;
    scrambled.key = 0x3C;
    ModelFile bare = plain;
    bare.hasRelief = false;
    bare.hasToolpaths = false;
    for (const ModelFile* f : {&plain, &scrambled, &bare})
        if (fzBytes bytes = FileBytes(ModelNodes(*f), ".b3m"); !bytes.empty())
            seeds.push_back(std::move(bytes));
}

void PhotoInput(const uint8_t* data, size_t size)
{
    const std::wstring path = Scratch(data, size, L".qlt");
    ImportInto([&](BramlexCadDoc& doc) { doc.ImportPhotoCarvingFile(path); });
    std::error_code ec;
    std::filesystem::remove(utFsPath(path), ec);
}

void PhotoSeeds(std::vector<fzBytes>& seeds)
{
    // Image handlers are registered for the whole process, and the picture target's seeds register
    // them as well when both run in one program.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage image(6, 3);
    image.SetRGB(wxRect(0, 0, 3, 3), 200, 30, 30);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        return;
    PhotoFile f;
    f.material = Material(true, 20, mcMaterialBlock::ZSurface, 30, 15);
    f.image.resize(out.GetSize());
    out.CopyTo(f.image.data(), f.image.size());
    // The sizes agree with the rest of the file: 6 by 3 is the picture's size in pixels and 30 by
    // 15 repeats the last two figures given to the material, so one step is 5 units both ways (30
    // / 6 and 15 / 3).
    f.relief = std::make_shared<rlfDrawableRelief>(6, 3, 30.0f, 15.0f);
    f.relief->Fill(1.0f);
    if (fzBytes bytes = FileBytes(PhotoNodes(f), ".qlt"); !bytes.empty())
        seeds.push_back(std::move(bytes));
}

void ComponentInput(const uint8_t* data, size_t size)
{
    // This reader gets the plain scratch path, without an extension or a copy, so there is nothing
    // to remove afterwards.
    const std::wstring path = fzScratchFile(data, size);
    ImportInto([&](BramlexCadDoc& doc) { bcdSiblingFiles(doc).ReadComponentModel(path, L"part"); });
}

// A job holding one component, saved by the program.
void ComponentSeeds(std::vector<fzBytes>& seeds)
{
    Quiet quiet;
    const auto path =
        std::filesystem::temp_directory_path() / ("zentu-fuzz-part-" + std::to_string(::getpid()) + ".tsk");
    {
        BramlexCadDoc doc;
        GetJobMaterialBlock().Define(true, 100, 50, 10, 0, gePoint2(0, 0), 0);
        BramlexModelManager* manager = doc.GetModelManager();
        auto mesh = std::make_unique<cmMeshModel>(8, 4, 8.0f, 4.0f);
        mesh->Fill(2.0f);
        auto* master = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        master->UpdateBounds();
        manager->AddMasterModel(master);
        // The instance refers to its master by GUID and holds no mesh of its own here, so the
        // master is given to the manager first.
        auto* instance = new cmInstanceNode(master->GetGuid(), nullptr, manager);
        // Moved by 20, 10 so that the saved transform is not the identity.
        instance->SetTransform(geMatrix3::Translation({20, 10}), false);
        instance->UpdateBounds();
        manager->AddNode(instance, true);
        // Use counts and the composite are brought up to date once the instance is in the tree and
        // before the job is saved.
        manager->CheckMasterUseCounts();
        manager->UpdateCompositeModel(false, false);
        if (!doc.SaveProjectFile(utWidePath(path)))
            return;
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(path, ec);
    theToolpathManager.DeleteAll();
}
}  // namespace

// The first argument is also the folder name for the target's seeds and regressions. Renaming a
// target means renaming its regressions folder, as the replay fails on a folder that matches no
// target.
FZ_TARGET(model_file, ModelInput, ModelSeeds);
FZ_TARGET(photo_file, PhotoInput, PhotoSeeds);
FZ_TARGET(component_project, ComponentInput, ComponentSeeds);

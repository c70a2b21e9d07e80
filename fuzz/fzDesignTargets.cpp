// Fuzz targets for the sibling products' 3D design files: any bytes read as a design file the way
// the document imports one, and, one target per class, any bytes read as a triangle-model class
// and stored again. Seeded by design files and objects the program writes itself.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "components/ioB3dDataReader.h"
#include "components/rlfDrawableRelief.h"
#include "components/tests/ioB3dTestFile.h"
#include "components/triMC_HintList.h"
#include "components/triMC_SideData.h"
#include "components/triMC_SideDataArray.h"
#include "components/triMachiningDepths.h"
#include "components/triModel.h"
#include "components/triModelMargins.h"
#include "components/triModelTab.h"
#include "components/triModelTabList.h"
#include "fuzz/fzTarget.h"
#include "geometry/b3dRecordingView.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "toolpath/mcB3dJobClasses.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcToolpath.h"
#include "tools/mcMaterialBlock.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace {
// Answers every box at once and keeps nothing, so a long run does not collect them.
class SilentPresenter : public utMessagePresenter {
public:
    // Only the style decides the answer; the window and both texts are ignored, so no box waits
    // for a user.
    int Show(utWindowHandle*, const std::wstring&, const std::wstring&, unsigned style) override
    {
        return utDefaultMessageAnswer(style);
    }
};

// The bytes go through a scratch file because the reader takes a path. What it accepts is then
// asked for as the import would: the relief and its height range, then the toolpaths and their end
// positions. The results are dropped; the calls matter only for what they run into.
void DesignInput(const uint8_t* data, size_t size)
{
    SilentPresenter presenter;
    // The presenter is shared by the whole program while this one lives on the stack, so the
    // previous one must be put back before the function returns. The inner block ends first, so
    // that a box shown while the reader or the material is destroyed still gets the silent answer.
    utMessagePresenter* previous = utSetMessagePresenter(&presenter);
    {
        // Declared before the reader, which is given its address, so that it is destroyed after
        // it.
        mcMaterialBlock material;
        ioB3dDataReader reader(fzScratchFile(data, size), &material);
        if (!reader.HasFailed()) {
            // A file can be read well and hold no relief; the toolpaths are asked for either way.
            if (auto relief = reader.TakeRelief()) {
                float lo = 0, hi = 0;
                relief->GetHeightRange(lo, hi);
            }
            for (auto& toolpath : mcTakeB3dToolpaths(reader))
                toolpath->GetEndPosition();
        }
    }
    utSetMessagePresenter(previous);
}

// Gives two seeds: a design with a drilling and a plain toolpath, and one with nothing but its
// material, where the other parts are null.
void DesignSeeds(std::vector<fzBytes>& seeds)
{
    using namespace b3d_test_file;
    auto material = std::make_shared<mcMaterialBlock>();
    material->Define(true, 300, 200, 18, 0, gePoint2(0, 0), 0);
    auto drilling = std::make_shared<mcDrillingToolpath>(L"Holes", nullptr,
                                                         std::vector<gePoint3>{{10, 10, -5}, {40, 10, -5}},
                                                         mcToolpathPosData(), 0, 0, 5, nullptr);
    auto plain = std::make_shared<mcToolpath>(L"Finish", nullptr, mcToolpathPosData(), nullptr);
    // The process id keeps fuzzers running side by side from writing each other's seed file.
    const auto path =
        std::filesystem::temp_directory_path() / ("zentu-fuzz-design-" + std::to_string(::getpid()) + ".b3d");
    // Both designs use the same path in turn. Each is read back into memory before the next pass
    // overwrites it, and a design that can't be written just leaves its seed out.
    for (const auto& nodes : {Design(material, drilling, plain, nullptr), Design(material, nullptr, nullptr, nullptr)}) {
        if (!WriteDesign(utWidePath(path), nodes))
            continue;
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The error code overload keeps a file that was never written from raising an exception.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

FZ_TARGET(design_file, DesignInput, DesignSeeds);

namespace {

// Close comes before Data, so that whatever the archive still buffers has reached the memory file.
fzBytes Store(const CObject* obj)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    ar.Close();
    return file.Data();
}

// The bytes as an archive of one triangle-model class; what reads is drawn (the drawables) and
// stored again, which must read back.
void ReadTriangleClass(const CRuntimeClass* cls, const uint8_t* data, size_t size)
{
    CMemFile file(fzBytes(data, data + size));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> obj;
    try {
        // These three exceptions are the ordinary ways to refuse bad input and leave obj null. Any
        // other exception passes through uncaught here and so shows up as a failure.
        obj.reset(ar.ReadObject(cls));
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
    if (!obj)
        return;
    // Classes that are not drawable skip this and go straight to storing.
    if (auto* drawable = dynamic_cast<b3dDrawable*>(obj.get())) {
        b3dRecordingView view;
        drawable->GetBoundingBox();
        drawable->Draw(&view);
    }
    const fzBytes again = Store(obj.get());
    CMemFile back(again);
    CArchive in(&back, CArchive::load);
    // There is no try here, unlike the first read: these bytes were written by Store, so an
    // exception is as much a failure as the null that traps below.
    std::unique_ptr<CObject> reread(in.ReadObject(cls));
    if (!reread)
        __builtin_trap();
}

// Four corners and two triangles that share the edge from vertex 0 to vertex 2. Vertex 2 is lifted
// by 1, so with z = 2 the corners lie at 2, 2, 3 and 2 and the mesh is not flat.
std::unique_ptr<triIndexedTriMesh> Mesh(float z)
{
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->SetName(L"mesh");
    mesh->SetGeometry(std::make_unique<triVertexArray>(std::vector<triVertexArray::Vertex>{
                          {0, 0, z}, {5, 0, z}, {5, 5, z + 1}, {0, 5, z}}),
                      {{{0, 1, 2}, {0, 0, 1}}, {{0, 2, 3}, {0, 0, 1}}});
    return mesh;
}

// The two meshes start at 0 and 2, which makes the model span heights from 0 to 3.
std::unique_ptr<triModel> Model()
{
    auto model = std::make_unique<triModel>();
    model->SetName(L"model");
    model->AddMesh(Mesh(0));
    model->AddMesh(Mesh(2));
    model->SetShowAxes(true);
    return model;
}

// One object of each class as the program writes it, the containers holding the others.
std::vector<std::unique_ptr<CObject>> TriangleSamples()
{
    // The order of the samples is free, since TriangleSeeds picks them by class and not by
    // position.
    std::vector<std::unique_ptr<CObject>> samples;
    samples.push_back(std::make_unique<triVertexArray>(std::vector<triVertexArray::Vertex>{{1, 2, 3}, {4, 5, 6}}));
    samples.push_back(Mesh(1));
    samples.push_back(Model());
    auto tab = std::make_unique<triModelTab>();
    tab->SetModel(Model());
    tab->SetDrawAsBox(true);
    auto tabs = std::make_unique<triModelTabList>();
    // A tab of its own for the list, because the first one is moved into the samples as a seed for
    // the tab class.
    auto second = std::make_unique<triModelTab>();
    second->SetModel(Model());
    tabs->AddTab(std::move(second));
    samples.push_back(std::move(tab));
    samples.push_back(std::move(tabs));
    samples.push_back(std::make_unique<triModelMargins>());
    samples.push_back(std::make_unique<triMachiningDepths>());
    auto hints = std::make_unique<triMC_HintList>();
    hints->AddHint(0, 1.5);
    hints->AddHint(3, -2);
    samples.push_back(std::move(hints));
    auto side = std::make_unique<triMC_SideData>();
    side->AddHint(1, 0.5);
    side->AddHint(4, 2);
    side->SetDouble(L"Stepover", 0.3);
    auto sides = std::make_unique<triMC_SideDataArray>();
    // The array also gets its own element; side is stored alone as the sample of its class.
    auto other = std::make_unique<triMC_SideData>();
    other->m_side = 3;
    sides->Add(std::move(other));
    samples.push_back(std::move(side));
    samples.push_back(std::move(sides));
    return samples;
}

// The position in this table is the template argument of the targets at the end. Moving an entry
// makes a target read another class than its name says; new classes belong at the end.
const CRuntimeClass* const kTriangleClasses[] = {
    RUNTIME_CLASS(triVertexArray),     RUNTIME_CLASS(triIndexedTriMesh), RUNTIME_CLASS(triModel),
    RUNTIME_CLASS(triModelTab),        RUNTIME_CLASS(triModelTabList),   RUNTIME_CLASS(triModelMargins),
    RUNTIME_CLASS(triMachiningDepths), RUNTIME_CLASS(triMC_HintList),    RUNTIME_CLASS(triMC_SideData),
    RUNTIME_CLASS(triMC_SideDataArray),
};

// One target per class: the input read as that class, seeded by the samples of that class.
template <size_t I>
void TriangleInput(const uint8_t* data, size_t size)
{
    ReadTriangleClass(kTriangleClasses[I], data, size);
}
// Builds the full set of samples and keeps those whose runtime class is exactly this one. A mesh
// inside a model is therefore no seed of the mesh target; only the mesh sample itself is.
template <size_t I>
void TriangleSeeds(std::vector<fzBytes>& seeds)
{
    for (const auto& sample : TriangleSamples())
        if (sample->GetRuntimeClass() == kTriangleClasses[I])
            seeds.push_back(Store(sample.get()));
}
}  // namespace

// Input and seeds must carry the same index, or the seeds would be objects of a class the target
// does not read. Index 0 is triVertexArray and 9 is triMC_SideDataArray.
FZ_TARGET(archive_tri_vertex_array, TriangleInput<0>, TriangleSeeds<0>);
FZ_TARGET(archive_tri_mesh, TriangleInput<1>, TriangleSeeds<1>);
FZ_TARGET(archive_tri_model, TriangleInput<2>, TriangleSeeds<2>);
FZ_TARGET(archive_tri_model_tab, TriangleInput<3>, TriangleSeeds<3>);
FZ_TARGET(archive_tri_model_tab_list, TriangleInput<4>, TriangleSeeds<4>);
FZ_TARGET(archive_tri_model_margins, TriangleInput<5>, TriangleSeeds<5>);
FZ_TARGET(archive_tri_machining_depths, TriangleInput<6>, TriangleSeeds<6>);
FZ_TARGET(archive_tri_hint_list, TriangleInput<7>, TriangleSeeds<7>);
FZ_TARGET(archive_tri_side_data, TriangleInput<8>, TriangleSeeds<8>);
FZ_TARGET(archive_tri_side_data_array, TriangleInput<9>, TriangleSeeds<9>);

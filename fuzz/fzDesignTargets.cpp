// Fuzz targets for the sibling products' 3D design files: any bytes read as a design file the way
// the document imports one, and any bytes read as each of the triangle-model classes, which are
// then stored again. Seeded by design files and objects the program writes itself.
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
#include "util/utMessagePresenter.h"

namespace {
// Answers every box at once and keeps nothing, so a long run does not collect them.
class SilentPresenter : public utMessagePresenter {
public:
    int Show(wxWindow*, const std::wstring&, const std::wstring&, unsigned style) override
    {
        return utDefaultMessageAnswer(style);
    }
};

void DesignInput(const uint8_t* data, size_t size)
{
    SilentPresenter presenter;
    utMessagePresenter* previous = utSetMessagePresenter(&presenter);
    {
        mcMaterialBlock material;
        ioB3dDataReader reader(fzScratchFile(data, size), &material);
        if (!reader.HasFailed()) {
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

void DesignSeeds(std::vector<fzBytes>& seeds)
{
    using namespace b3d_test_file;
    auto material = std::make_shared<mcMaterialBlock>();
    material->Define(true, 300, 200, 18, 0, gePoint2(0, 0), 0);
    auto drilling = std::make_shared<mcDrillingToolpath>(L"Holes", nullptr,
                                                         std::vector<gePoint3>{{10, 10, -5}, {40, 10, -5}},
                                                         mcToolpathPosData(), 0, 0, 5, nullptr);
    auto plain = std::make_shared<mcToolpath>(L"Finish", nullptr, mcToolpathPosData(), nullptr);
    const auto path =
        std::filesystem::temp_directory_path() / ("zentu-fuzz-design-" + std::to_string(::getpid()) + ".b3d");
    for (const auto& nodes : {Design(material, drilling, plain, nullptr), Design(material, nullptr, nullptr, nullptr)}) {
        if (!WriteDesign(path.wstring(), nodes))
            continue;
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
FZ_TARGET(design_file, DesignInput, DesignSeeds);

fzBytes Store(const CObject* obj)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    ar.Close();
    return file.Data();
}

const CRuntimeClass* const kTriangleClasses[] = {
    RUNTIME_CLASS(triVertexArray),   RUNTIME_CLASS(triIndexedTriMesh),  RUNTIME_CLASS(triModel),
    RUNTIME_CLASS(triModelTab),      RUNTIME_CLASS(triModelTabList),    RUNTIME_CLASS(triModelMargins),
    RUNTIME_CLASS(triMachiningDepths), RUNTIME_CLASS(triMC_HintList), RUNTIME_CLASS(triMC_SideData),
    RUNTIME_CLASS(triMC_SideDataArray),
};

// The bytes as an archive of each class in turn; what reads is drawn (the drawables) and stored
// again, which must read back.
void TriangleInput(const uint8_t* data, size_t size)
{
    for (const CRuntimeClass* cls : kTriangleClasses) {
        CMemFile file(fzBytes(data, data + size));
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CObject> obj;
        try {
            obj.reset(ar.ReadObject(cls));
        } catch (const CArchiveException&) {
        } catch (const CFileException&) {
        } catch (const PersistError&) {
        }
        if (!obj)
            continue;
        if (auto* drawable = dynamic_cast<b3dDrawable*>(obj.get())) {
            b3dRecordingView view;
            drawable->GetBoundingBox();
            drawable->Draw(&view);
        }
        const fzBytes again = Store(obj.get());
        CMemFile back(again);
        CArchive in(&back, CArchive::load);
        std::unique_ptr<CObject> reread(in.ReadObject(cls));
        if (!reread)
            __builtin_trap();
    }
}

std::unique_ptr<triIndexedTriMesh> Mesh(float z)
{
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->SetName(L"mesh");
    mesh->SetGeometry(std::make_unique<triVertexArray>(std::vector<triVertexArray::Vertex>{
                          {0, 0, z}, {5, 0, z}, {5, 5, z + 1}, {0, 5, z}}),
                      {{{0, 1, 2}, {0, 0, 1}}, {{0, 2, 3}, {0, 0, 1}}});
    return mesh;
}

std::unique_ptr<triModel> Model()
{
    auto model = std::make_unique<triModel>();
    model->SetName(L"model");
    model->AddMesh(Mesh(0));
    model->AddMesh(Mesh(2));
    model->SetShowAxes(true);
    return model;
}

void TriangleSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Store(Mesh(1).get()));
    seeds.push_back(Store(Model().get()));
    auto tab = std::make_unique<triModelTab>();
    tab->SetModel(Model());
    tab->SetDrawAsBox(true);
    seeds.push_back(Store(tab.get()));
    triModelTabList tabs;
    tabs.AddTab(std::move(tab));
    seeds.push_back(Store(&tabs));
    seeds.push_back(Store(std::make_unique<triModelMargins>().get()));
    seeds.push_back(Store(std::make_unique<triMachiningDepths>().get()));
    auto side = std::make_unique<triMC_SideData>();
    side->AddHint(1, 0.5);
    side->AddHint(4, 2);
    side->SetDouble(L"Stepover", 0.3);
    seeds.push_back(Store(side.get()));
    triMC_SideDataArray sides;
    sides.Add(std::move(side));
    seeds.push_back(Store(&sides));
}
FZ_TARGET(archive_triangle_models, TriangleInput, TriangleSeeds);
}  // namespace

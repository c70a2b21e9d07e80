/*
 * Writes a design file with a material block and several kinds of toolpath into a temporary
 * folder, reads it back and compares the result with what was written. Toolpaths are compared by
 * runtime class and by the bytes of their stored form, which Stored produces, so no list of fields
 * has to be kept here. Composite supplies the nested case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/ioB3dDataReader.h"
#include "components/tests/ioB3dTestFile.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "toolpath/mcB3dJobClasses.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcDrillingToolpath.h"
#include "toolpath/mcProfileToolpath.h"
#include "toolpath/mcTessakToolpath.h"
#include "toolpath/mcToolpath.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"

namespace mcB3dJobClasses_test {

namespace {

using namespace b3d_test_file;

std::vector<uint8_t> Stored(const CObject* obj)
{
    // The archive is closed before the bytes are taken, as it may still hold some that have not
    // reached the memory file.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    ar.Close();
    return file.Data();
}

std::shared_ptr<mcToolpath> Composite()
{
    auto composite = std::make_shared<mcCompositeToolpath>(L"Inlay", nullptr, mcToolpathPosData(), nullptr);
    // The children differ in kind and the second carries a string, so losing either would change
    // the stored bytes.
    composite->AddToolpath(new mcTessakToolpath());
    auto* region = new mcToolpath(L"Region", nullptr, mcToolpathPosData(), nullptr);
    region->SetString(L"EditingDialog", L"PocketForm");
    composite->AddToolpath(region);
    return composite;
}

// The program's own toolpath kinds and material block, as a design file holds them, come through
// the reader whole and in their order.
TEST(mcB3dJobClasses, TheReaderHandsOverEveryToolpathKindAndTheMaterial)
{
    auto material = std::make_shared<mcMaterialBlock>();
    ASSERT_TRUE(material->Define(true, 300, 200, 18, 0, gePoint2(0, 0), mcMaterialBlock::ZTable));
    auto profile = std::make_shared<mcProfileToolpath>();
    auto drilling = std::make_shared<mcDrillingToolpath>(L"Holes", nullptr,
                                                         std::vector<gePoint3>{{10, 10, -5}, {40, 10, -5}},
                                                         mcToolpathPosData(), 0, 0, 5, nullptr);
    const std::shared_ptr<mcToolpath> composite = Composite();
    // The same order as in the call of Design below, since the results are compared by index.
    const std::vector<std::shared_ptr<mcToolpath>> written = {profile, drilling, composite};

    utTempFolder folder;
    const std::wstring path = utWidePath(folder.Path() / "kinds.b3d");
    ASSERT_TRUE(WriteDesign(path, Design(material, profile, drilling, composite)));
    // Set up before the reader, so that a message raised while loading is noted too.
    utScopedMessageResponder boxes;
    mcMaterialBlock job;
    // The constructor does the reading and fills job; nothing else is called before the checks.
    ioB3dDataReader reader(path, &job);
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(job.GetThickness(), 18);
    EXPECT_EQ(job.GetZOriginMode(), mcMaterialBlock::ZTable);
    EXPECT_TRUE(job.IsMetric());

    const auto toolpaths = mcTakeB3dToolpaths(reader);
    ASSERT_EQ(toolpaths.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(toolpaths[i]->GetRuntimeClass(), written[i]->GetRuntimeClass()) << i;
        EXPECT_EQ(Stored(toolpaths[i].get()), Stored(written[i].get())) << i;
    }
    // The toolpaths were moved out of the reader, so a second take finds none.
    EXPECT_TRUE(reader.TakeToolpaths().empty());
}

}  // namespace

}  // namespace mcB3dJobClasses_test

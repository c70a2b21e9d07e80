// What the profile and pocket builders find and tell, on a job given as an argument: the depth
// findings the operations turn into questions, and the notices they hand back instead of showing.
#include "machining/PocketBuilder.h"
#include "machining/ProfileBuilder.h"

#include <gtest/gtest.h>

#include <memory>

#include "geometry/geBox3.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "geometry/vdContourGroup.h"
#include "machining/tests/BuilderJob.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcEndMillTool.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace BuilderFindings_test {

using builder_job::MillData;
using builder_job::MillimetreJob;

namespace {
// A box whose lowest point lies depth below the material top of job.
geBox3 Reaching(const MachiningContext& job, double depth)
{
    return geBox3({0, 0, job.material.MaterialZToOriginZ(-depth)}, {10, 10, job.material.MaterialZToOriginZ(0)});
}
}  // namespace

TEST(BuilderFindings, APocketIsDeeperThanTheMaterialBeyondTheSlackWhateverTheZOrigin)
{
    const utScopedStrings strings({{127, L"Material %ls thick, cut %ls deep"}});
    const mcEndMillTool mill(MillData(6.0, 6.0));
    mcPocketParameterData record;
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        SCOPED_TRACE(zOrigin);
        MachiningContext job = MillimetreJob(18.0, zOrigin);
        double depth = 0.0;
        EXPECT_FALSE(PocketDeeperThanMaterial(job, Reaching(job, 18.0009), record, &mill, depth));
        ASSERT_TRUE(PocketDeeperThanMaterial(job, Reaching(job, 18.01), record, &mill, depth));
        EXPECT_NEAR(depth, 18.01, 1e-9);
        EXPECT_EQ(MaterialTooThinQuestion(job, depth), L"Material 18.000 thick, cut 18.010 deep");

        // Neither an empty box, a wrapped job nor a drag tool is deeper.
        EXPECT_FALSE(PocketDeeperThanMaterial(job, geBox3(), record, &mill, depth));
        const mcDiamondDragTool drag(0.5, 90.0, MillData(0.5, 0.5));
        EXPECT_FALSE(PocketDeeperThanMaterial(job, Reaching(job, 20.0), record, &drag, depth));
        job.rotaryWrap = true;
        EXPECT_FALSE(PocketDeeperThanMaterial(job, Reaching(job, 20.0), record, &mill, depth));
    }
    // Engraving with a nose cone reaches the cone's depth below the start, wherever the moves go.
    const MachiningContext job = MillimetreJob(18.0, mcMaterialBlock::ZSurface);
    record.m_doEngraving = true;
    record.m_useNoseCone = true;
    record.m_startDepth = 1.0;
    record.m_noseConeDepth = 17.5;
    double depth = 0.0;
    ASSERT_TRUE(PocketDeeperThanMaterial(job, Reaching(job, 2.0), record, &mill, depth));
    EXPECT_DOUBLE_EQ(depth, 18.5);
}

TEST(BuilderFindings, AProfileAsksOnlyWhenTheMaterialIsThinnerThanItsCut)
{
    const utScopedStrings strings({{127, L"Material %ls thick, cut %ls deep"}});
    const mcEndMillTool mill(MillData(6.0, 6.0));
    mcProfileParameterData record;
    record.m_startDepth = 1.0;
    record.m_cutDepth = 9.5;
    MachiningContext job = MillimetreJob(10.0, mcMaterialBlock::ZTable);
    EXPECT_EQ(ProfileMaterialQuestion(job, mill, record), L"Material 10.000 thick, cut 10.500 deep");
    EXPECT_EQ(ProfileMaterialQuestion(MillimetreJob(10.5, mcMaterialBlock::ZTable), mill, record), L"");
    const mcDiamondDragTool drag(0.5, 90.0, MillData(0.5, 0.5));
    EXPECT_EQ(ProfileMaterialQuestion(job, drag, record), L"");
    job.rotaryWrap = true;
    EXPECT_EQ(ProfileMaterialQuestion(job, mill, record), L"");
}

// The builders show nothing: what they have to tell comes back with the toolpath, marked when a
// silent recalculation tells it too.
class BuilderNotices : public BuilderJobTest {
protected:
    BuilderNotices()
    {
        records.record.m_toolpathName = L"Profile 1";
        records.record.m_cutDepth = 6.0;
        records.depths.CalculatePasses(6.0, 6.0);
        records.depths.m_calculated = true;
        position.CheckValues();
    }
    ProfileResult Build(const MachiningContext& job)
    {
        auto square = std::make_unique<vdContourGroup>(true);
        square->AddContour(builder_job::Rectangle(100, 100, 50, 50));
        return MakeProfileToolpath(
            {.job = job, .contours = std::move(square), .records = records, .position = position, .tool = &mill});
    }

    utScopedStrings strings{{{351, L"No tabs"}, {127, L"Material %ls thick, cut %ls deep"}}};
    utScopedMessageResponder responder;
    mcEndMillTool mill{MillData(6.0, 6.0)};
    ProfileRecords records;
};

TEST_F(BuilderNotices, TabsWithoutASourceAreToldAndTheProfileIsBuiltWithoutThem)
{
    const MachiningContext job = MillimetreJob(18.0, mcMaterialBlock::ZSurface);
    ProfileResult built = Build(job);
    ASSERT_TRUE(built.toolpath);
    EXPECT_TRUE(built.notices.empty());

    records.record.m_useTabs = true;
    built = Build(job);
    ASSERT_TRUE(built.toolpath);
    ASSERT_EQ(built.notices.size(), 1u);
    EXPECT_EQ(built.notices[0].text, L"No tabs");
    EXPECT_TRUE(built.notices[0].always);
    EXPECT_TRUE(responder.Shown().empty());
}
}  // namespace BuilderFindings_test

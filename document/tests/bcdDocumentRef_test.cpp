// What a form holding its document finds: the document while it is the open job, and none once
// the job has gone, even when the next job's document came to the same address.
#include "document/bcdDocumentRef.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/BramlexCadDoc.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcMaterialBlock.h"

namespace bcdDocumentRef_test {
namespace {
TEST(bcdDocumentRef, FindsItsJobOnlyWhileThatJobIsOpen)
{
    auto first = std::make_unique<BramlexCadDoc>();
    const bcdDocumentRef ref(*first);
    EXPECT_EQ(ref.Get(), first.get());

    first.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    // The next job, at whatever address, is not the one the form was opened on.
    auto next = std::make_unique<BramlexCadDoc>();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(bcdDocumentRef(*next).Get(), next.get());

    // A document that is not the open job, and none, give none.
    auto other = std::make_unique<BramlexCadDoc>();
    EXPECT_EQ(bcdDocumentRef(*next).Get(), nullptr);
    EXPECT_EQ(bcdDocumentRef(nullptr).Get(), nullptr);
}

// A form outlives its document now and then: its job still answers, in the job's units and with
// the job's toolpaths, and so does the job of a form opened without a document.
TEST(bcdDocumentRef, KeepsItsJobAfterTheDocumentHasGone)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    auto doc = std::make_unique<BramlexCadDoc>();
    const bcdDocumentRef ref(*doc);
    mcToolpathManager* toolpaths = &doc->GetToolpaths();
    doc.reset();
    for (const bool metric : {true, false}) {
        ASSERT_TRUE(GetJobMaterialBlock().Define(metric, 300, 200, metric ? 18 : 0.75, 0, {0, 0}, 0));
        for (const bcdDocumentRef* held : {&ref, static_cast<const bcdDocumentRef*>(nullptr)}) {
            const bcdJob job = held ? held->Job() : bcdDocumentRef(nullptr).Job();
            EXPECT_EQ(job.IsMetric(), metric);
            EXPECT_EQ(&job.GetMaterial(), &GetJobMaterialBlock());
            EXPECT_EQ(&job.GetToolpaths(), toolpaths);
            EXPECT_EQ(job.GetPosition().m_inMM, metric);
        }
    }
    GetJobMaterialBlock() = saved;
}
}  // namespace
}  // namespace bcdDocumentRef_test

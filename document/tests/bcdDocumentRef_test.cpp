// What a form holding its document finds: the document while it is the open job, and none once
// the job has gone, even when the next job's document came to the same address.
#include "document/bcdDocumentRef.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/BramlexCadDoc.h"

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
}  // namespace
}  // namespace bcdDocumentRef_test

/*
 * Checks that a guard raises the program's working count and its caller's flag byte, and takes
 * both back on Cancel or at the end of its scope. The count goes up per guard, but the byte is
 * only 0 or 1, so the first cancel clears it for both.
 */
#include <gtest/gtest.h>

#include "util/utAppServices.h"
#include "util/utMessagePresenter.h"
#include "util/utWorkingFlag.h"

TEST(utWorkingFlag, NestedGuardsOnOneFlagByte)
{
    utScopedMessageResponder responder;
    // The count belongs to the whole program, so the later checks are relative to this.
    const int before = GetAppServices().GetWorkingCount();
    unsigned char busy = 0;
    {
        utWorkingFlag outer(&busy);
        EXPECT_EQ(busy, 1);
        EXPECT_TRUE(IsAppWorking());
        {
            utWorkingFlag inner(&busy);
            EXPECT_EQ(GetAppServices().GetWorkingCount(), before + 2);
            inner.Cancel();
            EXPECT_EQ(busy, 0);
            inner.Cancel();  // a second cancel changes nothing
            EXPECT_EQ(GetAppServices().GetWorkingCount(), before + 1);
        }
        EXPECT_EQ(GetAppServices().GetWorkingCount(), before + 1);
    }  // the outer guard finds 0 and leaves it
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(GetAppServices().GetWorkingCount(), before);
    EXPECT_TRUE(responder.Shown().empty());
}

TEST(utWorkingFlag, AFlagByteOutsideZeroAndOneIsReportedAndLeft)
{
    utScopedMessageResponder responder;
    unsigned char busy = 0;
    {
        utWorkingFlag guard(&busy);
        // The guard's destructor finds 7, reports it and leaves the byte, yet still gives its
        // count back.
        busy = 7;
    }
    EXPECT_EQ(busy, 7);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text,
              L"Internal Error: (utWorkingFlag::Cancel) Please Save your Work and restart the program!");
    EXPECT_FALSE(IsAppWorking());
}

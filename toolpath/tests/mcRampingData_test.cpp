/*
 * Checks how mcRampingData turns its settings, a contour and a cut height into an mcRampPlan, and
 * how the settings survive storage. PlanRamp answers false when it refuses to ramp and otherwise
 * fills in the plan. The job units set by mcScopedJobUnits are shared state: they decide a new
 * record's defaults and the shortest path accepted, so each test sets them before it builds a
 * record. Records are reused within a test, so later expectations depend on fields set earlier.
 */
#include "toolpath/mcRampingData.h"

#include <gtest/gtest.h>

#include "geometry/vdContour.h"
#include "toolpath/tests/mcJobUnits.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace mcRampingData_test {

namespace {
class Params : public utParameterObject {};

// A closed square, so its length is four times size. The lead-in adds 10 in front; the path then
// starts at (-10, 0) but still ends at (0, 0).
std::unique_ptr<vdContour> Square(double size, bool withLeadIn = false)
{
    auto c = std::make_unique<vdContour>(0.001);
    if (withLeadIn)
        c->AddLine(gePoint2(-10, 0), gePoint2(0, 0), vdKindLeadInLine);
    c->AddLine(gePoint2(0, 0), gePoint2(size, 0));
    c->LineTo(gePoint2(size, size));
    c->LineTo(gePoint2(0, size));
    c->LineTo(gePoint2(0, 0));
    return c;
}

std::unique_ptr<vdContour> Line(double length)
{
    auto c = std::make_unique<vdContour>(0.001);
    c->AddLine(gePoint2(0, 0), gePoint2(length, 0));
    return c;
}
}  // namespace

TEST(mcRampingData, ZigZagByAngle)
{
    mcScopedJobUnits mm(true);
    mcRampingData r;
    r.m_doRamping = true;
    r.m_rampingType = mcRampZigZag;
    r.m_rampingConstraint = 1;
    r.m_rampingAngle = 20;
    r.m_rampingAngleMaxDistance = 100;
    const auto path = Square(100);
    mcRampPlan plan;
    ASSERT_TRUE(r.PlanRamp(*path, 10, 0.01, false, plan));
    // Each pass goes there and back, so one leg drops half the height: 5 / tan(20) = 13.737.
    EXPECT_NEAR(plan.length, 13.737, 0.001);
    EXPECT_EQ(plan.passes, 1);
    EXPECT_TRUE(plan.twoWay);
    EXPECT_FALSE(plan.onLeadIn);

    r.m_rampingAngleMaxDistance = 5;
    ASSERT_TRUE(r.PlanRamp(*path, 10, 0.01, false, plan));
    EXPECT_EQ(plan.length, 5.0);
    // The leg is capped at 5, and 13.737 / 5 = 2.75 is rounded up to 3 passes, which keeps the
    // slope below 20 degrees.
    EXPECT_EQ(plan.passes, 3);

    r.m_rampingAngleMaxDistance = 0;  // no maximum
    ASSERT_TRUE(r.PlanRamp(*path, 10, 0.01, false, plan));
    EXPECT_NEAR(plan.length, 13.737, 0.001);

    // PlanRamp writes 45 back into the record when the angle is out of range, so the bad value has
    // to be set again on each turn.
    for (double bad : {95.0, -5.0, 0.0}) {
        r.m_rampingAngle = bad;
        ASSERT_TRUE(r.PlanRamp(*path, 10, 0.01, false, plan)) << bad;
        EXPECT_EQ(r.m_rampingAngle, 45.0) << bad;
        EXPECT_NEAR(plan.length, 5.0, 1e-12) << bad;  // h / 2 at 45 degrees
    }
}

TEST(mcRampingData, ChoosesOneWayOrZigZagFromThePath)
{
    mcScopedJobUnits mm(true);
    mcRampingData r;
    r.m_doRamping = true;
    r.m_rampingDistance = 30;
    mcRampPlan plan;

    const auto closed = Square(100);
    ASSERT_TRUE(r.PlanRamp(*closed, 5, 0.01, false, plan));
    EXPECT_FALSE(plan.twoWay);
    // Passes count there-and-back moves, so a one-way ramp has 0.
    EXPECT_EQ(plan.passes, 0);
    EXPECT_EQ(plan.length, 30.0);

    const auto open = Line(20);
    ASSERT_TRUE(r.PlanRamp(*open, 5, 0.01, false, plan));
    EXPECT_TRUE(plan.twoWay);
    EXPECT_EQ(plan.passes, 1);
    EXPECT_EQ(plan.length, 20.0);  // clamped to the path
    ASSERT_TRUE(r.PlanRamp(*open, 5, 0.01, true, plan));  // asked for one-way
    EXPECT_FALSE(plan.twoWay);

    const auto led = Square(100, true);
    ASSERT_TRUE(r.PlanRamp(*led, 5, 0.01, false, plan));
    // With the lead-in, start and end no longer meet, and the plan is two-way as for an open path.
    EXPECT_TRUE(plan.twoWay);

    // Whole-contour ramps: a spiral, or a straight ramp by distance with no distance.
    r.m_rampingDistance = 0;
    EXPECT_TRUE(r.UsesWholeContour());
    ASSERT_TRUE(r.PlanRamp(*closed, 5, 0.01, false, plan));
    EXPECT_EQ(plan.length, 400.0);
    r.m_rampingType = mcRampSpiral;
    r.m_rampingDistance = 30;
    EXPECT_TRUE(r.UsesWholeContour());
    ASSERT_TRUE(r.PlanRamp(*closed, 5, 0.01, false, plan));
    EXPECT_EQ(plan.length, 400.0);
    EXPECT_FALSE(plan.twoWay);

    // One-way by angle.
    r.m_rampingType = mcRampStraight;
    r.m_rampingConstraint = 1;
    r.m_rampingAngle = 45;
    EXPECT_FALSE(r.UsesWholeContour());
    ASSERT_TRUE(r.PlanRamp(*closed, 5, 0.01, false, plan));
    // A single leg takes the whole height, 5 / tan(45) = 5, not half of it as in a zigzag.
    EXPECT_NEAR(plan.length, 5.0, 1e-12);
    r.m_doRamping = false;
    EXPECT_FALSE(r.UsesWholeContour());
}

TEST(mcRampingData, RefusesAndRampsOnTheLeadIn)
{
    mcScopedJobUnits mm(true);
    mcRampingData r;
    mcRampPlan plan;
    const auto closed = Square(100);
    EXPECT_FALSE(r.PlanRamp(*closed, 5, 0.01, false, plan));  // ramping off
    r.m_doRamping = true;
    EXPECT_FALSE(r.PlanRamp(*Line(0.8), 5, 0.01, false, plan));
    // The height 0.005 is below the 0.01 passed with it, so no ramp is planned.
    EXPECT_FALSE(r.PlanRamp(*closed, 0.005, 0.01, false, plan));
    {
        mcScopedJobUnits inch(false);
        EXPECT_TRUE(r.PlanRamp(*Line(0.8), 5, 0.01, false, plan));  // 0.8 inch is long enough
        EXPECT_FALSE(r.PlanRamp(*Line(0.03), 5, 0.01, false, plan));
    }

    r.m_rampOnLeadIn = true;
    const auto led = Square(100, true);
    ASSERT_TRUE(r.PlanRamp(*led, 5, 0.01, false, plan));
    // The default distance of 100 mm gives way to the length of the lead-in, which is 10.
    EXPECT_EQ(plan.length, 10.0);
    EXPECT_TRUE(plan.onLeadIn);
    EXPECT_FALSE(plan.twoWay);
    r.m_rampingType = mcRampZigZag;
    ASSERT_TRUE(r.PlanRamp(*led, 5, 0.01, false, plan));
    // The zigzag comes out a little shorter than the lead-in and is not flagged as lying on it.
    EXPECT_NEAR(plan.length, 9.5, 1e-12);
    EXPECT_TRUE(plan.twoWay);
    EXPECT_EQ(plan.passes, 1);
    EXPECT_FALSE(plan.onLeadIn);
}

TEST(mcRampingData, KeysAndRegistry)
{
    Params p;
    {
        mcScopedJobUnits mm(true);
        mcRampingData r;
        EXPECT_EQ(r.m_rampingDistance, 100.0);
        r.m_doRamping = true;
        r.m_rampingType = 2;
        r.m_rampingAngle = 30;
        r.m_rampingAngleMaxDistance = 50.8;
        EXPECT_FALSE(r.WriteParameters(nullptr));
        ASSERT_TRUE(r.WriteParameters(&p));
        r.SaveToRegistry(L"RampTestForm");
        r.SaveToRegistry(L"");
    }
    EXPECT_TRUE(mcHasRampingParameters(&p));
    EXPECT_EQ(p.GetParameterList().GetCount(), 9u);
    EXPECT_EQ(p.GetParameterList().GetAt(0)->GetName(), L"_mcrdVersion");
    EXPECT_EQ(p.GetParameterList().GetAt(8)->GetName(), L"_mcrdRampOnLeadIn");

    EXPECT_EQ(utGetProfileInt(L"RampTestForm", L"rampingVersion", 0), 1);
    EXPECT_EQ(utGetProfileInt(L"RampTestForm", L"rampingRampingType", 0), 2);
    EXPECT_TRUE(utGetProfileBool(L"RampTestForm", L"rampingInMM", false));

    mcScopedJobUnits inch(false);
    mcRampingData back;
    EXPECT_EQ(back.m_rampingDistance, 4.0);
    ASSERT_TRUE(back.ReadParameters(&p));
    EXPECT_TRUE(back.m_doRamping);
    EXPECT_EQ(back.m_rampingType, 2);
    EXPECT_EQ(back.m_rampingAngle, 30.0);  // angles are not converted
    // The units are stored with the values, so a read in an inch job can convert: 50.8 / 25.4 = 2.
    EXPECT_NEAR(back.m_rampingAngleMaxDistance, 2.0, 1e-9);
    // The stored 100 mm becomes 3.937, which tells it apart from the inch default of 4.
    EXPECT_NEAR(back.m_rampingDistance, 100 * 0.03937007874, 1e-9);

    mcRampingData fromRegistry;
    fromRegistry.LoadFromRegistry(L"RampTestForm");
    EXPECT_EQ(fromRegistry.m_rampingType, 2);
    EXPECT_NEAR(fromRegistry.m_rampingAngleMaxDistance, 2.0, 1e-9);
    mcRampingData none;
    none.LoadFromRegistry(L"NoSuchRampSection");
    EXPECT_EQ(none.m_rampingDistance, 4.0);

    Params empty;
    // Without the keys the read fails, and it must not add any to the object.
    EXPECT_FALSE(back.ReadParameters(&empty));
    EXPECT_TRUE(empty.GetParameterList().IsEmpty());
}

}  // namespace mcRampingData_test

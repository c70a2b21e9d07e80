/*
 * Builds small contours of known size, runs them through mcLeadData and compares the spans that
 * come back with points worked out by hand. Polygon and Square make the shapes, Leads makes the
 * settings and Apply runs ApplyLeads, handing back the new group together with its trimmed flag.
 * Contours are judged by span count, span kind and end points, because leads and overcut show up
 * as extra spans around the original ones. Lengths follow the job's units, so mcLeadData objects
 * whose default lengths matter are created while a mcScopedJobUnits holds the job in a known unit.
 */
#include "toolpath/mcLeadData.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "toolpath/tests/mcJobUnits.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace mcLeadData_test {

namespace {
class Params : public utParameterObject {};

// A closed polygon through the points, starting at the first.
vdContour* Polygon(std::initializer_list<gePoint2> points)
{
    // The caller gets a bare pointer and must hand it to a group or a smart pointer.
    auto* c = new vdContour(0.001);
    const std::vector<gePoint2> p(points);
    // The modulo joins the last point back to the first, so n points give n spans and a closed
    // contour.
    for (size_t i = 0; i < p.size(); ++i)
        c->AddLine(p[i], p[(i + 1) % p.size()]);
    return c;
}

// The 100 mm square, counter-clockwise, starting in the middle of its bottom edge.
vdContour* Square()
{
    // The bottom edge is split at (50, 0), so the square has five spans rather than four; the span
    // counts below rely on that.
    return Polygon({{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
}

// Holds the result of one ApplyLeads call and owns the returned group. First() dereferences the
// group without a check, so each test asserts the group before using it.
struct Applied {
    std::unique_ptr<vdContourGroup> group;
    bool trimmed = false;
    const vdContour& First() const { return *group->GetFirstContour(); }
};

// Runs ApplyLeads on a temporary group. That group is gone when this returns, so the tests look at
// nothing but the returned group.
Applied Apply(const mcLeadData& leads, std::initializer_list<vdContour*> contours, bool leftSide = false)
{
    vdContourGroup group(true);
    for (vdContour* c : contours)
        group.AddContour(c);
    Applied a;
    a.group.reset(leads.ApplyLeads(&group, leftSide, a.trimmed));
    return a;
}

// Compares X and Y; Z is not looked at.
void ExpectPoint(const gePoint3& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Makes settings with a lead-in and an optional lead-out. The mm scope must be open before d is
// constructed, because the default lengths depend on the job's units: in mm the lead is 25 long
// and the arc radius 50. The numbers expected by the tests come from those defaults unless a test
// sets its own.
mcLeadData Leads(int type, double angle, bool leadOut)
{
    mcScopedJobUnits mm(true);
    mcLeadData d;
    d.m_doLeadIn = true;
    d.m_doLeadOut = leadOut;
    d.m_leadType = type;
    d.m_linearAngle = angle;
    return d;
}
}  // namespace

// The circle of radius 50 starts at its top, (0, 50), and runs counter-clockwise. A 25 mm lead at
// right angles therefore reaches y = 50 + 25 = 75.
TEST(mcLeadData, LineLeadsPerpendicularOrTangent)
{
    struct Case {
        double angle;
        gePoint2 inFrom, outTo;
    } cases[] = {
        {90, {0, 75}, {0, 75}},    // straight out from the circle
        {120, {0, 75}, {0, 75}},   // any angle outside 0 to 90 is perpendicular
        {0, {25, 50}, {-25, 50}},  // tangent: backwards from the start, forwards from the end
        {45, {0, 50 + 25 * std::numbers::sqrt2 / 2}, {0, 50 + 25 * std::numbers::sqrt2 / 2}},
    };
    for (const Case& c : cases) {
        const mcLeadData leads = Leads(mcLeadLine, c.angle, true);
        const Applied a = Apply(leads, {vdContour::CreateCircle(0, 0, 50, 0.001, 0)});
        ASSERT_TRUE(a.group) << c.angle;
        EXPECT_FALSE(a.trimmed);
        const vdContour& r = a.First();
        // Four arcs of the circle plus one lead at each end.
        ASSERT_EQ(r.GetSpanCount(), 6) << c.angle;
        const vdSpan* in = r.GetFirstSpan();
        const vdSpan* out = r.GetLastSpan();
        EXPECT_EQ(in->GetKind(), vdKindLeadInLine);
        EXPECT_EQ(out->GetKind(), vdKindLeadOutLine);
        // 25 * sqrt(2) / 2 is about 17.678, so the lead-in starts near (17.678, 67.678) and the
        // lead-out ends at its mirror image (-17.678, 67.678).
        if (c.angle == 45) {
            // 45 degrees to the travel (which runs towards -x at the start), on the outside.
            ExpectPoint(in->GetStart(), 25 * std::numbers::sqrt2 / 2, 50 + 25 * std::numbers::sqrt2 / 2);
            ExpectPoint(out->GetEnd(), -25 * std::numbers::sqrt2 / 2, 50 + 25 * std::numbers::sqrt2 / 2);
        } else {
            ExpectPoint(in->GetStart(), c.inFrom.x, c.inFrom.y);
            ExpectPoint(out->GetEnd(), c.outTo.x, c.outTo.y);
        }
        // Whatever the angle, both leads meet the contour at its start point, which on a closed
        // contour is also its end.
        ExpectPoint(in->GetEnd(), 0, 50);
        ExpectPoint(out->GetStart(), 0, 50);
    }
}

// The square's first span runs towards +x, so right of the travel is -y and left is +y. Both leads
// sit on the line x = 50 and change side together with the flag.
TEST(mcLeadData, SideFlagPutsLeadsLeftOfTheTravel)
{
    mcLeadData leads = Leads(mcLeadLine, 90, true);
    const Applied right = Apply(leads, {Square()}, false);
    const Applied left = Apply(leads, {Square()}, true);
    ASSERT_TRUE(right.group);
    ASSERT_TRUE(left.group);
    ExpectPoint(right.First().GetFirstSpan()->GetStart(), 50, -25);  // outside the counter-clockwise square
    ExpectPoint(left.First().GetFirstSpan()->GetStart(), 50, 25);    // inside it
    ExpectPoint(right.First().GetLastSpan()->GetEnd(), 50, -25);
    ExpectPoint(left.First().GetLastSpan()->GetEnd(), 50, 25);
    EXPECT_FALSE(left.trimmed);
}

// An arc lead sweeps lead length divided by radius, up to a quarter circle. Here 1000 / 50 would
// be 20 radians, so the sweep is held at pi / 2.
TEST(mcLeadData, ArcLeadsAreTangentAndAtMostAQuarterCircle)
{
    mcLeadData leads = Leads(mcLeadArc, 90, true);
    leads.m_leadLength = 1000;
    leads.m_circularRadius = 50;
    const Applied a = Apply(leads, {vdContour::CreateCircle(0, 0, 50, 0.001, 0)});
    ASSERT_TRUE(a.group);
    const auto* in = dynamic_cast<const vdArcSpan*>(a.First().GetFirstSpan());
    const auto* out = dynamic_cast<const vdArcSpan*>(a.First().GetLastSpan());
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->GetKind(), vdKindLeadInArc);
    EXPECT_EQ(out->GetKind(), vdKindLeadOutArc);
    double radius = 0;
    EXPECT_NEAR(in->GetSweepAngle(&radius), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(radius, 50, 1e-9);
    // The lead's arc is centred at (0, 100), straight above the contour's start, which puts its
    // ends at (50, 100) and (0, 50).
    ExpectPoint(in->GetStart(), 50, 100);
    ExpectPoint(in->GetEnd(), 0, 50);
    ExpectPoint(out->GetEnd(), -50, 100);
    // The tool arrives along the contour's direction and leaves along it.
    const gePoint2 d(-1, 0);
    // Both are directions at the point (0, 50), where the circle runs towards -x. A dot product of
    // 1 means there is no corner between lead and contour.
    EXPECT_NEAR(in->GetEndDirection(true).Dot(d), 1.0, 1e-9);
    EXPECT_NEAR(out->GetStartDirection(true).Dot(d), 1.0, 1e-9);

    // The length is about 39.27, and 39.27 / 50 gives a sweep of pi / 4, below the quarter-circle
    // limit.
    leads.m_leadLength = 2 * std::numbers::pi * 50 / 8;  // an eighth of the circle
    const Applied b = Apply(leads, {vdContour::CreateCircle(0, 0, 50, 0.001, 0)});
    ASSERT_TRUE(b.group);
    EXPECT_NEAR(dynamic_cast<const vdArcSpan*>(b.First().GetFirstSpan())->GetSweepAngle(), std::numbers::pi / 4, 1e-9);

    leads.m_circularRadius = 0;  // no arc lead can be made: the contour comes back without one
    const Applied c = Apply(leads, {vdContour::CreateCircle(0, 0, 50, 0.001, 0)});
    ASSERT_TRUE(c.group);
    EXPECT_EQ(c.First().GetSpanCount(), 4);
}

// An open contour passes through unchanged even with leads and overcut switched on, while a closed
// one in the same group still gets them.
TEST(mcLeadData, OpenContoursAndLeadsOff)
{
    mcLeadData leads = Leads(mcLeadLine, 90, true);
    leads.m_overcutDistance = 10;
    auto* open = new vdContour(0.001);
    open->AddLine(gePoint2(0, 0), gePoint2(100, 0));
    open->LineTo(gePoint2(100, 50));
    const Applied a = Apply(leads, {open, Square()});
    ASSERT_TRUE(a.group);
    ASSERT_EQ(a.group->GetCount(), 2);
    // The open contour keeps its two lines, and the first is still a plain line rather than a
    // lead.
    EXPECT_EQ(a.First().GetSpanCount(), 2);
    EXPECT_EQ(a.First().GetFirstSpan()->GetKind(), vdKindLine);
    EXPECT_GT(a.group->GetLastContour()->GetSpanCount(), 5);

    // Default settings have leads and overcut off, so the square comes back with its own five
    // spans.
    mcLeadData off;
    const Applied b = Apply(off, {Square()});
    ASSERT_TRUE(b.group);
    EXPECT_EQ(b.First().GetSpanCount(), 5);

    // Starts as true to show that ApplyLeads clears the flag even when it has nothing to return.
    bool trimmed = true;
    vdContourGroup empty(true);
    EXPECT_EQ(leads.ApplyLeads(&empty, false, trimmed), nullptr);
    EXPECT_FALSE(trimmed);
    EXPECT_EQ(leads.ApplyLeads(nullptr, false, trimmed), nullptr);
}

// From (50, 0) an overcut of 70 uses the 50 left on the bottom edge and then 20 of the right edge,
// ending at (100, 20).
TEST(mcLeadData, OvercutRunsPastTheStartBeforeTheLeadOut)
{
    mcLeadData leads = Leads(mcLeadLine, 90, true);
    leads.m_overcutDistance = 70;
    const Applied a = Apply(leads, {Square()});
    ASSERT_TRUE(a.group);
    const vdContour& r = a.First();
    // One lead-in, the five spans of the square, two overcut spans and one lead-out.
    ASSERT_EQ(r.GetSpanCount(), 1 + 5 + 2 + 1);
    // Index 0 is the lead-in, 1 to 5 the square and 6 to 7 the overcut, so 7 is the piece on the
    // right edge.
    const vdSpan* overcutEnd = r.GetSpan(7);
    ExpectPoint(overcutEnd->GetStart(), 100, 0);
    ExpectPoint(overcutEnd->GetEnd(), 100, 20);
    ExpectPoint(r.GetLastSpan()->GetEnd(), 125, 20);  // the lead-out leaves from the overcut's end

    // An overcut longer than the contour is the whole contour once more.
    mcScopedJobUnits mm(true);
    mcLeadData overcutOnly;
    // The square's perimeter is 400, so 1000 is cut down to one more lap of five spans.
    overcutOnly.m_overcutDistance = 1000;
    std::unique_ptr<vdContour> square(Square());
    std::unique_ptr<vdContour> whole(overcutOnly.BuildOvercut(*square));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetSpanCount(), 5);

    // Arcs stay arcs, cut at the right length.
    std::unique_ptr<vdContour> circle(vdContour::CreateCircle(0, 0, 50, 0.001, 0));
    // An eighth of the circumference takes the overcut from (0, 50) round to 45 degrees further
    // on, inside the first of the four arcs, hence a single span.
    overcutOnly.m_overcutDistance = 2 * std::numbers::pi * 50 / 8;
    std::unique_ptr<vdContour> arc(overcutOnly.BuildOvercut(*circle));
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->GetSpanCount(), 1);
    EXPECT_EQ(arc->GetFirstSpan()->GetKind(), vdKindArc);
    double radius = 0;
    EXPECT_NEAR(dynamic_cast<const vdArcSpan*>(arc->GetFirstSpan())->GetSweepAngle(&radius), std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(radius, 50, 1e-9);
    ExpectPoint(arc->GetFirstSpan()->GetEnd(), -50 * std::numbers::sqrt2 / 2, 50 * std::numbers::sqrt2 / 2);
}

// The trimmed flag is set both when a lead is shortened and when it is dropped altogether.
TEST(mcLeadData, LeadsAreTrimmedAtNeighboursAndDroppedOnTheWrongSide)
{
    // A small block just below the square's start: the lead-in runs into it.
    const mcLeadData leads = Leads(mcLeadLine, 90, false);
    // The full lead would run from (50, -25) to (50, 0), but the block's top edge lies across it
    // at y = -20. The shortened lead is 17.5 long and so stays 2.5 clear of the block.
    const Applied a = Apply(leads, {Square(), Polygon({{40, -30}, {60, -30}, {60, -20}, {40, -20}})});
    ASSERT_TRUE(a.group);
    EXPECT_TRUE(a.trimmed);
    const vdSpan* in = a.First().GetFirstSpan();
    EXPECT_EQ(in->GetKind(), vdKindLeadInLine);
    ExpectPoint(in->GetStart(), 50, -17.5);  // seven tenths of the 25 mm lead
    ExpectPoint(in->GetEnd(), 50, 0);

    // A tangent lead-in at a reflex corner would run inside the shape: it is dropped.
    const mcLeadData tangent = Leads(mcLeadLine, 0, false);
    // The L-shape is counter-clockwise and leaves (50, 50) towards +y. A tangent lead-in would
    // come from (50, 25), which is inside the L, although the side flag asks for the right, the
    // outside.
    const Applied b = Apply(tangent, {Polygon({{50, 50}, {50, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}})});
    ASSERT_TRUE(b.group);
    EXPECT_TRUE(b.trimmed);
    EXPECT_EQ(b.First().GetSpanCount(), 6);
    EXPECT_EQ(b.First().GetFirstSpan()->GetKind(), vdKindLine);

    // Built on the left at the same corner, a perpendicular lead lies inside as it should.
    const Applied c = Apply(leads, {Polygon({{50, 50}, {50, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 50}})}, true);
    ASSERT_TRUE(c.group);
    EXPECT_FALSE(c.trimmed);
    // Left of +y is -x, so the 25 mm lead starts at (25, 50).
    ExpectPoint(c.First().GetFirstSpan()->GetStart(), 25, 50);
}

TEST(mcLeadData, ArcLeadsInsideAnArcContour)
{
    // Inside a clockwise circle of radius 20 a tangent arc lead turns the same way as the contour:
    // a tighter lead fits, a wider one would cut through the contour and is dropped.
    mcLeadData leads = Leads(mcLeadArc, 90, false);
    // The default length of 25 is longer than a quarter of this arc, about 15.7, so the lead is a
    // full quarter circle centred at (0, 10).
    leads.m_circularRadius = 10;
    const Applied fits = Apply(leads, {vdContour::CreateCircle(0, 0, -20, 0.001, 0)});
    ASSERT_TRUE(fits.group);
    EXPECT_FALSE(fits.trimmed);
    EXPECT_EQ(fits.First().GetFirstSpan()->GetKind(), vdKindLeadInArc);
    ExpectPoint(fits.First().GetFirstSpan()->GetStart(), -10, 10);

    // Now 25 / 50 gives a sweep of half a radian about (0, -30). The lead would start near (-24,
    // 13.9), some 27.7 from the centre and so outside the circle of radius 20.
    leads.m_circularRadius = 50;
    const Applied wide = Apply(leads, {vdContour::CreateCircle(0, 0, -20, 0.001, 0)});
    ASSERT_TRUE(wide.group);
    EXPECT_TRUE(wide.trimmed);
    EXPECT_EQ(wide.First().GetSpanCount(), 4);
}

// CutLeadAt takes a span index and a fraction along that span, keeps everything before that point
// and returns a contour the caller owns. The lead here is two spans of 10 each.
TEST(mcLeadData, CutLeadAtKeepsWholeSpansAndDropsSlivers)
{
    vdContour lead(0.001);
    lead.AddLine(gePoint2(0, 0), gePoint2(10, 0), vdKindLeadInLine);
    lead.LineTo(gePoint3(10, 10, 0), vdKindLeadInLine);
    std::unique_ptr<vdContour> half(mcLeadData::CutLeadAt(lead, 1, 0.5, 0.001));
    ASSERT_TRUE(half);
    ASSERT_EQ(half->GetSpanCount(), 2);
    ExpectPoint(half->GetLastSpan()->GetEnd(), 10, 5);
    EXPECT_EQ(half->GetLastSpan()->GetKind(), vdKindLeadInLine);
    // The piece cut off would be 0.0005 long, below the 0.001 tolerance, so the span is kept
    // whole.
    std::unique_ptr<vdContour> whole(mcLeadData::CutLeadAt(lead, 1, 0.99995, 0.001));
    ASSERT_TRUE(whole);
    ExpectPoint(whole->GetLastSpan()->GetEnd(), 10, 10);
    // This time the piece to keep is 0.0005 long, so it is left out and the lead ends with span 0.
    std::unique_ptr<vdContour> first(mcLeadData::CutLeadAt(lead, 1, 0.00005, 0.001));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetSpanCount(), 1);
    // Cutting at the very start leaves no span, which is reported as null rather than as an empty
    // contour.
    EXPECT_EQ(mcLeadData::CutLeadAt(lead, 0, 0.0, 0.001), nullptr);
}

// Settings are stored while the job is in mm and read back while it is in inches, so both the
// parameter list and the registry must carry the unit they were written in.
TEST(mcLeadData, KeysAndRegistry)
{
    Params p;
    {
        mcScopedJobUnits mm(true);
        mcLeadData d;
        EXPECT_EQ(d.m_leadLength, 25.0);
        EXPECT_EQ(d.m_circularRadius, 50.0);
        d.m_doLeadIn = true;
        d.m_overcutDistance = 25.4;
        d.m_linearAngle = 30;
        ASSERT_TRUE(d.WriteParameters(&p));
        EXPECT_FALSE(d.WriteParameters(nullptr));
        d.SaveToRegistry(L"LeadTestForm");
    }
    EXPECT_TRUE(mcHasLeadParameters(&p));
    // The false passed as the default makes a missing key fail the check.
    EXPECT_TRUE(p.GetBool(L"_mcldDoRamping", false));
    EXPECT_EQ(p.GetParameterList().GetCount(), 9u);
    EXPECT_EQ(utGetProfileInt(L"LeadTestForm", L"leadsVersion", 0), 1);
    EXPECT_TRUE(utGetProfileBool(L"LeadTestForm", L"leadsInMM", false));
    EXPECT_TRUE(utGetProfileBool(L"LeadTestForm", L"_mcldDoRamping", false));

    // The mm scope above has closed by now, so this one decides the units that ReadParameters and
    // LoadFromRegistry convert to.
    mcScopedJobUnits inch(false);
    mcLeadData back;
    ASSERT_TRUE(back.ReadParameters(&p));
    EXPECT_TRUE(back.m_doLeadIn);
    // 25.4 mm comes back as 1 inch. Lengths are converted, but the angle further down must stay at
    // 30.
    EXPECT_NEAR(back.m_overcutDistance, 1.0, 1e-9);
    EXPECT_NEAR(back.m_leadLength, 25 * 0.03937007874, 1e-9);
    EXPECT_NEAR(back.m_circularRadius, 50 * 0.03937007874, 1e-9);
    EXPECT_EQ(back.m_linearAngle, 30.0);
    mcLeadData fromRegistry;
    fromRegistry.LoadFromRegistry(L"LeadTestForm");
    EXPECT_TRUE(fromRegistry.m_doLeadIn);
    EXPECT_NEAR(fromRegistry.m_overcutDistance, 1.0, 1e-9);
    Params empty;
    // An object without lead keys is refused, so callers can tell stored settings from absent
    // ones.
    EXPECT_FALSE(back.ReadParameters(&empty));
}

}  // namespace mcLeadData_test

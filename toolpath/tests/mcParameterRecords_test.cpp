/*
 * Checks how the profile, pocket, drill and tessak parameter records pass their fields to and from
 * a parameter list. Each test fills a record or a bare list, calls WriteParameters or
 * ReadParameters, and then looks at both sides, because reading can also add missing keys to the
 * list it reads. The key prefix tells the record kinds apart, the stored version decides which
 * keys are read, and the stored unit flag decides how lengths are scaled. Job units are a scoped
 * setting that must be in place before a record is built, since the default lengths depend on it.
 */
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcPocketParameterData.h"
#include "toolpath/mcProfileParameterData.h"
#include "toolpath/mcTessakParameterData.h"

#include <gtest/gtest.h>

#include "toolpath/mcDefaultTolerance.h"
#include "toolpath/tests/mcJobUnits.h"

namespace mcParameterRecords_test {

namespace {
// A bare parameter list standing in for a toolpath's own, so that the keys found in it come only
// from the test or from the record under test.
class Params : public utParameterObject {};

// Returns the names in list order, not sorted, so comparing the result with an expected vector
// checks order, spelling and count at once.
std::vector<std::wstring> Names(const utParameterObject& p)
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < p.GetParameterList().GetCount(); ++i)
        names.push_back(p.GetParameterList().GetAt(i)->GetName());
    return names;
}
}  // namespace

// Writes one record of each kind into its own list and compares the complete key sequence. Adding,
// renaming or moving a key in a record has to be matched in the expected vectors here.
TEST(mcParameterRecords, KeysAreWrittenInOrderWithTheirExactNames)
{
    // Metric units must be set before the records are built, because the default ramp distance and
    // tolerances checked below are the metric ones.
    mcScopedJobUnits mm(true);
    // These strings are the stored keys letter for letter, including spellings such as
    // _ppdKeepStatrPoints, so they must not be tidied up here alone.
    const std::vector<std::wstring> profile = {
        L"_ppdVersion", L"_ppdInMM", L"_ppdToolpathName", L"_ppdStartDepth", L"_ppdCutDepth", L"_ppdCutDirection",
        L"_ppdProfileType", L"_ppdAllowance", L"_ppdTolerance", L"_ppdPreserveArcs", L"_ppdKeepStatrPoints",
        L"_ppdSquareCorners", L"_ppdCornerSharpen", L"_ppdUseTabs", L"_ppdTabLength", L"_ppdTabThickness",
        L"_ppd3dTabs", L"_ppdDoEngraving", L"_ppdEngravingStepover", L"_ppdUseNoseCone", L"_ppdNumNoseConePasses",
        L"_ppdNoseConeDepth", L"_ppdProjectToolpath", L"_ppdDoFluting", L"_ppdProfileMode", L"_ppdInlayStepDepth",
        L"_ppdInlayStepWidth"};
    const std::vector<std::wstring> pocket = {
        L"_pkpdVersion", L"_pkpdInMM", L"_pkpdToolpathName", L"_pkpdStartDepth", L"_pkpdCutDepth",
        L"_pkpdCutDirection", L"_pkpdAllowance", L"_pkpdTolerance", L"_pkpdPreserveArcs", L"_pkpdDoRaster",
        L"_pkpdRasterAngle", L"_pkpdDo2ndRaster", L"_pkpdProfileType", L"_pkpdRasterAllowance", L"_pkpdDoRamping",
        L"_pkpdRampDistance", L"_pkpdDoEngraving", L"_pkpdEngravingStepover", L"_pkpdUseNoseCone",
        L"_pkpdNumNoseConePasses", L"_pkpdNoseConeDepth", L"_pkpdProjectToolpath", L"_pkpdUseAreaClearTool",
        L"_pkpdPocketMode", L"_pkpdSimColourMode", L"_pkpdSimColour", L"_pkpd2ndSimColourMode",
        L"_pkpd2ndSimColour", L"_pkpdUseSelectionOrder"};
    const std::vector<std::wstring> drill = {L"_dpdVersion", L"_dpdInMM", L"_dpdToolpathName", L"_dpdStartDepth",
                                             L"_dpdCutDepth", L"_dpdRetractGap", L"_dpdPeckDrill",
                                             L"_dpdProjectToolpath", L"_dpdUseSelectionOrder"};
    const std::vector<std::wstring> tessak = {
        L"_tkpdVersion", L"_tkpdInMM", L"_tkpdToolpathName", L"_tkpdStartDepth", L"_tkpdFlatDepth",
        L"_tkpdTolerance", L"_tkpdPreserveArcs", L"_tkpdDoFlatBottom", L"_tkpdUseAreClearTool",
        L"_tkpdProjectToolpath", L"_tkpdUseSelectionOrder"};

    mcProfileParameterData pr;
    // Set to true so that the later GetBool, whose fallback is false, can succeed only if the
    // value was stored under that exact key.
    pr.m_keepStartPoints = true;
    mcPocketParameterData pk;
    mcDrillParameterData dr;
    mcTessakParameterData tk;
    Params a, b, c, d;
    ASSERT_TRUE(pr.WriteParameters(&a));
    ASSERT_TRUE(pk.WriteParameters(&b));
    ASSERT_TRUE(dr.WriteParameters(&c));
    ASSERT_TRUE(tk.WriteParameters(&d));
    EXPECT_EQ(Names(a), profile);
    EXPECT_EQ(Names(b), pocket);
    EXPECT_EQ(Names(c), drill);
    EXPECT_EQ(Names(d), tessak);
    EXPECT_TRUE(a.GetBool(L"_ppdKeepStatrPoints", false));
    // The fallback of 0 differs from the expected number, so a missing version key fails here just
    // as a wrong one does.
    EXPECT_EQ(a.GetInt(L"_ppdVersion", 0), 6);
    EXPECT_EQ(b.GetInt(L"_pkpdVersion", 0), 9);
    EXPECT_EQ(c.GetInt(L"_dpdVersion", 0), 3);
    EXPECT_EQ(d.GetInt(L"_tkpdVersion", 0), 3);
    // Nothing was set on the pocket record, so this and the ramp distance below are its metric
    // defaults.
    EXPECT_EQ(b.GetInt(L"_pkpdProfileType", 0), 2);
    EXPECT_EQ(b.GetDouble(L"_pkpdRampDistance", 0), 25.0);
    EXPECT_EQ(a.GetDouble(L"_ppdTolerance", 0), mcGetDefaultTolerance(true, mcTolerance2d));
    EXPECT_EQ(d.GetDouble(L"_tkpdTolerance", 0), mcGetDefaultTolerance(true, mcToleranceVCarve));
    EXPECT_TRUE(mcHasProfileParameters(&a));
    EXPECT_TRUE(mcHasPocketParameters(&b));
    EXPECT_TRUE(mcHasDrillParameters(&c));
    // A list counts as holding a record only for that record's own keys: the pocket list is no
    // profile list, and a null list gives false.
    EXPECT_FALSE(mcHasProfileParameters(&b));
    EXPECT_FALSE(mcHasPocketParameters(nullptr));

    // A null list is refused through the return value, for reading as well as writing, so callers
    // have to check the result.
    for (bool ok : {pr.WriteParameters(nullptr), pr.ReadParameters(nullptr), pk.WriteParameters(nullptr),
                    pk.ReadParameters(nullptr), dr.WriteParameters(nullptr), dr.ReadParameters(nullptr),
                    tk.WriteParameters(nullptr)})
        EXPECT_FALSE(ok);
}

// Writes in millimetres and reads in inches. The lists outlive the inner scope, while the metric
// setting ends with it, before the inch one is made.
TEST(mcParameterRecords, LengthsFollowTheJobsUnits)
{
    Params p, q, r;
    {
        mcScopedJobUnits mm(true);
        mcProfileParameterData pr;
        EXPECT_EQ(pr.m_tabLength, 12.0);
        EXPECT_EQ(pr.m_tabThickness, 3.0);
        pr.m_cutDepth = 25.4;
        pr.m_profileMode = 2;
        pr.m_numNoseConePasses = 4;
        pr.m_cutDirection = 1;
        // Chosen to give a round result: 2.54 mm times 0.03937007874 is 0.1 inch, just as 25.4
        // gives 1 and 12.7 gives 0.5.
        pr.m_inlayStepWidth = 2.54;
        pr.WriteParameters(&p);
        mcPocketParameterData pk;
        pk.m_rasterAngle = 45;
        pk.m_rasterAllowance = 5.08;
        pk.WriteParameters(&q);
        mcDrillParameterData dr;
        dr.m_retractGap = 12.7;
        dr.WriteParameters(&r);
    }
    mcScopedJobUnits inch(false);
    mcProfileParameterData pr;
    // The inch default is a value of its own, 0.5, not the metric 12 converted, which would be
    // about 0.472.
    EXPECT_EQ(pr.m_tabLength, 0.5);
    EXPECT_EQ(pr.m_tabThickness, 0.125);
    ASSERT_TRUE(pr.ReadParameters(&p));
    // 12 mm times 0.03937007874 is 0.47244094488. The difference from the 0.5 default shows that
    // the stored length was read and converted.
    EXPECT_NEAR(pr.m_tabLength, 0.47244094488, 1e-10);
    EXPECT_NEAR(pr.m_tabThickness, 0.11811023622, 1e-10);
    EXPECT_NEAR(pr.m_cutDepth, 1.0, 1e-9);
    EXPECT_NEAR(pr.m_inlayStepWidth, 0.1, 1e-9);
    EXPECT_NEAR(pr.m_tolerance, mcGetDefaultTolerance(true, mcTolerance2d) * 0.03937007874, 1e-12);
    EXPECT_EQ(pr.m_profileMode, 2);  // counts and codes are not converted
    EXPECT_EQ(pr.m_numNoseConePasses, 4);
    EXPECT_EQ(pr.m_cutDirection, 1);

    mcPocketParameterData pk;
    ASSERT_TRUE(pk.ReadParameters(&q));
    // An angle is no length, so 45 comes back exactly, while the allowance next to it goes from
    // 5.08 to 0.2.
    EXPECT_EQ(pk.m_rasterAngle, 45.0);
    EXPECT_NEAR(pk.m_rasterAllowance, 0.2, 1e-9);
    // The ramp distance was never set before writing, so this is the metric default of 25 after
    // conversion, not the inch default.
    EXPECT_NEAR(pk.m_rampDistance, 25 * 0.03937007874, 1e-9);
    mcDrillParameterData dr;
    ASSERT_TRUE(dr.ReadParameters(&r));
    EXPECT_NEAR(dr.m_retractGap, 0.5, 1e-9);
}

// A profile list with no version is still accepted. Reading takes the keys that are there and
// fills in the others from the record's current fields, changing the caller's list.
TEST(mcParameterRecords, AProfileListWithoutVersionGetsEveryKey)
{
    mcScopedJobUnits inch(false);
    Params p;
    p.SetDouble(L"_ppdCutDepth", 0.75);
    p.SetString(L"EditingDialog", L"uiProfileMachineForm");
    p.SetString(L"_ppdToolpathName", L"Stored name");
    mcProfileParameterData d;
    d.m_toolpathName = L"Kept";
    // Set before reading and absent from the list, so it should turn up there as true, showing
    // that gaps are filled from the record.
    d.m_squareCorners = true;
    ASSERT_TRUE(d.ReadParameters(&p));
    // 999 is the version number written into a list that had none.
    EXPECT_EQ(p.GetInt(L"_ppdVersion", 0), 999);
    EXPECT_TRUE(p.HasParameter(L"_ppdInMM", utParamBool));
    // The fallback is true, so a false result proves that the flag was stored, and stored for
    // inches.
    EXPECT_FALSE(p.GetBool(L"_ppdInMM", true));
    EXPECT_EQ(d.m_cutDepth, 0.75);
    EXPECT_EQ(d.m_toolpathName, L"Kept");  // a name already set is kept
    EXPECT_TRUE(p.GetBool(L"_ppdSquareCorners", false));
    EXPECT_EQ(p.GetDouble(L"_ppdTabLength", 0), 0.5);
    EXPECT_TRUE(p.HasParameter(L"_ppdInlayStepWidth", utParamDouble));
    // The cut depth and name keys already present count among the 27, so adding EditingDialog
    // makes 28.
    EXPECT_EQ(p.GetParameterList().GetCount(), 28u);  // 27 record keys and the plain one
    // The plain parameters reach the record's own list, the record's keys do not.
    EXPECT_EQ(d.GetString(L"EditingDialog", L""), L"uiProfileMachineForm");
    EXPECT_FALSE(d.HasParameter(L"_ppdCutDepth", utParamDouble));

    // A record without a name takes the stored one, unlike the record above, which already had its
    // own.
    mcProfileParameterData unnamed;
    ASSERT_TRUE(unnamed.ReadParameters(&p));
    EXPECT_EQ(unnamed.m_toolpathName, L"Stored name");
}

// Covers how the stored version gates reading: an old version, no version at all, and one newer
// than the record writes.
TEST(mcParameterRecords, OlderVersionsLeaveLaterFieldsAlone)
{
    mcScopedJobUnits mm(true);
    Params p;
    p.SetInt(L"_pkpdVersion", 2);
    p.SetBool(L"_pkpdDoRaster", true);
    p.SetInt(L"_pkpdPocketMode", 1);  // a later key present anyway is not read
    mcPocketParameterData d;
    // Values unlike the defaults, so that a reset by the reader would show; fields newer than
    // version 2 must keep them.
    d.m_useAreaClearTool = true;
    d.m_noseConeDepth = 1.5;
    ASSERT_TRUE(d.ReadParameters(&p));
    EXPECT_TRUE(d.m_doRaster);
    EXPECT_EQ(d.m_pocketMode, 0);
    EXPECT_TRUE(d.m_useAreaClearTool);
    EXPECT_EQ(d.m_noseConeDepth, 1.5);
    // The keys differ in type, so each name is looked up as bool, int and double; newer keys must
    // not be added to an old list.
    for (const wchar_t* later : {L"_pkpdDoEngraving", L"_pkpdNoseConeDepth", L"_pkpdProjectToolpath",
                                 L"_pkpdUseAreaClearTool", L"_pkpdSimColour", L"_pkpd2ndSimColourMode",
                                 L"_pkpdUseSelectionOrder"})
        EXPECT_FALSE(p.HasParameter(later, utParamBool) || p.HasParameter(later, utParamInt) ||
                     p.HasParameter(later, utParamDouble))
            << later;
    // Missing keys that version 2 already covers are added, so filling in still happens within the
    // stored version.
    EXPECT_TRUE(p.HasParameter(L"_pkpdRampDistance", utParamDouble));

    // Pocket and drilling lists without their version read nothing.
    Params bare;
    bare.SetDouble(L"_pkpdCutDepth", 9);
    bare.SetDouble(L"_dpdCutDepth", 9);
    mcPocketParameterData pk;
    mcDrillParameterData dr;
    // Unlike a profile, these records need their version key: the read returns false, the depth of
    // 9 is not taken, and the list stays at its two entries.
    EXPECT_FALSE(pk.ReadParameters(&bare));
    EXPECT_FALSE(dr.ReadParameters(&bare));
    EXPECT_EQ(pk.m_cutDepth, 0.0);
    EXPECT_EQ(dr.m_cutDepth, 0.0);
    EXPECT_EQ(bare.GetParameterList().GetCount(), 2u);

    // A stored version above ours reads every known key.
    Params newer;
    // Drill records are written as version 3, so 7 stands for a list from a newer writer.
    newer.SetInt(L"_dpdVersion", 7);
    newer.SetBool(L"_dpdUseSelectionOrder", true);
    ASSERT_TRUE(dr.ReadParameters(&newer));
    EXPECT_TRUE(dr.m_useSelectionOrder);
}

// When neither the list nor the record has a second colour, the first colour and its mode are
// copied into the second, and the result is written back to the list.
TEST(mcParameterRecords, SecondPocketColourStartsFromTheFirst)
{
    Params p;
    p.SetInt(L"_pkpdVersion", 9);
    p.SetInt(L"_pkpdSimColourMode", 2);
    p.SetInt(L"_pkpdSimColour", 0x123456);
    mcPocketParameterData d;
    ASSERT_TRUE(d.ReadParameters(&p));
    EXPECT_EQ(d.m_2ndSimColourMode, 2);
    EXPECT_EQ(d.m_2ndSimColour, 0x123456);
    EXPECT_EQ(p.GetInt(L"_pkpd2ndSimColour", 0), 0x123456);

    // With a second colour mode already set, the keys are left alone.
    Params q;
    q.SetInt(L"_pkpdVersion", 9);
    q.SetInt(L"_pkpd2ndSimColourMode", 1);
    q.SetInt(L"_pkpd2ndSimColour", 0x00FF00);
    mcPocketParameterData e;
    // The list holds mode 1 and 0x00FF00, but a record whose mode is already 3 keeps both its mode
    // and its colour.
    e.m_2ndSimColourMode = 3;
    e.m_2ndSimColour = 0x0000FF;
    ASSERT_TRUE(e.ReadParameters(&q));
    EXPECT_EQ(e.m_2ndSimColourMode, 3);
    EXPECT_EQ(e.m_2ndSimColour, 0x0000FF);
}

// Compares only values that were set explicitly, so the test does not depend on the job units. The
// copy constructor and the assignment are exercised separately, and a field added to a record has
// to survive both.
TEST(mcParameterRecords, CopiesTakeEveryFieldAndThePlainParameters)
{
    mcProfileParameterData a;
    a.m_toolpathName = L"Outline";
    a.m_useTabs = true;
    a.m_tabLength = 7;
    a.m_inlayStepDepth = 0.3;
    a.m_cutDepth = 4;
    a.SetString(L"ToolpathNotes", L"notes");
    const mcProfileParameterData b(a);
    EXPECT_EQ(b.m_toolpathName, L"Outline");
    EXPECT_TRUE(b.m_useTabs);
    EXPECT_EQ(b.m_tabLength, 7.0);
    EXPECT_EQ(b.m_inlayStepDepth, 0.3);
    EXPECT_EQ(b.m_cutDepth, 4.0);
    // The plain parameters live in the record's inherited list rather than in a member, so copying
    // has to carry that list over too.
    EXPECT_EQ(const_cast<mcProfileParameterData&>(b).GetString(L"ToolpathNotes", L""), L"notes");

    mcPocketParameterData p;
    p.m_doRamping = true;
    p.m_2ndSimColour = 5;
    utCreateUuid(p.m_groupId);
    mcPocketParameterData q;
    q = p;
    EXPECT_TRUE(q.m_doRamping);
    EXPECT_EQ(q.m_2ndSimColour, 5);
    EXPECT_TRUE(utIsEqualUuid(q.m_groupId, p.m_groupId));

    // Writing merges the record's plain parameters into the toolpath's list.
    Params target;
    // The old text is there to show that, on a name clash, the record's value replaces the one in
    // the target.
    target.SetString(L"ToolpathNotes", L"old");
    ASSERT_TRUE(a.WriteParameters(&target));
    EXPECT_EQ(target.GetString(L"ToolpathNotes", L""), L"notes");
}

}  // namespace mcParameterRecords_test

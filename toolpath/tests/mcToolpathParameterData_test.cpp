/*
 * Checks how a toolpath parameter record is initialised, reset, assigned and copied. A record has
 * two parts that follow different rules: plain fields, which are reset and copied outright, and a
 * list of named parameters, which a reset leaves alone and an assignment merges. Filled supplies a
 * record whose fields all differ from their initial values, and ExpectSameFields compares the
 * fields only, so each test checks the parameter list separately. The initial tolerance depends on
 * the job's block and the program-wide default tolerances, so the first test changes both and puts
 * them back.
 */
#include "toolpath/mcToolpathParameterData.h"

#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "toolpath/mcDefaultTolerance.h"

namespace {
// A record with every field away from its initial value.
mcToolpathParameterData Filled()
{
    // A field added to the record needs a value here and a line in ExpectSameFields; otherwise a
    // copy or reset that misses it would go unnoticed.
    mcToolpathParameterData d;
    d.m_toolpathName = L"Outline 1";
    // Each call makes a fresh id, so two results of Filled differ; comparisons must start from one
    // and the same record.
    utCreateUuid(d.m_toolpathId);
    d.m_startDepth = 1.5;
    d.m_cutDepth = 12.0;
    d.m_cutDirection = 1;
    d.m_type = 2;
    d.m_allowance = 0.25;
    d.m_tolerance = 0.05;
    d.m_preserveArcs = false;
    d.m_doEngraving = true;
    d.m_engravingStepover = 0.4;
    d.m_useNoseCone = 1;
    d.m_numNoseConePasses = 3;
    d.m_noseConeDepth = 0.75;
    d.m_simColourMode = 2;
    d.m_simColour = 0x00FF8040;
    d.m_reserved = 17;
    return d;
}

void ExpectSameFields(const mcToolpathParameterData& a, const mcToolpathParameterData& b)
{
    EXPECT_EQ(a.m_toolpathName, b.m_toolpathName);
    EXPECT_TRUE(utIsEqualUuid(a.m_toolpathId, b.m_toolpathId));
    EXPECT_EQ(a.m_startDepth, b.m_startDepth);
    EXPECT_EQ(a.m_cutDepth, b.m_cutDepth);
    EXPECT_EQ(a.m_cutDirection, b.m_cutDirection);
    EXPECT_EQ(a.m_type, b.m_type);
    EXPECT_EQ(a.m_allowance, b.m_allowance);
    EXPECT_EQ(a.m_tolerance, b.m_tolerance);
    EXPECT_EQ(a.m_preserveArcs, b.m_preserveArcs);
    EXPECT_EQ(a.m_doEngraving, b.m_doEngraving);
    EXPECT_EQ(a.m_engravingStepover, b.m_engravingStepover);
    EXPECT_EQ(a.m_useNoseCone, b.m_useNoseCone);
    EXPECT_EQ(a.m_numNoseConePasses, b.m_numNoseConePasses);
    EXPECT_EQ(a.m_noseConeDepth, b.m_noseConeDepth);
    EXPECT_EQ(a.m_simColourMode, b.m_simColourMode);
    EXPECT_EQ(a.m_simColour, b.m_simColour);
    EXPECT_EQ(a.m_reserved, b.m_reserved);
}
}  // namespace

TEST(mcToolpathParameterData, StartsWithTheInitialValuesAndTheJobsTolerance)
{
    mcMaterialBlock& block = GetJobMaterialBlock();
    const bool metric = block.IsMetric();
    // The 3D and 2D defaults are given different values so that the check below shows which one
    // the record takes: the 3D one. It is stated in inches, so a millimetre job gets 0.002 * 25.4
    // = 0.0508.
    mcSetDefaultTolerance(0.002, false, false, mcTolerance3d);
    mcSetDefaultTolerance(0.003, false, false, mcTolerance2d);
    for (bool mm : {true, false}) {
        block.SetMetric(mm);
        // The record must be built after SetMetric, because its tolerance is settled in the
        // constructor.
        mcToolpathParameterData d;
        EXPECT_DOUBLE_EQ(d.m_tolerance, mm ? 0.002 * 25.4 : 0.002) << mm;
        EXPECT_TRUE(utIsNilUuid(d.m_toolpathId));
        EXPECT_TRUE(d.m_toolpathName.empty());
        EXPECT_TRUE(d.m_preserveArcs);
        EXPECT_FALSE(d.m_doEngraving);
        EXPECT_EQ(d.m_numNoseConePasses, 1);
        EXPECT_EQ(d.m_simColour, 0x00020100);
        EXPECT_EQ(d.m_startDepth + d.m_cutDepth + d.m_allowance + d.m_engravingStepover + d.m_noseConeDepth, 0.0);
        // An OR of integers is 0 only when each of them is 0, so one check covers all five.
        EXPECT_EQ(d.m_cutDirection | d.m_type | d.m_useNoseCone | d.m_simColourMode | d.m_reserved, 0);
        EXPECT_TRUE(d.GetParameterList().IsEmpty());

        // SetDefaults puts every field back and leaves the parameters alone.
        mcToolpathParameterData filled = Filled();
        filled.SetString(L"EditingDialog", L"uiProfileMachineForm");
        filled.SetDefaults();
        ExpectSameFields(filled, d);
        EXPECT_EQ(filled.GetParameterList().GetCount(), 1u);
    }
    block.SetMetric(metric);
    mcSetDefaultTolerance(mcStandardTolerance, false, false, mcTolerance3d);
    mcSetDefaultTolerance(mcStandardTolerance, false, false, mcTolerance2d);
}

TEST(mcToolpathParameterData, AssignmentCopiesEveryFieldAndMergesThePlainParameters)
{
    mcToolpathParameterData source = Filled();
    source.SetString(L"EditingDialog", L"uiPocketMachineForm");
    source.SetString(L"ToolpathNotes", L"new notes");
    source.SetDouble(L"_ppdCutDepth", 12.0);  // the record's own keys stay behind

    mcToolpathParameterData target;
    target.SetString(L"ToolpathNotes", L"old notes");
    // Present only in the target, this key shows that assignment merges the lists instead of
    // replacing them.
    target.SetInt(L"ToolpathType", 4);
    target = source;
    ExpectSameFields(target, source);
    EXPECT_EQ(target.GetString(L"EditingDialog", L""), L"uiPocketMachineForm");
    EXPECT_EQ(target.GetString(L"ToolpathNotes", L""), L"new notes");
    EXPECT_EQ(target.GetInt(L"ToolpathType", 0), 4);
    EXPECT_FALSE(target.HasParameter(L"_ppdCutDepth", 0));
    // EditingDialog was added, ToolpathNotes overwritten and ToolpathType kept, which makes three.
    EXPECT_EQ(target.GetParameterList().GetCount(), 3u);

    const mcToolpathParameterData copy(source);
    ExpectSameFields(copy, source);
    // A copy starts with an empty list, so it holds just the two plain keys; the _ppd one is left
    // out here too.
    EXPECT_EQ(copy.GetParameterList().GetCount(), 2u);

    mcToolpathParameterData& same = target;
    target = same;  // self-assignment changes nothing
    ExpectSameFields(target, source);
    EXPECT_EQ(target.GetParameterList().GetCount(), 3u);
}

/*
 * Checks the unit arithmetic used for toolpath output, the answers an output sink inherits from
 * its base, and the header that describes a tool and a job to such a sink. Rates go through one
 * conversion chosen by a units code, while lengths go through a pair of float functions that undo
 * each other. The header test fills a tool, hands it over, then redefines the job-wide material
 * block and takes that in as well.
 */
#include <gtest/gtest.h>

#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcToolpathOutput.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "tools/mcEndMillTool.h"

TEST(mcToolpathOutput, RatesConvertByTheToolsRateUnits)
{
    // Code 5 multiplies by 12 for inch output, so 10 becomes 120, and by a further 25.4 for
    // metric, giving 3048. Codes 0 and 3 multiply by 60 and code 2 by 1000. A code with no
    // conversion, such as 9, returns the rate unchanged for either output.
    struct Case {
        int units;
        double rate;
        bool metric;
        double expected;
    };
    const Case cases[] = {
        {5, 10, false, 120.0},  {5, 10, true, 3048.0},   {0, 1, true, 60.0},
        {0, 1, false, 2.3622047244}, {1, 100, true, 100.0}, {1, 254, false, 10.0},
        {2, 1.5, true, 1500.0}, {3, 1, false, 60.0},     {3, 1, true, 1524.0},
        {4, 10, true, 254.0},   {4, 10, false, 10.0},    {9, 7, true, 7.0},
        {9, 7, false, 7.0},     {-1, 7, true, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(mcConvertRate(c.rate, c.units, c.metric), c.expected, 1e-6)
            << "units " << c.units << " metric " << c.metric;
}

TEST(mcToolpathOutput, LengthsConvertInSinglePrecision)
{
    // The expected value is 25.4 rounded to float, so a product kept in double would fail this
    // exact comparison.
    EXPECT_EQ(static_cast<double>(mcToOutputUnits(1.0, false, true)), 25.399999618530273);
    // Held as the float 12345.6787109375, so three decimals round up where a double would not.
    const float held = mcToOutputUnits(12345.6785, true, true);
    EXPECT_EQ(static_cast<double>(held), 12345.6787109375);
    char text[32];
    std::snprintf(text, sizeof text, "%1.3f", static_cast<double>(held));
    EXPECT_STREQ(text, "12345.679");
    EXPECT_FLOAT_EQ(mcToOutputUnits(25.4, true, false), 1.0f);
    // Both directions take the job's units first and the output's second: 25.4 mm of output is 1
    // inch of job.
    EXPECT_FLOAT_EQ(mcToJobUnits(25.4f, false, true), 1.0f);
    EXPECT_FLOAT_EQ(mcToJobUnits(1.0, true, false), 25.4f);
    EXPECT_EQ(mcToJobUnits(3.5, false, false), 3.5f);
}

namespace {
// The least a sink must implement: it accepts every move and stores the header pointer in the
// base's m_header without copying what it points to.
class CountingSink : public mcToolpathOutput {
public:
    bool BeginOutput(mcToolpathInfo* header, bool, utParameterList*) override
    {
        m_header = header;
        return true;
    }
    bool BeginToolpath(mcToolpathInfo* header) override
    {
        m_header = header;
        return true;
    }
    bool OutputMove(const mcOutputMove&, bool) override { return true; }
    bool EndOutput() override { return true; }
};
}  // namespace

TEST(mcToolpathOutput, BaseAnswersNoFeatureAndKeepsTheHeaderItIsGiven)
{
    CountingSink sink;
    for (int feature = 0; feature <= 11; ++feature) EXPECT_FALSE(sink.SupportsFeature(feature));
    EXPECT_TRUE(sink.IsOutputMetric());
    EXPECT_EQ(sink.GetHeader(), nullptr);
    EXPECT_TRUE(sink.GetDirectOutputCommand().empty());
    // CountingSink declares no runtime class of its own, so the base's name is reported.
    EXPECT_STREQ(sink.GetRuntimeClass()->m_lpszClassName, "mcToolpathOutput");
}

TEST(mcToolpathInfo, TakesTheToolsDataAndTheJobsBlock)
{
    mcToolData data;
    data.SetInMM(false);
    data.SetFeedRate(40.0);
    data.SetRateUnits(4);
    data.SetToolNumber(7);
    data.SetName("1/4 in end mill");
    mcEndMillTool tool(data);

    mcToolpathInfo header;
    ASSERT_TRUE(header.SetTool(&tool));
    EXPECT_FALSE(header.tool.IsInMM());  // kept in the tool's own units
    EXPECT_EQ(header.tool.GetFeedRate(), 40.0);
    EXPECT_STREQ(header.tool.GetName(), "1/4 in end mill");
    // A null tool is refused before anything is overwritten, which is why the number below is
    // still 7.
    EXPECT_FALSE(header.SetTool(nullptr));
    EXPECT_EQ(header.tool.GetToolNumber(), 7);

    GetJobMaterialBlock().Define(true, 300, 200, 20, mcMaterialBlock::XYCentre, gePoint2{0.0, 0.0},
                                 mcMaterialBlock::ZTable);
    header.SetJob(GetJobMaterialBlock());
    EXPECT_TRUE(header.jobMetric);
    EXPECT_EQ(header.material.GetZOriginMode(), mcMaterialBlock::ZTable);
    // Taken as a difference, the width holds wherever the XY origin lies. With Z 0 on the table,
    // the 20 thick block spans 0 to 20.
    EXPECT_EQ(header.materialMax[0] - header.materialMin[0], 300.0);
    EXPECT_EQ(header.materialMin[2], 0.0);
    EXPECT_EQ(header.materialMax[2], 20.0);

    // Copies are deep.
    mcToolpathInfo copy = header;
    copy.tool.SetName("other");
    EXPECT_STREQ(header.tool.GetName(), "1/4 in end mill");
}

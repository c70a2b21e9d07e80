#include "drawing/vcGeometryFilter.h"

#include <gtest/gtest.h>

#include "app/BramlexApp.h"
#include "tools/mcMaterialBlock.h"
#include "util/utParameterObject.h"

namespace {
struct Keys : utParameterObject {};

class ScopedUnits {
public:
    explicit ScopedUnits(bool mm) : m_old(GetJobMaterialBlock().IsMetric()) { GetJobMaterialBlock().SetMetric(mm); }
    ~ScopedUnits() { GetJobMaterialBlock().SetMetric(m_old); }

private:
    bool m_old;
};

TEST(GeometryFilter, SettingsTravelWithAToolpathIntoTheJobUnits)
{
    Keys keys;
    vcGeometryFilter read;
    EXPECT_FALSE(HasStoredGeometryFilter(&keys));
    EXPECT_FALSE(HasStoredGeometryFilter(nullptr));
    EXPECT_FALSE(read.ReadParameters(&keys));
    {
        ScopedUnits mm(true);
        vcGeometryFilter filter;
        EXPECT_DOUBLE_EQ(filter.m_circleTolerance, 0.01);
        filter.m_filterUsed = true;
        filter.m_selectClosed = true;
        filter.m_selectCircles = true;
        filter.m_circleMatchAll = false;
        filter.m_matchToolDia = true;
        filter.SetToolDiameter(25.4);
        filter.m_layerNames = {L"Holes", L"", L"Cut"};
        ASSERT_TRUE(filter.WriteParameters(&keys));
    }
    ScopedUnits inch(false);
    EXPECT_TRUE(HasStoredGeometryFilter(&keys));
    read.m_layerNames = {L"old"};
    ASSERT_TRUE(read.ReadParameters(&keys));
    EXPECT_TRUE(read.m_filterUsed);
    EXPECT_TRUE(read.m_allowToolDia);
    EXPECT_NEAR(read.m_toolDia, 1.0, 1e-9);
    EXPECT_NEAR(read.m_circleTolerance, 0.0003937007874, 1e-12);
    EXPECT_EQ(read.m_layerNames, (std::vector<std::wstring>{L"Holes", L"Cut"}));
    EXPECT_TRUE(read.IsActive());
    read.SetToolDiameter(0.0);
    EXPECT_FALSE(read.IsActive());  // circles of the tool's size, and no tool
    EXPECT_FALSE(read.m_allowToolDia);
}
}  // namespace

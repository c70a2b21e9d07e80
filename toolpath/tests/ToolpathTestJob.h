// A fixture for toolpath tests: a millimetre job 600 x 400 x 18 with Z 0 on the surface, the
// job's block put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

class ToolpathTestJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetJobMaterialBlock();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
    }
    void TearDown() override { GetJobMaterialBlock() = m_saved; }
    mcMaterialBlock m_saved;
};

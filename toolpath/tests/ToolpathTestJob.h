// A fixture for toolpath tests: a millimetre job 600 x 400 x 18 with Z 0 on the surface, the
// job's block put back afterwards; the program's toolpath manager stands on it meanwhile.
#pragma once
#include <gtest/gtest.h>

#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utAppServices.h"

class ToolpathTestJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetJobMaterialBlock();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
        theToolpathManager.SetJobMaterial(&GetJobMaterialBlock());
    }
    void TearDown() override
    {
        theToolpathManager.SetJobMaterial(nullptr);
        GetJobMaterialBlock() = m_saved;
    }
    mcMaterialBlock m_saved;
};

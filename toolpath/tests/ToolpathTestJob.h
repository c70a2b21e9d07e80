// A fixture for toolpath tests: a millimetre job 600 x 400 x 18 with Z 0 on the surface, the
// job's block put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include "app/BramlexApp.h"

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

// An open job as the application lists it, for the code that acts only while a job is open.
class ScopedOpenJob : public BramlexDocument {
public:
    ScopedOpenJob() { GetBramlexApp().AddOpenDocument(this); }
    ~ScopedOpenJob() override { GetBramlexApp().RemoveOpenDocument(this); }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool) override {}
    std::wstring GetTitle() const override { return L"job"; }
    bool SaveFile() override { return true; }
    void OnCloseDocument() override {}
};

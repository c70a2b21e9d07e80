#include "operations/ToolpathPosForm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/BramlexApp.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessagePresenter.h"

namespace {
struct Job {
    explicit Job(bool mm)
    {
        GetJobMaterialBlock().Define(mm, 100, 100, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZSurface);
        FreeGlobalToolpathPosData();
    }
    ~Job() { FreeGlobalToolpathPosData(); }
};

std::vector<uint8_t> Store()
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ToolpathPosForm::Serialize(ar);
    ar.Close();
    return file.Data();
}

void Load(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ToolpathPosForm::Serialize(ar);
}

template <typename T>
void Put(std::vector<uint8_t>& out, T v)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}
}  // namespace

TEST(ToolpathPosForm, TheStreamOfADefaultMillimetreJob)
{
    Job job(true);
    std::vector<uint8_t> expected{1, 0, 0, 0};
    expected.resize(16, 0);
    Put<int32_t>(expected, 2);
    expected.push_back(1);
    for (double d : {6.0, 6.0})
        Put(expected, d);
    for (float f : {0.0f, 0.0f, 20.0f, 0.0f})
        Put(expected, f);
    const auto bytes = Store();
    EXPECT_EQ(bytes.size(), 53u);
    EXPECT_EQ(bytes, expected);
}

TEST(ToolpathPosForm, ReadingReplacesTheGlobalAndRefusesOtherVersionsChangingNothing)
{
    Job job(true);
    GlobalToolpathPosData().m_safeZGap = 3.5;
    GlobalToolpathPosData().m_homeX = 12.0f;
    const auto stored = Store();
    FreeGlobalToolpathPosData();
    Load(stored);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 3.5);
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeX, 12.0f);

    GlobalToolpathPosData().m_safeZGap = 7.0;
    for (int32_t version : {2, 0}) {
        auto bad = stored;
        std::memcpy(bad.data(), &version, 4);
        try {
            Load(bad);
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const PersistError& e) {
            EXPECT_EQ(e.Text(), L"ToolpathPosForm::Serialize - wrong version");
        }
    }
    // A stream cut inside the position data leaves the global as it was.
    EXPECT_THROW(Load(std::vector<uint8_t>(stored.begin(), stored.end() - 3)), CArchiveException);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 7.0);
}

TEST(ToolpathPosForm, GlobalDataFollowsTheJobUnitsAndTheBuildCheckRaisesHomeZ)
{
    Job job(false);
    mcToolpathPosData copy;
    GetGlobalToolpathPosData(copy);
    EXPECT_FALSE(copy.m_inMM);
    EXPECT_DOUBLE_EQ(copy.m_safeZGap, 0.2);

    GetJobMaterialBlock().Define(true, 100, 100, 20, 0, gePoint2(0, 0), mcMaterialBlock::ZTable);
    GetGlobalToolpathPosData(copy);
    EXPECT_TRUE(copy.m_inMM);
    EXPECT_NEAR(copy.m_safeZGap, 5.08, 1e-5);

    utScopedStrings strings({{149, L"home"}, {159, L"gap"}});
    utScopedMessageResponder boxes;
    EXPECT_NEAR(GetMaterialThickness(), 20.0, 1e-12);
    EXPECT_FALSE(IsZZeroOnMaterialSurface());
    GlobalToolpathPosData().m_safeZGap = 5.0;
    GlobalToolpathPosData().m_homeZ = 10.0f;
    ValidateGlobalToolpathPosData();
    EXPECT_FLOAT_EQ(GlobalToolpathPosData().m_homeZ, 25.0f);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"home");

    GlobalToolpathPosData().m_safeZGap = -1.0;
    GlobalToolpathPosData().m_startZGap = 9.0;
    ValidateGlobalToolpathPosData();
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_safeZGap, 5.0);
    EXPECT_DOUBLE_EQ(GlobalToolpathPosData().m_startZGap, 5.0);
}

#include "operations/ToolpathPosForm.h"

#include <memory>

#include "app/BramlexApp.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utMessageBox.h"

namespace {
std::unique_ptr<mcToolpathPosData> g_posData;
const wchar_t* const kSection = L"Material";
constexpr unsigned kMessageStyle = 0x80;
}  // namespace

void EnsureGlobalToolpathPosData()
{
    if (!g_posData)
        g_posData = std::make_unique<mcToolpathPosData>();
}

void FreeGlobalToolpathPosData()
{
    g_posData.reset();
}

void LoadGlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    g_posData->LoadFromRegistry(kSection);
}

mcToolpathPosData& GlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    return *g_posData;
}

void GetGlobalToolpathPosData(mcToolpathPosData& data)
{
    EnsureGlobalToolpathPosData();
    if (g_posData->m_inMM != GetBramlexApp().IsJobMetric())
        g_posData->SetUnits(GetBramlexApp().IsJobMetric());
    data = *g_posData;
}

void ValidateGlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    mcToolpathPosData& pos = *g_posData;
    const double gap = pos.m_safeZGap;
    if (!(gap > 0.0)) {
        utMessageBoxId(ToolpathPosForm::IdsSafeGapNotPositive, kMessageStyle);
        pos.m_safeZGap = GetBramlexApp().IsJobMetric() ? 5.0 : 0.2;
        if (pos.m_startZGap > pos.m_safeZGap)
            pos.m_startZGap = pos.m_safeZGap;
    }
    // As the job has always done it: against the gap as it was read.
    double safeHeight = gap;
    if (GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZTable)
        safeHeight += GetMaterialThickness();
    if (pos.m_homeZ < safeHeight) {
        utMessageBoxId(ToolpathPosForm::IdsHomeBelowSafe, kMessageStyle);
        pos.m_homeZ = static_cast<float>(safeHeight);
    }
}

double GetMaterialThickness()
{
    const mcMaterialBlock& block = GetJobMaterialBlock();
    return block.IsEmpty() ? 0.0 : block.GetThickness();
}

bool IsMaterialThicknessSet()
{
    return GetMaterialThickness() > 0.0;
}

bool IsZZeroOnMaterialSurface()
{
    return GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZSurface;
}

void ToolpathPosForm::Serialize(CArchive& ar)
{
    EnsureGlobalToolpathPosData();
    Serialize(ar, *g_posData);
}

void ToolpathPosForm::Serialize(CArchive& ar, mcToolpathPosData& data)
{
    if (ar.IsStoring()) {
        ar << StreamVersion << int32_t(0) << 0.0;
        data.Serialize(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != StreamVersion)
        throw PersistError(L"ToolpathPosForm::Serialize - wrong version");
    int32_t unused = 0;
    double unusedValue = 0.0;
    ar >> unused >> unusedValue;
    // Read into a copy, so that a stream cut short changes nothing.
    mcToolpathPosData read(data);
    read.Serialize(ar);
    data = read;
}

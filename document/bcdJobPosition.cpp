/*
 * Keeps one lazily made position record behind free functions, each of which makes it when
 * missing, so no caller has to set it up first. A builder's path is to validate the record, which
 * corrects it in place, and then take a copy in the job's units. Loading and storing go through
 * the settings section, while project streams work on whatever record the caller passes.
 */
#include "document/bcdJobPosition.h"

#include <memory>

#include "document/bcdJobMaterial.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

namespace {
using bcdJobPosition::IdsHomeBelowSafe;
using bcdJobPosition::IdsSafeGapNotPositive;

std::unique_ptr<mcToolpathPosData> g_posData;
const wchar_t* const kMaterialSection = L"Material";
constexpr unsigned kMessageStyle = 0x80;
}  // namespace

void EnsureGlobalToolpathPosData()
{
    if (!g_posData)
        g_posData = std::make_unique<mcToolpathPosData>();
}

void FreeGlobalToolpathPosData()
{
    // References handed out by GlobalToolpathPosData end here; the next access starts again from
    // defaults.
    g_posData.reset();
}

void LoadGlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    g_posData->LoadFromRegistry(kMaterialSection);
}

mcToolpathPosData& GlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    return *g_posData;
}

void StoreGlobalToolpathPosData(const mcToolpathPosData& data)
{
    EnsureGlobalToolpathPosData();
    *g_posData = data;
    g_posData->SaveToRegistry(kMaterialSection);
}

void GetGlobalToolpathPosData(mcToolpathPosData& data)
{
    EnsureGlobalToolpathPosData();
    // The shared record itself is converted, not just the copy.
    if (g_posData->m_inMM != GetAppServices().IsJobMetric())
        g_posData->SetUnits(GetAppServices().IsJobMetric());
    data = *g_posData;
    // The toolpaths built on it stand on the job's block and follow its changes.
    data.SetMaterial(&GetJobMaterialBlock());
}

void ValidateGlobalToolpathPosData()
{
    EnsureGlobalToolpathPosData();
    mcToolpathPosData& pos = *g_posData;
    // Negated so that a NaN gap is replaced too.
    if (!(pos.m_safeZGap > 0.0)) {
        utMessageBoxId(IdsSafeGapNotPositive, kMessageStyle);
        pos.m_safeZGap = GetAppServices().IsJobMetric() ? 5.0 : 0.2;
        if (pos.m_startZGap > pos.m_safeZGap)
            pos.m_startZGap = pos.m_safeZGap;
    }
    // Against the gap in force now, so that a defaulted gap cannot leave home below safe Z.
    double safeHeight = pos.m_safeZGap;
    // With Z zero on the table the block's thickness counts as well: a gap of 5 over an 18 thick
    // block needs home at 23 or higher.
    if (GetJobMaterialBlock().GetZOriginMode() == mcMaterialBlock::ZTable)
        safeHeight += GetMaterialThickness();
    if (pos.m_homeZ < safeHeight) {
        utMessageBoxId(IdsHomeBelowSafe, kMessageStyle);
        pos.m_homeZ = static_cast<float>(safeHeight);
    }
}

void bcdJobPosition::Serialize(CArchive& ar, mcToolpathPosData& data)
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
    // Must mirror the order written above, or the position data starts at the wrong byte.
    ar >> unused >> unusedValue;
    // Read into a copy, so that a stream cut short changes nothing.
    mcToolpathPosData read(data);
    read.Serialize(ar);
    data = read;
}

/*
 * Edits the job's material thickness, Z zero and home position on behalf of a window. The
 * constructor copies the job's values and keeps a snapshot, against which OK and Cancel later
 * decide what changed. Z zero and thickness go to the job's material while the form is open,
 * whereas the position data stays in the form's copy until OK stores it. The 3D display is taken
 * over once at opening and given back by OK or Cancel.
 */
#include "operations/ToolpathPosForm.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "toolpath/mcRotaryWrap.h"
#include "util/utAppServices.h"
#include "toolpath/mcToolpathManager.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utMessageBox.h"

void ToolpathPosForm::Serialize(CArchive& ar)
{
    // Without a form there is no document to ask: the application's job is the open one.
    bcdJobPosition::Serialize(ar, bcdJob::OfApplication().PositionData());
}

void ToolpathPosForm::Serialize(CArchive& ar, mcToolpathPosData& data)
{
    bcdJobPosition::Serialize(ar, data);
}

namespace {
constexpr unsigned kMessageStyle = 0x80;

int MaterialZOrigin(int choice)
{
    // Every choice other than the surface counts as the table.
    return choice == ToolpathPosForm::ZZeroSurface ? mcMaterialBlock::ZSurface : mcMaterialBlock::ZTable;
}
}  // namespace

ToolpathPosForm::ToolpathPosForm(BramlexCadDoc& doc) : m_doc(doc)
{
    m_zZeroChoice = m_doc.Job().IsZZeroOnMaterialSurface() ? ZZeroSurface : ZZeroTable;
    m_thickness = m_doc.Job().GetMaterialThickness();
    m_posData = m_doc.Job().GetPosition();
    // The snapshot comes last, as it is read from the fields filled above.
    m_opening = GetValues();
}

ToolpathPosForm::~ToolpathPosForm() = default;

ToolpathPosFormValues ToolpathPosForm::GetValues() const
{
    ToolpathPosFormValues v;
    v.zZeroOnSurface = m_zZeroChoice == ZZeroSurface;
    v.thickness = m_thickness;
    v.safeZ = m_posData.GetSafeZ();
    v.homeX = m_posData.m_homeX;
    v.homeY = m_posData.m_homeY;
    v.homeZ = m_posData.m_homeZ;
    return v;
}

void ToolpathPosForm::ResetSimulation() const
{
    if (BramlexCadDoc* doc = m_doc.Get(); doc && doc->HasSimulation())
        doc->ResetSimulation();
}

void ToolpathPosForm::ApplyMaterialToJob() const
{
    mcMaterialBlock& block = m_doc.Job().GetMaterial();
    block.SetThickness(m_thickness);
    block.SetZOrigin(MaterialZOrigin(m_zZeroChoice));
    ResetSimulation();
}

void ToolpathPosForm::SetZZeroChoice(int choice)
{
    if (!m_doc.Get())
        return;
    m_zZeroChoice = choice == ZZeroSurface ? ZZeroSurface : ZZeroTable;
    m_doc.Job().GetMaterial().SetZOrigin(MaterialZOrigin(m_zZeroChoice));
    ResetSimulation();
}

bool ToolpathPosForm::OnThicknessChanged(double value)
{
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values.
    if (!(value > 0.0) || !m_doc.Get())
        return false;
    m_thickness = value;
    ApplyMaterialToJob();
    return true;
}

bool ToolpathPosForm::OnThicknessFocusLost(double value)
{
    // The tolerance keeps a mere rounding difference from touching the material: with 18.0 in the
    // job, 18.0005 is ignored and 18.01 is taken.
    if (!(value > 0.0) || !(std::fabs(value - m_doc.Job().GetMaterialThickness()) > 0.001) || !m_doc.Get())
        return false;
    m_thickness = value;
    ApplyMaterialToJob();
    return true;
}

bool ToolpathPosForm::Ok()
{
    if (IsAppWorking())
        return false;
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc) {
        // With the command cleared, the closing window has nothing to post to whatever job is open
        // by then.
        m_pendingCommand = 0;
        return true;
    }
    const bcdJob& job = m_doc.Job();
    m_posData.m_inMM = job.IsMetric();
    // A gap typed as -5 counts as 5. The start gap has no entry of its own and follows the safe
    // gap.
    m_posData.m_safeZGap = std::fabs(m_posData.m_safeZGap);
    m_posData.m_startZGap = m_posData.m_safeZGap;
    const ToolpathPosFormValues now = GetValues();
    const ToolpathPosFormValues& was = m_opening;
    const bool choiceChanged = now.zZeroOnSurface != was.zZeroOnSurface;
    const bool thicknessChanged = now.thickness != was.thickness;
    // A new thickness moves positions only when Z zero was on the table. Going from 18 to 20 with
    // zero on the surface leaves this false, with zero on the table it becomes true.
    m_positionsChanged = now.safeZ != was.safeZ || now.homeX != was.homeX || now.homeY != was.homeY ||
                         now.homeZ != was.homeZ || choiceChanged || (!was.zZeroOnSurface && thicknessChanged);
    const bool materialChanged = choiceChanged || thicknessChanged;
    if (!(m_thickness > 0.0)) {
        utMessageBoxId(IdsThicknessNotPositive, kMessageStyle);
        return false;
    }
    if (!(m_posData.m_safeZGap > 0.0)) {
        utMessageBoxId(IdsSafeGapNotPositive, kMessageStyle);
        return false;
    }
    // Height is measured from Z zero, so the table adds the thickness: a gap of 5 over 18 of
    // material gives 23, from the surface just 5. A home Z of 20 would then be raised to 23.001 in
    // the table case. Unlike the two checks above, this one corrects the value and carries on.
    double safeHeight = m_posData.m_safeZGap;
    if (m_zZeroChoice == ZZeroTable)
        safeHeight += m_thickness;
    if (m_posData.m_homeZ < safeHeight) {
        utMessageBoxId(IdsHomeBelowSafe, kMessageStyle);
        m_posData.m_homeZ = static_cast<float>(safeHeight + 0.001);
    }
    job.StorePosition(m_posData);
    mcMaterialBlock& block = job.GetMaterial();
    block.SetThickness(m_thickness);
    block.SetZOrigin(MaterialZOrigin(m_zZeroChoice));
    // Asked before the reset, since the answer also decides whether the simulation is run again
    // further down.
    const bool rebuild = materialChanged && doc->HasSimulation();
    if (rebuild)
        doc->ResetSimulation();
    // The display is put back between dropping the old simulation and running the new one.
    RestoreMaterialAndOrigin();
    if (rebuild)
        doc->SimulateToolpath();
    doc->SetModifiedFlag(true);
    // The toolpaths are checked only now, when the job already holds the new position and
    // material.
    job.GetToolpaths().CheckToolpathsAgainstMaterial(m_positionsChanged);
    mcUpdateRotaryWrap(block);
    job.GetToolpaths().InvalidateAllBounds();
    return true;
}

void ToolpathPosForm::Cancel()
{
    if (IsAppWorking() || !m_doc.Get())
        return;
    // Only the material can need putting back, because the position edits never left the form's
    // copy. The caller has to bring the fields up to date first, as the comparison reads them.
    const ToolpathPosFormValues now = GetValues();
    if (now.zZeroOnSurface != m_opening.zZeroOnSurface || now.thickness != m_opening.thickness) {
        mcMaterialBlock& block = m_doc.Job().GetMaterial();
        block.SetThickness(m_opening.thickness);
        block.SetZOrigin(m_opening.zZeroOnSurface ? mcMaterialBlock::ZSurface : mcMaterialBlock::ZTable);
    }
    RestoreMaterialAndOrigin();
}

void ToolpathPosForm::ShowMaterialAndOrigin()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return;
    // The states are noted before anything is switched on; noted later, they would always read as
    // shown and nothing would be switched off again.
    m_displayTaken = true;
    m_materialWasShown = doc->IsMaterialShown();
    m_originWasShown = doc->IsOriginShownIn3d();
    if (!m_materialWasShown)
        doc->ShowMaterial(true, false);
    if (!m_originWasShown)
        doc->ShowOriginIn3d(true, false);
    if (!m_materialWasShown || !m_originWasShown)
        doc->Redraw3dViews();
}

void ToolpathPosForm::RestoreMaterialAndOrigin()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc || !m_displayTaken)
        return;
    // Cleared first, so a second call does nothing and cannot hide what the user has switched on
    // since.
    m_displayTaken = false;
    if (m_materialWasShown && m_originWasShown)
        return;
    if (!m_materialWasShown)
        doc->ShowMaterial(false, false);
    if (!m_originWasShown)
        doc->ShowOriginIn3d(false, false);
    doc->Redraw3dViews();
}

std::wstring HomePointText(const mcToolpathPosData& data)
{
    wchar_t text[128];
    // A negative count means the text did not fit or could not be formatted, and gives an empty
    // string. A home at 0, 0, 25.4 reads "X:0.00 Y:0.00 Z:25.40".
    const int n = std::swprintf(text, 128, L"X:%4.2f Y:%4.2f Z:%4.2f", static_cast<double>(data.m_homeX),
                                static_cast<double>(data.m_homeY), static_cast<double>(data.m_homeZ));
    return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

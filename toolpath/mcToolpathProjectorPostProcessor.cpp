/*
 * Collects cutting moves into runs and has the projector drape each run as a contour. The calls
 * must come as BeginOutput, the moves, EndOutput, then TakeResult; OutputMove and EndOutput fail
 * while there is no m_result, which BeginOutput creates and TakeResult gives away. The projector
 * and the block are held without ownership and must outlive the sink's use.
 */
#include "toolpath/mcToolpathProjectorPostProcessor.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathProjector.h"

namespace {
// A move kind some walkers send that carries nothing to cut.
constexpr int kIgnoredKind = 9;
}  // namespace

mcToolpathProjectorPostProcessor::mcToolpathProjectorPostProcessor(const mcToolpathProjector* projector,
                                                                   bool dropWithTool, double tolerance,
                                                                   const mcMaterialBlock& block, double safeZ)
    : m_projector(projector), m_dropWithTool(dropWithTool), m_tolerance(tolerance), m_block(block),
      m_safeZ(static_cast<float>(safeZ)), m_minZ(static_cast<float>(block.GetBox().minZ))
{
}

mcToolpathProjectorPostProcessor::~mcToolpathProjectorPostProcessor() = default;

bool mcToolpathProjectorPostProcessor::SupportsFeature(int) const
{
    return false;
}

bool mcToolpathProjectorPostProcessor::BeginOutput(mcToolpathInfo* header, bool, utParameterList*)
{
    if (!m_projector)
        return false;
    m_header = header;
    m_result = std::make_unique<vdContourGroup>(true);
    m_run.clear();
    return true;
}

bool mcToolpathProjectorPostProcessor::BeginToolpath(mcToolpathInfo*)
{
    return false;
}

bool mcToolpathProjectorPostProcessor::OutputMove(const mcOutputMove& move, bool)
{
    if (!m_result)
        return false;
    switch (move.kind) {
    case mcMoveFeed:
    case mcMovePlunge:
        // Depth counts downwards from the material top, so a cut 3 deep is stored as -3, the
        // relative Z that DropPolyline expects.
        m_run.emplace_back(move.x, move.y, -m_block.OriginZToDepth(move.z));
        return true;
    case mcMoveRetract:
        FlushRun();
        return true;
    // Rapids are dropped without ending the run; only a retract or EndOutput flushes it.
    case mcMoveRapid:
    case kIgnoredKind:
        return true;
    default:
        return false;
    }
}

void mcToolpathProjectorPostProcessor::FlushRun()
{
    if (m_run.empty())
        return;
    vdContour* c = m_projector->DropPolyline(m_run.data(), static_cast<int>(m_run.size()), m_dropWithTool,
                                             m_tolerance, m_safeZ, 0.0, m_minZ);
    // A run that yields no contour is left out without stopping the walk.
    if (c)
        m_result->AddContour(c);
    m_run.clear();
}

bool mcToolpathProjectorPostProcessor::EndOutput()
{
    if (!m_result)
        return false;
    // A walk that ends without its closing retract would otherwise lose its last run.
    FlushRun();
    // An empty group is discarded, so TakeResult then returns null.
    if (m_result->IsEmpty()) {
        m_result.reset();
        return false;
    }
    return true;
}

vdContourGroup* mcToolpathProjectorPostProcessor::TakeResult()
{
    return m_result.release();
}

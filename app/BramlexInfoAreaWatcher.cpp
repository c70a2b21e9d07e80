/*
 * Decides when the information areas need repainting and calls the two functions given at
 * construction. The material is compared only when somebody calls CheckMaterial, whereas toolpath
 * changes arrive through the mcToolpathMonitor notifications and repaint just the toolpath area.
 */
#include "app/BramlexInfoAreaWatcher.h"

#include <utility>

#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"

BramlexInfoAreaWatcher::BramlexInfoAreaWatcher(std::function<void()> redrawDrawing,
                                               std::function<void()> redrawToolpath)
    : m_redrawDrawing(std::move(redrawDrawing)), m_redrawToolpath(std::move(redrawToolpath))
{
}

bool BramlexInfoAreaWatcher::CheckMaterial(const mcMaterialBlock& block)
{
    const geBox3& box = block.GetBox();
    const bool empty = block.IsEmpty();
    // The first call reports a change, since m_seen is still false. Two empty blocks match
    // whatever their boxes hold, but their units and Z origin still count. Coordinates are
    // compared exactly, without a tolerance.
    const bool same = m_seen && empty == m_empty && block.IsMetric() == m_metric &&
                      block.GetZOriginMode() == m_zOrigin &&
                      (empty || (box.minX == m_box.minX && box.minY == m_box.minY && box.minZ == m_box.minZ &&
                                 box.maxX == m_box.maxX && box.maxY == m_box.maxY && box.maxZ == m_box.maxZ));
    if (same)
        return false;
    // Stored before the callbacks run, so a repaint that leads back into CheckMaterial finds
    // nothing changed.
    m_seen = true;
    m_empty = empty;
    m_box = box;
    m_metric = block.IsMetric();
    m_zOrigin = block.GetZOriginMode();
    if (m_redrawDrawing)
        m_redrawDrawing();
    RedrawToolpath();
    return true;
}

void BramlexInfoAreaWatcher::RedrawToolpath()
{
    // Calling an empty std::function would throw, so either callback may be left out.
    if (m_redrawToolpath)
        m_redrawToolpath();
}

void BramlexInfoAreaWatcher::OnToolpathAdded(mcToolpath*)
{
    RedrawToolpath();
}

void BramlexInfoAreaWatcher::OnToolpathRemoved(mcToolpath*)
{
    RedrawToolpath();
}

void BramlexInfoAreaWatcher::OnToolpathChanged(mcToolpath* toolpath)
{
    // Only the current toolpath is shown.
    if (GetManager() && toolpath && GetManager()->GetCurrentToolpath() == toolpath)
        RedrawToolpath();
}

void BramlexInfoAreaWatcher::OnCurrentToolpathChanged(mcToolpath*)
{
    RedrawToolpath();
}

void BramlexInfoAreaWatcher::OnToolpathsChanged()
{
    RedrawToolpath();
}

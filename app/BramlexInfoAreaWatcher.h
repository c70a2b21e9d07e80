// Keeps the toolboxes' information areas current: the drawing toolbox's material size repaints
// when the job's material changes, the toolpath toolbox's information when the current toolpath
// changes or is changed (and when the material changes, whose units and thickness it shows).
#pragma once
#include <functional>

#include "geometry/geBox3.h"
#include "toolpath/mcToolpathMonitor.h"

class mcMaterialBlock;

class BramlexInfoAreaWatcher : public mcToolpathMonitor {
public:
    BramlexInfoAreaWatcher(std::function<void()> redrawDrawing, std::function<void()> redrawToolpath);

    // Compares the block with what was seen last (its box, units and Z origin); on a change both
    // areas repaint. True when it changed.
    bool CheckMaterial(const mcMaterialBlock& block);

    void OnToolpathAdded(mcToolpath*) override;
    void OnToolpathRemoved(mcToolpath*) override;
    void OnToolpathChanged(mcToolpath* toolpath) override;
    void OnCurrentToolpathChanged(mcToolpath*) override;
    void OnToolpathsChanged() override;

private:
    void RedrawToolpath();

    std::function<void()> m_redrawDrawing;
    std::function<void()> m_redrawToolpath;
    bool m_seen = false;
    bool m_empty = true;
    geBox3 m_box;
    bool m_metric = false;
    int m_zOrigin = 0;
};

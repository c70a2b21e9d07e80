// The job's tiling into panels, so that a job larger than the machine can be cut panel by panel.
// Panels run row by row from the bottom, left to right. Held and stored by the toolpath manager.
#pragma once
#include <memory>
#include <vector>

#include "geometry/gePoint2.h"
#include "platform/CObject.h"
#include "toolpath/mcDicedBorders.h"
#include "toolpath/mcDicedPanel.h"

class mcMaterialBlock;

class mcDicedPanelManager : public CObject {
    DECLARE_SERIAL(mcDicedPanelManager)
public:
    // No panels, disabled, no current panel, on no block; tells the monitors it was created.
    mcDicedPanelManager();
    // Panels of that size cut from the job's material block, which must outlive the manager.
    mcDicedPanelManager(const mcMaterialBlock* material, double panelWidth, double panelHeight, int oneSided,
                        const mcDicedBorders& borders);
    ~mcDicedPanelManager() override;

    // The job's block the panels are cut from (the toolpath manager's); without one no panel results.
    void SetMaterial(const mcMaterialBlock* material) { m_material = material; }
    // False when a size is 0 or less or no panel results.
    bool Rebuild(double panelWidth, double panelHeight, int oneSided, const mcDicedBorders& borders);
    void Clear();

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsDisplayOn() const { return m_display; }
    int GetCurrentPanel() const { return m_current; }
    // A negative index clears the current panel without telling the monitors.
    bool SetCurrentPanel(int index);
    int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
    mcDicedPanel* GetPanel(int index) const;
    // The first panel whose box holds the point strictly inside, or -1.
    int FindPanelAt(const gePoint2& point) const;

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    const std::vector<double>& GetColumnSplits() const { return m_columnSplits; }
    const std::vector<double>& GetRowSplits() const { return m_rowSplits; }
    const mcDicedBorders& GetBorders() const { return m_borders; }
    double GetPanelWidth() const { return m_panelWidth; }
    double GetPanelHeight() const { return m_panelHeight; }
    int GetOneSided() const { return m_oneSided; }

    // Version 3.
    void Serialize(CArchive& ar) override;

private:
    void CalculateSplits(double w, double h);
    void BuildPanels();

    const mcMaterialBlock* m_material = nullptr;
    bool m_enabled = false;
    bool m_display = true;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::unique_ptr<mcDicedPanel>> m_panels;
    std::vector<double> m_columnSplits;
    std::vector<double> m_rowSplits;
    mcDicedBorders m_borders;
    int m_current = -1;
    double m_panelWidth = 0.0;
    double m_panelHeight = 0.0;
    int m_oneSided = 0;
};

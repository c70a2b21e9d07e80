// The job's block of material: its box in the block's own units and whether those are
// millimetres. The application holds the one block of the job.
#pragma once

class mcMaterialBlock {
public:
    mcMaterialBlock();

    // The box runs from (minX, minY, minZ) to (maxX, maxY, maxZ).
    void SetBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
    void ClearBox();
    bool IsEmpty() const;

    bool IsMetric() const { return m_metric; }
    void SetMetric(bool metric) { m_metric = metric; }

    // Size along X, Y and Z (maximum minus minimum); 0 while the box is empty.
    double GetWidth() const;
    double GetHeight() const;
    double GetThickness() const;

private:
    double Size(int axis) const;

    double m_min[3];
    double m_max[3];
    bool m_metric = true;
};

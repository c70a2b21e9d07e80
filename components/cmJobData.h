// The open job as the model manager reads it: the grid its height fields lie on, the material and
// the tolerance of its units.
#pragma once

class cmMeshModel;
class geBox3;

class cmJobData {
public:
    virtual ~cmJobData() = default;
    // The job's simulation grid; with a template, that model's grid over the job.
    virtual void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel* gridTemplate) = 0;
    // The material's thickness and whether Z zero lies on its surface.
    virtual double GetMaterialThickness() const = 0;
    virtual bool IsZZeroOnMaterialSurface() const = 0;
    // The job's default tolerance: 0.001 in millimetre jobs, 0.00004 in inch jobs.
    virtual double GetDefaultTolerance() const { return 0.001; }
};

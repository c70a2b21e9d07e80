// An instance whose master is bent into a four-sided envelope: the master's heights are mapped from
// a rectangle around the component into the envelope and kept as a height field of its own in
// parent coordinates, rebuilt whenever the envelope or the placement changes.
#pragma once
#include <memory>

#include "components/cmInstanceNode.h"

class cmMeshModel;
class vdEnvelopeDistorter;

class cmDistortedInstanceNode : public cmInstanceNode {
    DECLARE_SERIAL(cmDistortedInstanceNode)
public:
    cmDistortedInstanceNode();
    // From an instance or another distorted instance in a tree, over the box around it.
    cmDistortedInstanceNode(const cmInstanceNode* source, double cellSize);
    ~cmDistortedInstanceNode() override;

    // Version 1 after the instance's own part.
    void Serialize(CArchive& ar) override;

    bool IsInvalid() const override { return !m_distorter; }
    float GetCombinedHeightAt(const gePoint2& point, float incoming, uint32_t* colour, bool includeHidden,
                              bool workingRender, int column, int row) override;
    void Transform(const geMatrix3& matrix, bool refreshTree) override;
    cmObjectNode* Clone() const override;
    void ComputeBounds(geBox2& box) override;
    bool GetRealWorldBounds(geBox2& box, geMatrix3& matrix) const override;

    // Takes the distorter; used when components are read from a component file.
    bool InitFromRecord(const cmObjectNodeProperties& properties, const GUID& master, vdEnvelopeDistorter* distorter,
                        double cellSize, const geMatrix3& envelopeMatrix);
    // Copies the envelope, rebuilds the heights and refreshes the tree's bounds.
    bool SetEnvelope(const vdEnvelopeDistorter* distorter);
    bool RebuildMesh();
    bool CreateMesh(const geBox2& box);
    bool RasteriseMaster(cmMeshModel& mesh);

    const vdEnvelopeDistorter* GetDistorter() const { return m_distorter.get(); }
    const cmMeshModel* GetDistortedMesh() const { return m_mesh.get(); }
    double GetCellSize() const { return m_cellSize; }
    const geMatrix3& GetEnvelopeMatrix() const { return m_envelopeMatrix; }

private:
    std::unique_ptr<vdEnvelopeDistorter> m_distorter;
    double m_cellSize = 0.1;
    std::unique_ptr<cmMeshModel> m_mesh;
    geMatrix3 m_envelopeMatrix = geMatrix3::Identity();
};

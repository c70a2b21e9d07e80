// The position data of a toolpath and of the job: the safe Z gap and the start Z gap above the
// material surface and the home point where a toolpath starts and ends. It always ends up in the
// job's units: construction, reading from the settings and reading from an archive convert to them.
// The gaps stand on the job's material block, which the data points at (its Z frame): whoever
// builds a toolpath hands it position data on its job's block, and the heights follow that block
// when it changes later (a new thickness or Z origin in the job's setup). The block is not stored.
#pragma once
#include <string>

#include "platform/CObject.h"

class mcMaterialBlock;

class mcToolpathPosData : public CObject {
    DECLARE_SERIAL(mcToolpathPosData)

public:
    // The defaults of the job's units: gaps 6 mm (0.2 in), home Z 20 mm (0.8 in).
    mcToolpathPosData();
    mcToolpathPosData(const mcToolpathPosData& other);
    mcToolpathPosData& operator=(const mcToolpathPosData& other);
    ~mcToolpathPosData() override;

    // Converts the gaps and the home point (not A) when the units change; the factor is rounded
    // to single precision first.
    void SetUnits(bool inMM);

    // The job's block the heights stand on; it must outlive the data and every copy. Without one
    // (null) Z 0 lies on the material surface.
    void SetMaterial(const mcMaterialBlock* block) { m_material = block; }
    const mcMaterialBlock* GetMaterial() const { return m_material; }

    // Z in the job's Z-origin frame of the point SafeZGap above the material surface.
    double GetSafeZ() const;
    // The same for StartZGap plus the size of offset.
    double GetStartZ(double offset) const;
    // A depth below the material surface as a Z of the job's Z origin, in single precision.
    float DepthToZ(double depth) const;
    // The cut depth a machining form proposes for a new toolpath: the one kept from the last,
    // but never deeper than the block is thick (in the data's units). Without a block, as kept.
    double ProposedCutDepth(double kept) const;
    // Makes the values safe to build with: a safe gap of 0 or less becomes 5 mm (0.2 in) with
    // the start gap no higher; a home point below the safe Z is raised to it.
    void CheckValues();
    // Same units, gaps within tolerance, A within 0.001 and home points (single precision) no
    // further apart than tolerance.
    bool IsEqual(const mcToolpathPosData& other, double tolerance) const;

    // Missing values keep the current ones; the result is in the job's units.
    void SaveToRegistry(const std::wstring& section) const;
    void LoadFromRegistry(const std::wstring& section);

    // Version 2; a later version throws and leaves the data unchanged.
    void Serialize(CArchive& ar) override;

    bool m_inMM = true;
    double m_safeZGap = 6.0;
    double m_startZGap = 6.0;
    float m_homeX = 0.0f;
    float m_homeY = 0.0f;
    float m_homeZ = 20.0f;
    float m_homeA = 0.0f;

private:
    void SetDefaults(bool inMM);
    // The block's MaterialZToOriginZ of z (z above the surface without a block).
    double MaterialZToOriginZ(double z) const;

    const mcMaterialBlock* m_material = nullptr;
};

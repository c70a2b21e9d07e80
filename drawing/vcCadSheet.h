// One sheet of material of the job's size. Sheet 0 sits to the right of the job, the others in a
// grid above it; the placement is the translation from the job's position to the sheet's place.
#pragma once
#include <cstdint>

#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadSheet : public CObject {
    DECLARE_SERIAL(vcCadSheet)
public:
    vcCadSheet() : vcCadSheet(0) {}
    explicit vcCadSheet(int32_t index);

    int32_t GetIndex() const { return m_index; }
    const geMatrix3& GetPlacement() const { return m_placement; }
    const gePoint2& GetLabelPoint() const { return m_labelPoint; }
    double GetGap() const { return m_gap; }

    // Places the sheet for a job at origin of width by height among count sheets; a gap fraction
    // of 0 or less means 0.05 of the job's larger side.
    void Place(const gePoint2& origin, double width, double height, double gapFraction, int count);

    // Version 2: index, placement, label point, gap.
    void Serialize(CArchive& ar) override;

private:
    int32_t m_index;
    geMatrix3 m_placement = geMatrix3::Identity();
    gePoint2 m_labelPoint;
    double m_gap = 0.0;
};

// The machine bed that the 2D view shows around the job: a named rectangle in its own units with
// a colour, two display flags and the position of the job origin on the bed.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/geBox2.h"
#include "platform/CObject.h"

class mcMachineProperties : public CObject {
    DECLARE_SERIAL(mcMachineProperties)

public:
    // The light grey of a bed nobody has coloured.
    static constexpr uint32_t DefaultColour = 13158600;  // 0xC8C8C8

    // "Default", millimetres, no size.
    mcMachineProperties();
    // Both flags on, the job origin on the bed's bottom-left corner.
    mcMachineProperties(const std::wstring& name, double bedWidth, double bedHeight, bool inMM, uint32_t colour);
    ~mcMachineProperties() override;

    const std::wstring& GetName() const { return m_name; }
    bool IsMetric() const { return m_inMM; }
    double GetBedWidth() const { return m_bedWidth; }
    double GetBedHeight() const { return m_bedHeight; }
    uint32_t GetColour() const { return m_colour; }
    // True: the 2D view paints the bed area from the bed rectangle; false: from the job's block.
    bool GetUseBedArea() const { return m_useBedArea; }
    void SetUseBedArea(bool use) { m_useBedArea = use; }
    // Handed to the 2D view's painter of the bed area.
    bool GetBedDisplayFlag() const { return m_bedDisplayFlag; }
    void SetBedDisplayFlag(bool flag) { m_bedDisplayFlag = flag; }
    // Where the job origin lies from the bed's left and bottom edges, in the bed's units.
    double GetOriginOffsetX() const { return m_originOffsetX; }
    double GetOriginOffsetY() const { return m_originOffsetY; }
    void SetOriginOffset(double x, double y)
    {
        m_originOffsetX = x;
        m_originOffsetY = y;
    }

    // The bed in job coordinates and the job's units.
    geBox2 GetBedRectangle() const;
    geBox2 GetBedRectangle(bool jobInMM) const;

    // Version 1; any other stored version throws and leaves the machine unchanged.
    void Serialize(CArchive& ar) override;

private:
    std::wstring m_name = L"Default";
    bool m_inMM = true;
    double m_bedWidth = 0.0;
    double m_bedHeight = 0.0;
    uint32_t m_colour = DefaultColour;
    bool m_useBedArea = true;
    bool m_bedDisplayFlag = true;
    double m_originOffsetX = 0.0;
    double m_originOffsetY = 0.0;
};

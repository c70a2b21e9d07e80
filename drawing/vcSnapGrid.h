// The snap grid of a document. The grid's values (shown, snapping, spacing) are program-wide and
// shared by every document; the object reads them from the settings when a document is made and
// carries them in the project file.
#pragma once
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadView;

class vcSnapGrid : public CObject {
    DECLARE_SERIAL(vcSnapGrid)
public:
    static constexpr int32_t version = 1;
    static constexpr uint32_t colour = 0xC8C8C8;

    // Fills an unset spacing for the job's units, then reads the "vcSnapGrid" settings group.
    vcSnapGrid();

    static bool IsVisible();
    static void SetVisible(bool on);
    static bool IsSnapEnabled();
    static void SetSnapEnabled(bool on);
    static double GetSpacing();
    static void SetSpacing(double spacing);

    // Grid snapping on and a spacing above 0.
    bool IsSnapOn() const;
    // The nearest grid point when nearer than tolerance to p (strict).
    bool SnapPoint(const gePoint2& p, double tolerance, gePoint2& out) const;

    void Serialize(CArchive& ar) override;
};

void DrawSnapGrid(vcCadView* view);

// A move sink that draws every move it receives as one line in the 3D view, coloured by its kind:
// rapids red, feeds blue, plunges cyan, retracts green. It takes neither arcs nor rotary moves, so
// arcs reach it as their pieces. Used to draw the current tile of a tiled job, where the tiling
// panel sits between the toolpath's walk and the drawer.
#pragma once
#include "geometry/gePoint3.h"
#include "toolpath/mcToolpathOutput.h"

class b3dGraphicsView;
class mcToolpath;
class mcToolpathInfo;

class mcToolpathDrawer : public mcToolpathOutput {
    DECLARE_DYNAMIC(mcToolpathDrawer)
public:
    explicit mcToolpathDrawer(b3dGraphicsView* view);

    bool SupportsFeature(int) const override { return false; }
    bool BeginOutput(mcToolpathInfo* header, bool, utParameterList*) override { return Begin(header, nullptr); }
    // Takes the new header and answers false.
    bool BeginToolpath(mcToolpathInfo* header) override;
    // Kinds 0, 1, 4 and 5 draw a line from the last point; 9 only moves the last point; any other
    // kind (arcs) answers false, which ends the walk.
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override { return End(); }

    // Keeps the header; the last point becomes its home position.
    bool Begin(mcToolpathInfo* header, mcToolpath* toolpath);
    // The last point becomes point unless one of its coordinates is unset.
    void SetStartPoint(const gePoint3& point);
    // Forgets the header and the view.
    bool End();

    // Coordinates at the largest double mean unset.
    const gePoint3& GetLastPoint() const { return m_last; }
    int GetLastKind() const { return m_lastKind; }
    int GetLinesDrawn() const { return m_lines; }

private:
    b3dGraphicsView* m_view;
    gePoint3 m_last;
    int m_lastKind = 9;
    int m_lines = 0;
    gePoint3 m_points[2];
};

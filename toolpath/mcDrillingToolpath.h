// A toolpath that drills a list of holes: for each hole a link to the point at safe Z, a plunge to
// the hole's bottom (in equal pecks with retracts to the retract Z when peck drilling) and a
// retract to safe Z. The hole points live only in the moves, which are made at construction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/gePoint3.h"
#include "toolpath/mcToolpath.h"

class mcDrillingToolpath : public mcToolpath {
    DECLARE_SERIAL(mcDrillingToolpath)
public:
    static constexpr int32_t Version = 2;
    // The peck step of plain drilling: one plunge per hole.
    static constexpr double NoPecking = 99999.9;

    mcDrillingToolpath();
    // Takes tool and vectors over as the base does. holes: X, Y and the bottom Z of each hole in
    // drilling order; topZ, peckStep and retractZ are Z values of the job's Z origin frame, the
    // retract Z lowered to the safe Z when it lies above it.
    mcDrillingToolpath(const std::wstring& name, mcTool* tool, const std::vector<gePoint3>& holes,
                       const mcToolpathPosData& posData, double topZ, double peckStep, double retractZ,
                       veEntityGroup* vectors);

    // Version 2; reads 1 (no retract Z) and 2.
    void Serialize(CArchive& ar) override;

    double GetTopZ() const { return m_topZ; }
    double GetPeckStep() const { return m_peckStep; }
    double GetRetractZ() const { return m_retractZ; }

    // The number of pecks and the depth of each for a hole of depth h below the top Z.
    static int PeckCount(double h, double step);
    // The same count in doubles, however deep the hole and fine the step (the builder refuses
    // more than a machine runs before a toolpath is made).
    static double Pecks(double h, double step);

private:
    // The bytes of the moves, counted in 64 bits whether written or only measured.
    int64_t BuildMoves(const std::vector<gePoint3>& holes, mcMoveCursor* buffer) const;
    int64_t PeckDrill(mcMovePoint& current, const mcMovePoint& bottom, mcMoveCursor* buffer, int64_t offset) const;

    double m_topZ = 0.0;
    double m_peckStep = 0.0;
    double m_retractZ = 0.0;
};

// An ordered list of contours: the unit in which drawing objects, toolpaths, fonts, importers and
// component files hand geometry to each other, and the input and output of offsetting, nesting,
// fitting and clipping. A group owns its contours (deletes them when it goes) or only lists them; the
// removal operations that drop open, flat, degenerate, vanished and duplicate contours delete them
// whatever the flag, so groups used with them own their contours.
#pragma once
#include <cstdint>
#include <list>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"
#include "util/utUuid.h"

class geMatrix3;
class mcSequencingData;
class vdToolProfile;
struct mcTPO_Point;
class vdContour;
class vdProgress;
namespace apx {
class CurveApproximation;
}

using vdContourList = std::list<vdContour*>;
// A place in a group's list; the group's EndPosition() stands for none.
using vdContourPos = vdContourList::iterator;

class vdContourGroup : public CObject {
    DECLARE_SERIAL(vdContourGroup)
public:
    // Dynamic creation (reading) makes an owning group.
    explicit vdContourGroup(bool owns = true);
    ~vdContourGroup() override;
    vdContourGroup(const vdContourGroup&) = delete;
    vdContourGroup& operator=(const vdContourGroup&) = delete;

    // Version 3: count, contours as archive objects, flag byte, UUID.
    void Serialize(CArchive& ar) override;

    bool OwnsContours() const { return m_owns; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }
    const UUID& GetUuid() const { return m_uuid; }
    void SetUuid(const UUID& uuid) { m_uuid = uuid; }

    // The list.
    bool IsEmpty() const { return m_contours.empty(); }
    int GetCount() const { return static_cast<int>(m_contours.size()); }
    const vdContourList& GetContours() const { return m_contours; }
    vdContourPos GetHeadPosition() { return m_contours.begin(); }
    vdContourPos EndPosition() { return m_contours.end(); }
    // Null for an empty group.
    vdContour* GetFirstContour() const { return m_contours.empty() ? nullptr : m_contours.front(); }
    vdContour* GetLastContour() const { return m_contours.empty() ? nullptr : m_contours.back(); }
    vdContour* GetAt(vdContourPos pos) const { return *pos; }

    // Adding passes the contour to the group; an empty one is deleted instead. True also for none.
    bool AddContour(vdContour* contour);
    bool AddContourAtHead(vdContour* contour);
    // Moves every contour of other to the tail (empty ones deleted) and deletes other.
    bool TakeContours(vdContourGroup* other);
    // Detached contours pass to the caller.
    vdContour* RemoveFirstContour();
    vdContour* RemoveAt(vdContourPos pos);
    void DetachAll() { m_contours.clear(); }

    // A new owning group of copies of the non-empty contours (same UUID, flag 1), or null.
    vdContourGroup* Clone() const;
    // A new owning group of the merged form of every contour, or null.
    vdContourGroup* CreateMerged(double tol) const;

    // Measures.
    int CountOpen() const;
    void AddExtentsTo(geBox2& box) const;
    // A point outside every contour: 2 x max - min of the group's extents; unset without extents.
    gePoint2 GetReferencePoint() const;
    bool HasBezier() const;
    // Finds every contour's extents and signed area now, side by side for a big group, so that the
    // questions of later steps find them kept (the same values as when asked one by one).
    void CacheMeasures() const;

    // Over every contour, in list order.
    void CloseAll();
    void OffsetZ(double dz);
    void SetZ(double z);
    void Reverse();
    void TidyAll();
    // False at the first contour that refuses; the later ones stay as they were.
    bool Transform(const geMatrix3& m);
    // Ignored at or below 0; the contours' caches are kept.
    void SetTolerance(double tol);
    bool Linearise(double tol, bool keepArcs);
    bool SharpenArcCorners(double radius, bool convex, double extraLength);
    void NumberContours();
    void SortByGroupIndex();

    // Removals; each answers how many contours went.
    int RemovePoints();
    int RemoveOpenAndFlat();
    int RemoveDegenerate();
    int CleanOffsetPaths(double distance);
    // Carving paths: drops the loops along the surface of closed contours and lifts the runs along the
    // surface to the height; contours left empty go.
    bool LiftSurfacePortions(double height);
    int RemoveDuplicates(double tol);

    // Cut ordering (vdContourGroupSequencing.cpp).
    // Puts the contours into the optimiser's order from start; empty contours leave the group.
    // True for fewer than two contours; false, with the order kept, when the optimiser fails.
    bool CreateSegments(const mcSequencingData& data, const mcTPO_Point& start);
    // Removes island link lines (kinds 14 and 15) from the start, or the end, of every contour.
    void StripLinkLines(bool fromHead);

    // Fitting (vdContourGroupFit.cpp): a new owning group with every contour replaced by a chain of
    // one element kind (1 cubic splines, 2 line segments, any other value biarcs) that keeps within
    // left of it on its left and right on its right; null for an empty group. Both tolerances at or
    // below 0 mean the first contour's. Contours with a corner sharper than cornerAngle (degrees, 0
    // for none) between spans longer than cornerMinLength are fitted piece by piece between their
    // corners. A contour that cannot be fitted comes back as a copy. Changes this group: the Voronoi
    // mode orients the nesting (unless skipOrientation), and contours cut at corners start at one.
    vdContourGroup* CreateFitted(int elementType, double left, double right, bool transitions, bool voronoi,
                                 bool skipOrientation, double cornerAngle, double cornerMinLength);
    // One contour through an approximation whose parameters are set: the fitted contour, or a copy of
    // the input when the fit does not give exactly one contour; null only without a contour.
    vdContour* FitContour(apx::CurveApproximation& approximation, const vdContour* contour,
                          double flattenTol) const;
    // The contour fitted piece by piece between its corners (a single line stays as it is); it starts
    // at its first corner afterwards when closed. A copy when it has no corner or a piece fails; null
    // without a contour or for an angle at or below 0.
    vdContour* FitContourAtCorners(apx::CurveApproximation& approximation, vdContour* contour,
                                   double flattenTol, double cornerAngle, double cornerMinLength) const;

    // Offsetting (vdContourGroupOffset.cpp). Distances are world units, positive outwards (for an
    // open contour: to its right), negative inwards; the group itself is not changed. A new owning
    // group, or null when nothing came out or the diagram failed (the bridge tells the user).
    // step > 0 makes a series of rings (count of them, or until none is left for count <= 0);
    // link ties a single offset to its source contours, and unmatched reports offsets left without.
    vdContourGroup* CreateOffsetContours(double distance, double step, int count, bool keepArcs, bool link,
                                         bool* unmatched, bool keepDepth, bool bothSides, const vdToolProfile* tool,
                                         vdProgress* progress);
    // The same for a group that may hold open contours: each open one gets one parallel on its side
    // at the distance (step and count apply to the closed contours).
    vdContourGroup* CreateOffsetMixed(double distance, double step, int count, bool keepArcs, bool link,
                                      vdProgress* progress);
    // The outward rings at distance (> 0) of the closed contours as the single offset above makes
    // them before it orients and links them: in the order the diagram's walk found them. Null when
    // nothing came of it; failed tells a diagram or a walk that broke off (the user is told).
    // gridBox: the input box of a larger diagram (its frame included) whose snapping grid the
    // diagram takes, so that these contours give what they give there.
    vdContourGroup* CreateOuterRings(double distance, bool keepArcs, bool& failed, vdProgress* progress,
                                     const geBox2* gridBox = nullptr) const;
    // Finishes outward rings (taken over) of this group as the single offset does: oriented by
    // their nesting, at Z 0 and linked to this group's contours. Null when none are left.
    vdContourGroup* FinishOuterRings(vdContourGroup* rings, double distance, bool* unmatched, vdProgress* progress);
    // The steps of offsetting. LinkOffsets gives every offset the UUID and group index of the
    // contour of this group it came from, starting it near that contour's start. progress (may be
    // null: then the running operation's hook) is stepped through the nesting and the linking; false
    // when the nesting failed or the user cancelled.
    bool LinkOffsets(vdContourGroup& offsets, double distance, bool& unmatched, vdProgress* progress = nullptr);
    // Removes and deletes the contour of largest absolute area; false when empty.
    bool RemoveLargestContour();
    // The rings around the open contour (taken over) cut at its end caps, keeping the pieces on
    // one side of it, in its direction: a new owning group.
    static vdContourGroup* OpenOffsetRings(vdContourGroup* rings, const vdContour& open, double distance,
                                           bool rightSide);
    // A ring around the open contour (taken over) cut open at the arcs around the contour's ends.
    static vdContourGroup* CutRingAtEnds(vdContour* ring, const vdContour& open);
    // Keeps the pieces that end at the offset of the open contour's ends on the side, turned to run
    // its way, and joins them.
    bool KeepOffsetSide(const vdContour& open, double distance, bool rightSide);

private:
    // Removes and deletes every contour the test picks, whatever the ownership; answers how many.
    template <typename Pred>
    int RemoveAndDelete(Pred pred);

    vdContourList m_contours;
    bool m_owns = true;
    uint8_t m_flag = 1;
    UUID m_uuid{};
};

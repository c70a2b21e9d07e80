// The job's guide lines and snap grid.
#pragma once

class gePoint2;
class vcCadView;
class vcGuideLine;
class vcGuideLineManager;
class vcSnapGrid;

class vcGuideHost {
public:
    virtual ~vcGuideHost() = default;
    virtual vcGuideLineManager* GetGuideLineManager() const = 0;
    virtual vcSnapGrid* GetSnapGrid() const = 0;
    // With guides shown, the nearest guide within the view's pick distance; none without a view.
    vcGuideLine* HitTestGuideLine(vcCadView* view, const gePoint2& point) const;
    // The guide list takes the guide (nothing for one already in it); the view is redrawn when
    // asked.
    void AddGuideLine(vcGuideLine* guide, vcCadView* view, bool redraw);
    // Takes the guide out of the list (the caller owns it again); false when it was not in it.
    bool RemoveGuideLine(vcCadView* view, vcGuideLine* guide, bool redraw);
    // A new guide through the point, at 0 or at 90 degrees, added and the view redrawn.
    vcGuideLine* AddHorizontalGuide(vcCadView* view, const gePoint2& point);
    vcGuideLine* AddVerticalGuide(vcCadView* view, const gePoint2& point);
    // Deletes the guide HitTestGuideLine finds there and redraws.
    void DeleteGuideAt(vcCadView* view, const gePoint2& point);
    // Deletes every guide and redraws the job's view.
    virtual void DeleteAllGuides() = 0;
    // A guide was added, moved, changed or deleted: the job keeps its guides in its file, and no
    // undo step records them, so the job counts as changed until saved.
    virtual void GuidesChanged() {}
};

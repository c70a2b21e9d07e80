// The guide properties dialog without its window: moving and locking one guide line, deleting it,
// and making one new guide at a position or a row of copies at a spacing. Every change is made at
// once; none records an undo step.
#pragma once

class vcGuideHost;
class vcCadView;
class vcGuideLine;

class uiGuidePropertiesPresenter {
public:
    static constexpr int TemplateId = 476;
    // What the dialog ends with after Delete.
    static constexpr int EndDeleted = 8;
    static constexpr unsigned IdsZeroSpacing = 511;
    static constexpr int MinCopies = 1;
    static constexpr int MaxCopies = 999;

    uiGuidePropertiesPresenter(vcGuideLine* guide, vcCadView* view, vcGuideHost* guides);

    // The guide being edited (the new one after a Create of one guide); null once deleted.
    vcGuideLine* GetGuide() const { return m_guide; }
    // x for a vertical guide, y for a horizontal one, 0 for an angled one.
    static double PositionOf(const vcGuideLine& guide);
    static int ClampCopies(int copies);

    // Values the dialog shows and takes back.
    double current = 0.0;  // the guide's position
    double typed = 0.0;    // the new position for Move
    double target = 0.0;   // where Create puts one new guide
    bool oneGuide = true;  // one guide at a position, or copies at a spacing
    bool locked = false;
    // Kept for the run of the program.
    static double spacing;
    static int copies;

    bool CanMove() const;
    // The guide follows the lock box at once.
    void SetLocked(bool on);
    void Move();
    // One guide at the target (the dialog then edits it), or the copies; false when the spacing is
    // 0 (after the message) or nothing was made.
    bool Create();
    // Removes and deletes the guide; the dialog then ends with EndDeleted.
    void Delete();

private:
    vcGuideLine* m_guide;
    vcCadView* m_view;
    vcGuideHost* m_doc;
};

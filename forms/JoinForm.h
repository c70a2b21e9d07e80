// The join form: joins the open vectors of the selection whose ends meet within a typed tolerance
// into longer or closed vectors, and shows beforehand how many open and closed vectors the
// selection holds now and would hold after joining. Groups are not joined: selecting one while the
// form is open drops it from the selection.
#pragma once
#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/controls/utCommandIds.h"

class JoinForm : public uiDrawingPanelPresenter, public vcSelectionMonitor {
public:
    static constexpr int CmdJoin = cmd::Join;
    static constexpr int TemplateId = 249;
    static constexpr unsigned IdsCaption = 222;
    static constexpr int Icon = 249;
    static constexpr int KindJoin = 328;
    // The tolerance is kept in millimetres whatever the job's units.
    static constexpr double MillimetresPerInch = 25.4;
    static constexpr double InchesPerMillimetre = 0.03937007874;

    // Reads the tolerance; with a job open makes the select tool active without handles and follows
    // the selection.
    explicit JoinForm(BramlexCadDoc& job);
    ~JoinForm() override;

    // Once the window's controls exist: shows the tolerance and counts the selection.
    void Start();

    // The tolerance in job units (what field 1014 shows).
    double tolerance = 0.01;

    // The four counts; -1 while a count is not shown.
    int openNow = -1;
    int closedNow = -1;
    int openAfter = -1;
    int closedAfter = -1;
    bool applyEnabled = false;

    // Empties the four counts and enables Apply as asked.
    void ClearCounts(bool enableApply);
    // Counts the selection's open and closed vectors, now and after a join.
    void Recount();
    // Joins the selection's open vectors: one undo step. True when the drawing changed.
    bool Apply();
    // Close (control 2): the form goes; the select tool stays as it is.
    void OnClose() override;
    void SaveSettings() const;
    bool IsBusy() const { return m_busy != 0; }

    // vcSelectionMonitor
    void SelectionChanged() override;

private:
    unsigned char m_busy = 0;
};

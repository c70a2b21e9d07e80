// The plain side of every drawing form: the job's tolerances and decimals, the change tests that
// decide whether a typed value differs from an object's, adding a new object to the active layer
// and replacing a selected one in a single undo step, the close that hands the view back to the
// select tool, and the form's registry section. The wx forms keep their values in a presenter
// derived from this and leave only the controls to the window.
#pragma once
#include <string>

#include "document/bcdDocumentRef.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class BramlexCadDoc;
class vcCadLayer;
class vcCadObject;

// What a presenter asks of its window. Without a window (tests, or before the window exists) the
// presenter's own values stand for the controls.
class uiFormView {
public:
    virtual ~uiFormView() = default;
    // Dialog data exchange, saving direction: the typed values into the presenter.
    virtual void ReadControls() {}
    // Loading direction: the presenter's values into the controls.
    virtual void ShowValues() {}
    // Enables, captions and pictures from the presenter's state.
    virtual void UpdateControls() {}
    // Why a number field that Apply reads refuses its text; empty when all take theirs.
    virtual std::wstring NumberProblem() { return {}; }
};

class uiDrawingPanelPresenter {
public:
    // String ids of the Apply button: creating a new object, or changing the selected one.
    static constexpr unsigned IdsApplyChange = 340;
    static constexpr unsigned IdsApplyCreate = 341;

    // The form works on job, the job it was opened for (none: every action does nothing).
    uiDrawingPanelPresenter(const wchar_t* section, BramlexCadDoc* job)
        : m_job(job), m_section(section ? section : L"")
    {
    }
    virtual ~uiDrawingPanelPresenter() = default;
    uiDrawingPanelPresenter(const uiDrawingPanelPresenter&) = delete;
    uiDrawingPanelPresenter& operator=(const uiDrawingPanelPresenter&) = delete;

    // The form's job while it is the open job; none once it has gone (every action then does
    // nothing, also when a later job has come).
    BramlexCadDoc* GetDoc() const { return m_job.Get(); }
    // How far a typed value may differ from an object's and still count as the same: 0.001 in
    // millimetre jobs, 0.0001 in inch jobs.
    static double GetChangeTolerance();
    // Decimals of the number fields: 3 in millimetre jobs, 4 in inch jobs.
    static int GetDecimals();
    // String 125 (millimetres) or 126 (inches).
    static unsigned GetUnitLabelId();

    // A size has changed when it differs by more than the tolerance.
    static bool IsSizeChanged(double objectValue, double typedValue, double tolerance);
    // A reference point has moved when the object's point, rounded to whole multiples of the
    // tolerance, lies more than twice the tolerance from the typed point in X or in Y. An empty
    // box (the object has no extent) or a tolerance not above 0 counts as moved.
    static bool IsPointMoved(const geBox2& box, const gePoint2& objectPoint, const gePoint2& typed,
                             double tolerance);

    void SetView(uiFormView* view) { m_view = view; }
    uiFormView* GetView() const { return m_view; }
    const std::wstring& GetSection() const { return m_section; }
    bool IsFullHeight() const { return m_fullHeight; }
    void SetFullHeight(bool on) { m_fullHeight = on; }

    // The active layer, made visible when it was hidden; null without a document.
    static vcCadLayer* GetVisibleActiveLayer(BramlexCadDoc& doc);
    // Adds a new object to the active layer with one create step; the object is the document's
    // afterwards. False (the object deleted) when nothing could take it.
    static bool AddNewObject(BramlexCadDoc& doc, vcCadObject* object, int undoKind);
    // Puts fresh in the place of old: fresh takes old's layer, display attributes and GUID, and the
    // exchange is one undo step (a batch of the delete and the create, all under undoKind). Fresh
    // ends up selected. False (fresh deleted, old kept) when no layer can take it.
    static bool ReplaceObject(BramlexCadDoc& doc, vcCadObject* old, vcCadObject* fresh, int undoKind);

    // Close (control 2) of the creation forms: the shell closes the form and focuses the view;
    // the select tool becomes active without handles.
    virtual void OnClose();

protected:
    void ReadControls() const
    {
        if (m_view)
            m_view->ReadControls();
    }
    void ShowValues() const
    {
        if (m_view)
            m_view->ShowValues();
    }
    void RefreshControls() const
    {
        if (m_view)
            m_view->UpdateControls();
    }
    // Apply's first step: when a number field refuses its text, says why in the status bar,
    // beeps and answers true (nothing is done).
    bool RefusesTypedNumber() const;
    int ReadInt(const wchar_t* key, int current) const;
    double ReadDouble(const wchar_t* key, double current) const;
    void WriteInt(const wchar_t* key, int value) const;
    void WriteDouble(const wchar_t* key, double value) const;

private:
    bcdDocumentRef m_job;
    uiFormView* m_view = nullptr;
    std::wstring m_section;
    bool m_fullHeight = true;
};

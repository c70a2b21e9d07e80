// The holding-tab form without its window: places tabs on the selected vectors, a number per
// vector or by spacing, or removes them, with its settings kept in the settings section
// "uiTabForm". Opened from the profile form it holds that form's snapshot, writes its settings
// into it and gives the profile form back when it closes.
#pragma once
#include <memory>

#include "document/bcdDocumentRef.h"
#include "operations/uiToolpathDialogData.h"
#include "toolpath/mcTabsData.h"
#include "tools/mcValueRanges.h"
#include "util/controls/utCommandIds.h"

class uiProfileMachineForm;

struct uiTabFormFields {
    int placement = 0;  // 0 a number per vector, 1 by distance
    int number = 1;
    double distance = 0.0;
    int minimum = 1;
    int maximum = 10;
    bool tabAtStart = true;
};

struct uiTabFormState {
    bool addEnabled = false;
    bool deleteEnabled = false;
    bool numberEnabled = false;
    bool distanceEnabled = false;
};

class uiTabForm {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr const wchar_t* Section = L"uiTabForm";
    static constexpr int CommandId = cmd::Tabs;
    static constexpr int TemplateId = 599;
    static constexpr unsigned CaptionId = 347;
    static constexpr int IconId = 599;
    static constexpr int MaxTabs = mcValueRanges::kMostTabsPerVector;

    // Takes the profile form's snapshot over (null when opened by the command). The form places
    // tabs on doc's selection.
    uiTabForm(BramlexCadDoc& doc, std::unique_ptr<uiToolpathDialogData> snapshot);
    // The select tool comes back in place of the tab tool; the tabs are hidden unless the profile
    // form took over.
    ~uiTabForm();
    uiTabForm(const uiTabForm&) = delete;
    uiTabForm& operator=(const uiTabForm&) = delete;

    // The settings from the section, then from the snapshot; the tabs shown; the tab tool of the
    // document when it has one.
    void Open();
    uiTabFormFields GetFields() const;
    void SetFields(const uiTabFormFields& fields);
    uiTabFormState UpdateControls() const;

    // Stores the settings (also into the snapshot) and places tabs by them; false once the
    // document has gone or when no contour got tabs.
    bool AddTabs();
    // Every selected contour loses its tabs; false once the document has gone.
    bool DeleteAllTabs();

    // A spin click on the number, minimum or maximum: the value it leads to.
    static int SpinNumber(int value, bool up);
    static int SpinMinimum(int minimum, int maximum, bool up);
    static int SpinMaximum(int minimum, int maximum, bool up);

    bool IsFromProfileForm() const { return m_snapshot != nullptr; }
    // Close from the profile form: that form again, built from the snapshot (which it takes),
    // opened; null when the form was opened by the command.
    std::unique_ptr<uiProfileMachineForm> TakeProfileForm();

    mcTabsData& Settings() { return m_tabs; }
    // The form's document while it is the open job; none once it has gone.
    BramlexCadDoc* GetDocument() const { return m_doc.Get(); }

private:
    bcdDocumentRef m_doc;
    mcTabsData m_tabs;
    std::unique_ptr<uiToolpathDialogData> m_snapshot;
    bool m_handedBack = false;  // the profile form took over the tab display
};

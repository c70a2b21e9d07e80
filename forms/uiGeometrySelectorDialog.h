// The modal geometry selector (layout 625) over its presenter: the filter's shape and layer
// choices, the vectors they pass selected live in the drawing, and the message counting them.
#pragma once
#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>

#include "forms/uiGeometrySelectorPresenter.h"

class utTaskPanelDlg;
class wxImageList;
class wxListCtrl;

class uiGeometrySelectorDialog : public wxDialog {
public:
    enum : int {
        IdSelectOpen = 1945, IdSelectClosed = 1944, IdAnyShape = 1963, IdCirclesOnly = 1964, IdAnyDiameter = 1947,
        IdToolDiameter = 1948, IdGivenDiameter = 1949, IdDiameter = 1952, IdTolerance = 1954, IdDiameterUnit = 1951,
        IdToleranceUnit = 1955, IdDiameterLabel = 1950, IdToleranceLabel = 1953, IdLayerLabel = 1943,
        IdAllLayers = 1961, IdCheckedLayers = 1962, IdLayerList = 1190, IdMessage = 1958, IdOption = 1000,
        IdOK = 1, IdCancel = 2
    };
    // Typing pauses this long before the selection follows.
    static constexpr int TypingPauseMs = 750;

    // option: the caller's check box 1000, shown only when given.
    uiGeometrySelectorDialog(wxWindow* parent, uiGeometrySelectorPresenter& presenter, bool option);
    ~uiGeometrySelectorDialog() override;
    bool IsReady() const { return m_body != nullptr; }
    wxWindow* Control(int id) const;
    wxListCtrl* GetLayerList() const { return m_list; }
    bool GetOption() const { return m_option; }

    // Runs it modally on the filter over the job's drawing; useFilter (when given) is check box
    // 1000, in and out. True for OK, with the controls read into the filter.
    static bool Run(wxWindow* parent, vcViewHost& job, vcGeometryFilter& filter, bool* useFilter);

private:
    void ShowValues();
    void TakeValues();
    void RefreshLayerList();
    void UpdateControls();
    void End(int code);

    uiGeometrySelectorPresenter& m_presenter;
    utTaskPanelDlg* m_body = nullptr;
    wxListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    wxTimer m_typing;
    bool m_option = false;
    bool m_refilling = false;
};

// The envelope distortion form without its window: the kind of envelope (the selection's box, one
// guide curve or two), what the selection allows with that kind (the counts of drawing objects and
// components, the usable curves, the message and its picture), Apply for vectors and for
// components, the two editing modes of an existing distortion and its conversion to curves.
#pragma once
#include <string>
#include <vector>

#include "drawing/vcSelectionMonitor.h"
#include "forms/uiDrawingPanelPresenter.h"
#include "util/utUuid.h"
#include "util/controls/utCommandIds.h"

class BramlexCadDoc;
class vcCadObject;
class vcEnvelopeDistorter;
class utTaskPanelDlg;

class uiDistortComponentPresenter : public uiDrawingPanelPresenter, public vcSelectionMonitor {
public:
    static constexpr int CmdDistort = cmd::DistortComponent;
    static constexpr int TemplateId = 623;
    static constexpr unsigned IdsCaption = 769;
    static constexpr int Icon = 623;
    // Controls.
    static constexpr int TypeButtons[3] = {2000, 2001, 2002};
    static constexpr int TransformModeButton = 1996;
    static constexpr int EditModeButton = 1995;
    static constexpr int ConvertButton = 1026;
    static constexpr int MessageText = 1673;
    static constexpr int PictureUnusable = 544;
    static constexpr int PictureUsable = 545;
    static constexpr int GroupBox = 1997;
    static constexpr int ApplyButton = 1;
    // Texts: the counts fit (546) or not (545); the second curve usable (842) or not (843); the
    // first curve usable (844) or not (845). 769 names the form and its undo steps.
    static constexpr unsigned IdsCountsWrong = 545;
    static constexpr unsigned IdsCountsFit = 546;
    static constexpr unsigned IdsSecondCurveUsable = 842;
    static constexpr unsigned IdsSecondCurveUnusable = 843;
    static constexpr unsigned IdsFirstCurveUsable = 844;
    static constexpr unsigned IdsFirstCurveUnusable = 845;
    static constexpr int KindDistort = 769;

    // What the window shows, recomputed from the selection on every change.
    struct Controls {
        bool typesEnabled = true;
        bool applyEnabled = false;
        bool modesEnabled = false;
        bool convertEnabled = false;
        std::wstring message = L" ";
        // 545 usable, 544 not usable, 0 both blank.
        int picture = 0;
    };

    // The box envelope; with a job open the select tool with handles, and the selection followed.
    explicit uiDistortComponentPresenter(BramlexCadDoc& job);
    ~uiDistortComponentPresenter() override;

    // Once the window's controls exist: transform mode and the controls brought up to date.
    void Start();

    int GetEnvelopeType() const { return m_type; }
    // 0 the selection's box, 1 one curve, 2 two curves.
    void SetEnvelopeType(int type);
    bool IsEditMode() const { return m_editMode; }
    const Controls& GetControls() const { return m_controls; }

    // Recomputes the controls from the selection and shows them.
    void UpdateControls();
    // 1996: the select tool with handles.
    void OnTransformMode();
    // 1995: the node-editing tool on the envelope.
    void OnEditEnvelopeMode();
    // 1026: the one selected distortion becomes plain curves, or its component is baked.
    void OnConvert();
    // Apply: the selection goes under an envelope. True when a distortion was made.
    bool ApplyDistortion();

    // The window the shell hosts (Close hands it to the shell).
    void SetWindow(utTaskPanelDlg* window) { m_window = window; }
    void OnClose() override;

    // vcSelectionMonitor
    void SelectionChanged() override { UpdateControls(); }
    void SelectionCleared() override { UpdateControls(); }

    // The selection's objects in order, the component nodes selected in the tree, and the one
    // selected envelope distortion (none unless exactly one object is selected and it is one).
    static std::vector<vcCadObject*> SelectedObjects(BramlexCadDoc& doc);
    static std::vector<UUID> SelectedComponents(BramlexCadDoc& doc);
    static vcEnvelopeDistorter* SingleDistortion(BramlexCadDoc& doc);

private:
    bool ApplyToVectors(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects);
    bool ApplyToComponents(BramlexCadDoc& doc, const std::vector<vcCadObject*>& objects,
                           const std::vector<UUID>& components);

    int m_type = 0;
    bool m_editMode = false;
    Controls m_controls;
    utTaskPanelDlg* m_window = nullptr;
};

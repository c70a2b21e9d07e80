// The tool database dialog: the tree of tools and groups on the left, the value panel of the
// selected entry on the right. In browse mode it reads the database into its own list, and OK
// writes the list back; in single-tool mode it edits a copy of one tool and touches no file.
// The list rules live in mcToolListModel and the panel's arithmetic in mcToolValuePanel; this
// class moves values between them and the controls of layout 272.
#pragma once
#include "tools/mcToolListModel.h"
#include "tools/mcToolType.h"
#include "tools/mcToolValuePanel.h"
#include "util/controls/utTaskPanelDlg.h"

#include <wx/timer.h>
#include <wx/treectrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxChoice;
class wxDialog;
class wxTextCtrl;

class mcToolDatabaseDialog : public utTaskPanelDlg {
public:
    static constexpr int kTemplateId = 272;
    // Control ids of layout 272.
    enum ControlId : int {
        IdOK = 1, IdCancel = 2,
        IdAngle = 1005, IdUnits = 1036, IdToolNumber = 1040, IdToolNumberSpin = 1041, IdAngleSpin = 1032,
        IdStepoverLabel = 1063, IdStepdownLabel = 1062, IdClearLabel = 1064,
        IdStepover = 1131, IdClearStepover = 1132, IdNewTool = 1134, IdDelete = 1135, IdCopy = 1136,
        IdTreeHeading = 1137, IdPanelHeading = 1138, IdApply = 1139, IdNewGroup = 1140, IdKind = 1141,
        IdImport = 1142, IdSecond = 1143, IdExport = 1144, IdStepdown = 1145, IdStepoverPercent = 1146,
        IdClearPercent = 1147, IdSpindle = 1148, IdFeed = 1149, IdPlunge = 1150, IdRateUnits = 1151,
        IdName = 1152, IdAngleLabel = 1153, IdSecondLabel = 1155, IdSecondUnit = 1156, IdStepoverUnit = 1157,
        IdStepdownUnit = 1158, IdDiameter = 1159, IdNameLabel = 1161, IdKindLabel = 1162,
        IdStepoverPercentSpin = 1168, IdClearPercentSpin = 1173, IdClearUnit = 1174, IdMoveSpin = 1175,
        IdNotes = 1177, IdShape = 1203, IdTree = 1915,
    };

    static constexpr unsigned kSingleToolCaptionId = 259;
    static constexpr unsigned kDisallowedKindId = 260;
    static constexpr unsigned kDeleteGroupId = 799;
    static constexpr unsigned kNewGroupNameId = 788;
    static constexpr unsigned kStepoverPercentNameId = 1250, kClearPercentNameId = 1251;
    // Import's word on the tools it gave a name or number of their own, and its line for each.
    static constexpr unsigned kImportRenamedId = 1287, kImportRenamedLineId = 1288;
    // A name typed for a tool that another tool of the database carries.
    static constexpr unsigned kNameTakenId = 1289;
    // The titles of Import's and Export's file choosers.
    static constexpr unsigned kImportTitleId = 1290, kExportTitleId = 1291;

    // The file chooser of Import and Export: save false opens, true saves; empty for Cancel.
    using FileChooser = std::function<std::wstring(wxWindow* parent, bool save)>;
    // Whether Shift and Ctrl are both held (Apply then stores the tool locked).
    using KeyState = std::function<bool()>;
    // Where a refused number's reason is said (the program's status bar; empty takes it back);
    // again: said once more on a press. None set: the field's mark and OK's message say it.
    using ReasonShower = std::function<void(const std::wstring& reason, bool again)>;
    static void SetFileChooser(FileChooser chooser);
    static void SetKeyState(KeyState keys);
    static void SetReasonShower(ReasonShower shower);

    // tool given: single-tool mode on a copy of it. Otherwise browse mode on the database file;
    // databasePath empty: the selected machine's database.
    mcToolDatabaseDialog(const mcTool* tool, std::vector<int> allowedKinds, const mcTool* preselect,
                         const wchar_t* disallowedText, bool geometryEditable, bool stepdownShown,
                         std::wstring databasePath = {});
    ~mcToolDatabaseDialog() override;

    // Browse mode without a preselected tool opens on a tool of this kind first (-1: any).
    void SetPreferredKind(int kind) { m_preferredKind = kind; }

    // Shows the dialog modally; 1 for OK, 2 for Cancel.
    int DoModal(wxWindow* parent);
    // Builds the dialog's window inside a modeless frame of its own (tests and screenshots); the
    // shell is returned and owned by the window hierarchy.
    wxDialog* CreateShell(wxWindow* parent);
    // A new tool for the caller: a copy of the current entry, else of the working tool.
    std::unique_ptr<mcTool> GetSelectedTool() const;

    // Commands, as the buttons run them.
    void OnNewTool();
    void OnDelete();
    void OnCopy();
    bool OnApply();
    void OnNewGroup();
    void OnImport();
    // What Import tells of the tools it renamed or renumbered, one line each.
    static std::wstring ImportRenamedText(const std::vector<mcToolListModel::Renamed>& renamed);
    void OnExport();
    // OK: applies with the allowed-kind check and writes the list; false keeps the dialog open.
    bool OnOKCommand();
    // Cancel, the close box and Escape: closes without what was not applied (what Apply applied
    // is in the database already).
    void OnCancel() override;
    void OnMoveSpin(int step);
    // Drag and drop of one tree item onto another, above or below its middle.
    bool DropItem(const wxTreeItemId& dragged, const wxTreeItemId& target, bool above);
    // A tool's name that another tool of the list (entry aside) carries, as a person reads it: said
    // (string kNameTakenId) and true. Applying or renaming then changes nothing.
    bool RefusesTakenName(const std::wstring& name, const mcTool* entry);
    // Renaming in the tree: an empty text is refused, and a tool's name another tool carries.
    bool RenameItem(const wxTreeItemId& item, const wxString& text);

    bool ApplyEdits(bool checkAllowed);
    int GetEditedKind() const;
    void LoadEntry(const mcTool& entry);
    void ShowEditorsForKind(int kind);
    // save true: controls into the values; false: values into the controls.
    void DoDataExchange(bool save);
    void OnKindChanged();

    wxTreeCtrl* GetTree() const { return m_tree; }
    mcToolListModel& GetModel() { return m_model; }
    mcToolValuePanel& GetPanel() { return m_panel; }
    int GetCurrentIndex() const { return m_current; }
    bool IsReadOnly() const { return m_model.IsReadOnly(); }
    wxTreeItemId ItemOf(const mcTool* entry) const;
    mcTool* EntryOf(const wxTreeItemId& item) const;
    bool IsItemGreyed(const wxTreeItemId& item) const;
    // Selects the entry's item the way a click does (refused for kinds not allowed).
    bool SelectEntry(size_t index);

    bool OnInitDialog() override;

private:

    static bool IsGroupStart(const mcTool* t) { return t && t->GetKind() == mcToolGroupStart; }
    static bool IsGroupEnd(const mcTool* t) { return t && t->GetKind() == mcToolGroupEnd; }

    // Puts the shell where the dialog was last closed, inside the screen.
    void PlaceShell(wxDialog& shell);
    void BuildTree();
    wxTreeItemId AddItem(size_t index);
    void SetCommandButtons();
    void SetApplyState();
    static ReasonShower& Reasons();
    // The number fields' ranges, in the entry's units, named as their rows are labelled.
    void SetNumberRanges();
    // Apply's and OK's first step: a shown field that cannot take its text says why (beep, the
    // status bar and a message) and true comes back; nothing is applied.
    bool RefusesTypedNumber();
    void EnableEditors(bool enable);
    void FillKindBox();
    void ShowUnitLabels();
    void ShowPercentages();
    wxTextCtrl* Edit(int id) const;
    wxChoice* Choice(int id) const;
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    void BindEvents();
    void BindTreeEvents();
    void DisableGeometryEditors();
    void OnTreeBeginDrag(wxTreeEvent& event);
    void OnDragMotion(wxMouseEvent& event);
    void OnDragEnd(wxMouseEvent& event);
    void OnDragTimer(wxTimerEvent& event);
    void EndDrag();
    void PaintShape(wxDC& dc);
    bool IsAllowed(int kind) const { return mcToolListModel::IsKindAllowed(kind, m_allowed); }

    mcToolListModel m_model;
    mcToolValuePanel m_panel;
    std::unique_ptr<mcTool> m_working;
    std::vector<int> m_allowed;
    const mcTool* m_preselect;
    std::wstring m_disallowedText;
    std::wstring m_path;
    bool m_geometryEditable;
    bool m_stepdownShown;
    int m_current = -1;
    int m_preferredKind = -1;
    bool m_updating = false;
    bool m_numberReasonShown = false;  // a refused number's reason is in the status bar
    int m_rateMemory = 0;
    wxTreeCtrl* m_tree = nullptr;
    wxDialog* m_shell = nullptr;
    std::vector<gePoint2> m_shape;  // the form tool's flattened half-profile
    // Drag and drop.
    wxTreeItemId m_dragItem, m_dropItem;
    bool m_dragging = false;
    wxTimer m_scrollTimer;
};

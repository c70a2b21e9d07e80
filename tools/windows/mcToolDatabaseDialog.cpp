#include "tools/windows/mcToolDatabaseDialog.h"

#include "geometry/geBox2.h"
#include "tools/mcFormTool.h"
#include "tools/mcMachineList.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolType.h"
#include "geometry/mcParameterUnits.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace {

// Control ids of layout 272.
enum : int {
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

// Where the dialog's last place is kept.
constexpr const wchar_t* kPlaceSection = L"ToolDbDialog";

// Kind box texts, by kind.
unsigned KindTextId(int kind)
{
    switch (kind) {
    case mcToolBallNose: return 393;
    case mcToolEndMill: return 395;
    case mcToolRadiusedEndMill: return 396;
    case mcToolVBit: return 397;
    case mcToolEngraving: return 398;
    case mcToolRadiusedEngraving: return 107;
    case mcToolDrill: return 400;
    case 7: return 401;
    case mcToolForm: return 402;
    case mcToolDiamondDrag: return 403;
    default: return 0;
    }
}

// The rows of the panel and their controls.
const std::vector<int> kNameRow{IdNameLabel, IdName};
const std::vector<int> kKindRow{IdKindLabel, IdKind};
const std::vector<int> kDiameterRow{1170, 1163, IdDiameter, IdUnits};
const std::vector<int> kAngleRow{IdAngleLabel, IdAngle, 1154, IdAngleSpin};
const std::vector<int> kSecondRow{IdSecondLabel, IdSecond, IdSecondUnit};
const std::vector<int> kToolNumberRow{1164, IdToolNumber, IdToolNumberSpin};
const std::vector<int> kStepoverRow{IdStepoverLabel, IdStepover, IdStepoverUnit, 1169, IdStepoverPercent,
                                    IdStepoverPercentSpin};
const std::vector<int> kClearRow{IdClearLabel, IdClearStepover, IdClearUnit, 1176, IdClearPercent, IdClearPercentSpin};
const std::vector<int> kStepdownRow{IdStepdownLabel, IdStepdown, IdStepdownUnit};
const std::vector<int> kSpindleRow{1172, 1165, IdSpindle, 1160};
const std::vector<int> kFeedRow{1166, IdFeed};
const std::vector<int> kPlungeRow{1167, IdPlunge};

// The editors that a read-only database or a locked entry disables (the notes stay).
const std::vector<int> kEditors{IdName, IdKind, IdDiameter, IdUnits, IdAngle, IdAngleSpin, IdSecond, IdToolNumber,
                                IdToolNumberSpin, IdStepover, IdStepoverPercent, IdStepoverPercentSpin,
                                IdClearStepover, IdClearPercent, IdClearPercentSpin, IdStepdown, IdSpindle, IdFeed,
                                IdPlunge, IdRateUnits, IdApply};
// The editors of the shape and stepping that a caller can lock in single-tool mode.
const std::vector<int> kGeometryEditors{IdDiameter, IdUnits, IdAngle, IdAngleSpin, IdSecond, IdStepdown, IdStepover,
                                        IdStepoverPercent, IdStepoverPercentSpin, IdClearStepover, IdClearPercent,
                                        IdClearPercentSpin};

class EntryData : public wxTreeItemData {
public:
    explicit EntryData(mcTool* entry) : m_entry(entry) {}
    mcTool* m_entry;
};

bool IsStart(const mcTool* t) { return t && t->GetKind() == mcToolGroupStart; }
bool IsEnd(const mcTool* t) { return t && t->GetKind() == mcToolGroupEnd; }

mcToolDatabaseDialog::FileChooser& Chooser()
{
    static mcToolDatabaseDialog::FileChooser chooser = [](wxWindow* parent, bool save) {
        wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString,
                            "Tool Definition Files (*.tool;*.tool_db)|*.tool;*.tool_db",
                            save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return std::wstring();
        std::wstring path = dialog.GetPath().ToStdWstring();
        if (save && path.find(L'.', path.find_last_of(L'/') + 1) == std::wstring::npos)
            path += L".tool";
        return path;
    };
    return chooser;
}

mcToolDatabaseDialog::KeyState& Keys()
{
    static mcToolDatabaseDialog::KeyState keys = [] {
        return wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL);
    };
    return keys;
}

}  // namespace

void mcToolDatabaseDialog::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }
void mcToolDatabaseDialog::SetKeyState(KeyState keys) { Keys() = std::move(keys); }

mcToolDatabaseDialog::mcToolDatabaseDialog(const mcTool* tool, std::vector<int> allowedKinds, const mcTool* preselect,
                                           const wchar_t* disallowedText, bool geometryEditable, bool stepdownShown,
                                           std::wstring databasePath)
    : utTaskPanelDlg(nullptr, kTemplateId), m_panel(mcJobIsMetric()), m_preselect(preselect),
      m_geometryEditable(geometryEditable), m_stepdownShown(stepdownShown), m_scrollTimer(this, 1)
{
    for (int kind : allowedKinds)
        if (kind != -1)
            m_allowed.push_back(kind);
    m_disallowedText = disallowedText && *disallowedText ? disallowedText : utGetString(kDisallowedKindId);
    if (tool) {
        m_working = tool->Clone(tool->IsMetric());
        return;
    }
    m_path = databasePath.empty() ? GetMachineList().GetToolDatabasePath() : std::move(databasePath);
    m_model.Load(m_path, GetMachineList().CanEditToolDatabase());
}

mcToolDatabaseDialog::~mcToolDatabaseDialog() = default;

wxDialog* mcToolDatabaseDialog::CreateShell(wxWindow* parent)
{
    wxString caption = m_working ? wxString(utGetString(kSingleToolCaptionId)) : wxString("Tool Database");
    const mcMachineList& machines = GetMachineList();
    if (!m_working && machines.GetMode() >= 1 && machines.GetSelectedMachineName()) {
        caption += " - " + wxString(*machines.GetSelectedMachineName());
        if (machines.GetMode() == 2 && machines.GetSelectedMaterialName())
            caption += " - " + wxString(*machines.GetSelectedMaterialName());
    }
    m_shell = new wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (!CreateFromTemplate(m_shell, kTemplateId)) {
        m_shell->Destroy();
        m_shell = nullptr;
        return nullptr;
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(this, 1, wxEXPAND);
    m_shell->SetSizerAndFit(sizer);
    m_shell->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (m_shell->IsModal())
            m_shell->EndModal(IdCancel);
        else
            m_shell->Hide();
    });
    return m_shell;
}

int mcToolDatabaseDialog::DoModal(wxWindow* parent)
{
    wxDialog* shell = CreateShell(parent);
    if (!shell)
        return IdCancel;
    // The panel belongs to the shell from now on; take it back before the shell goes so that the
    // caller's object outlives it.
    PlaceShell(*shell);
    const int result = shell->ShowModal();
    const wxPoint closedAt = shell->GetPosition();
    utWriteProfileInt(kPlaceSection, L"WindowLeft", closedAt.x);
    utWriteProfileInt(kPlaceSection, L"WindowTop", closedAt.y);
    shell->GetSizer()->Detach(this);
    Reparent(nullptr);
    Hide();
    shell->Destroy();
    m_shell = nullptr;
    return result;
}

void mcToolDatabaseDialog::PlaceShell(wxDialog& shell)
{
    // Where it was last closed, else in the middle of its parent; kept inside the screen's work
    // area (its top left corner first, when it is larger than the screen).
    if (utProfileStringExists(kPlaceSection, L"WindowLeft") && utProfileStringExists(kPlaceSection, L"WindowTop"))
        shell.Move(utGetProfileInt(kPlaceSection, L"WindowLeft", 0), utGetProfileInt(kPlaceSection, L"WindowTop", 0));
    else
        shell.CentreOnParent();
    const int display = wxDisplay::GetFromWindow(shell.GetParent() ? shell.GetParent() : &shell);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    wxRect at = shell.GetRect();
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - at.width));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - at.height));
    shell.Move(at.GetPosition());
}

bool mcToolDatabaseDialog::OnInitDialog()
{
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    m_tree = dynamic_cast<wxTreeCtrl*>(FindWindow(IdTree));
    FillKindBox();
    // The editors' column keeps the largest size any kind of entry gives it, so that the dialog,
    // and its OK button, stay where they are whichever entry (a group, a drill, a V-bit) is
    // selected.
    if (wxSizer* top = GetSizer(); top && top->GetItemCount() > 1)
        if (wxSizer* editors = top->GetItem(static_cast<size_t>(1))->GetSizer()) {
            wxSize largest = editors->CalcMin();
            for (int kind : m_allowed) {
                ShowEditorsForKind(kind);
                largest.IncTo(editors->CalcMin());
            }
            editors->SetMinSize(largest);
        }
    if (m_working) {
        for (int id : {IdTreeHeading, IdTree, IdNewGroup, IdImport, IdExport, IdNewTool, IdCopy, IdDelete, IdMoveSpin,
                       IdApply})
            Show(id, false);
        Enable(IdKind, false);
    } else if (m_model.IsReadOnly()) {
        for (int id : {IdCopy, IdDelete, IdNewTool, IdMoveSpin})
            Show(id, false);
    }
    BindEvents();
    BuildTree();
    if (m_working) {
        LoadEntry(*m_working);
        if (!m_geometryEditable)
            for (int id : kGeometryEditors)
                Enable(id, false);
    } else if (m_model.Size() > 0) {
        const int first = std::max(0, m_model.InitialSelection(m_preselect, m_allowed));
        m_current = first;
        if (!SelectEntry(static_cast<size_t>(first)))
            LoadEntry(*m_model.At(static_cast<size_t>(first)));
    } else {
        ShowEditorsForKind(-2);
        Show(IdApply, false);
    }
    SetCommandButtons();
    Layout();
    return true;
}

void mcToolDatabaseDialog::FillKindBox()
{
    wxComboBox* box = Combo(IdKind);
    if (!box)
        return;
    box->Clear();
    for (int kind : m_allowed)
        if (unsigned id = KindTextId(kind))
            box->Append(wxString(utGetString(id)), reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
}

wxTextCtrl* mcToolDatabaseDialog::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxComboBox* mcToolDatabaseDialog::Combo(int id) const { return dynamic_cast<wxComboBox*>(FindWindow(id)); }

void mcToolDatabaseDialog::Show(int id, bool show)
{
    if (wxWindow* w = FindWindow(id))
        w->Show(show);
}

void mcToolDatabaseDialog::Enable(int id, bool enable)
{
    if (wxWindow* w = FindWindow(id))
        w->Enable(enable);
}

// The tree ---------------------------------------------------------------------------------------

wxTreeItemId mcToolDatabaseDialog::ItemOf(const mcTool* entry) const
{
    if (!m_tree || !entry)
        return {};
    std::vector<wxTreeItemId> stack{m_tree->GetRootItem()};
    while (!stack.empty()) {
        const wxTreeItemId at = stack.back();
        stack.pop_back();
        if (!at.IsOk())
            continue;
        if (EntryOf(at) == entry)
            return at;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = m_tree->GetFirstChild(at, cookie); c.IsOk(); c = m_tree->GetNextChild(at, cookie))
            stack.push_back(c);
    }
    return {};
}

mcTool* mcToolDatabaseDialog::EntryOf(const wxTreeItemId& item) const
{
    if (!m_tree || !item.IsOk())
        return nullptr;
    auto* data = dynamic_cast<EntryData*>(m_tree->GetItemData(item));
    return data ? data->m_entry : nullptr;
}

bool mcToolDatabaseDialog::IsItemGreyed(const wxTreeItemId& item) const
{
    return m_tree && item.IsOk() && m_tree->GetItemTextColour(item) == wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

wxTreeItemId mcToolDatabaseDialog::AddItem(size_t index)
{
    mcTool* entry = m_model.At(index);
    const int parentIndex = m_model.ParentGroup(index);
    const wxTreeItemId parent = parentIndex >= 0 ? ItemOf(m_model.At(static_cast<size_t>(parentIndex)))
                                                 : m_tree->GetRootItem();
    wxTreeItemId after;
    if (index > 0 && static_cast<int>(index - 1) != parentIndex) {
        size_t previous = index - 1;
        if (IsEnd(m_model.At(previous))) {
            // After the group that closed just before: its start marker's item.
            int depth = 0;
            for (size_t i = previous + 1; i-- > 0;) {
                if (IsEnd(m_model.At(i)))
                    ++depth;
                else if (IsStart(m_model.At(i)) && --depth == 0) {
                    previous = i;
                    break;
                }
            }
        }
        after = ItemOf(m_model.At(previous));
    }
    const wxString text(entry->GetName());
    auto* data = new EntryData(entry);
    const wxTreeItemId item = after.IsOk() ? m_tree->InsertItem(parent, after, text, -1, -1, data)
                                           : m_tree->PrependItem(parent, text, -1, -1, data);
    if (IsStart(entry))
        m_tree->SetItemBold(item, true);
    else if (!IsAllowed(entry->GetKind()))
        m_tree->SetItemTextColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    return item;
}

void mcToolDatabaseDialog::BuildTree()
{
    if (!m_tree)
        return;
    m_updating = true;
    m_tree->DeleteAllItems();
    m_tree->AddRoot(wxEmptyString);
    for (size_t i = 0; i < m_model.Size(); ++i)
        if (!IsEnd(m_model.At(i)))
            AddItem(i);
    for (size_t i = 0; i < m_model.Size(); ++i)
        if (IsStart(m_model.At(i))) {
            const wxTreeItemId item = ItemOf(m_model.At(i));
            const auto* marker = dynamic_cast<const mcToolGroupMarker*>(m_model.At(i));
            if (marker && marker->IsExpanded())
                m_tree->Expand(item);
            else
                m_tree->Collapse(item);
        }
    m_updating = false;
}

bool mcToolDatabaseDialog::SelectEntry(size_t index)
{
    const wxTreeItemId item = ItemOf(m_model.At(index));
    if (!item.IsOk())
        return false;
    m_tree->SelectItem(item);
    m_tree->EnsureVisible(item);
    return m_tree->GetSelection() == item;
}

// Loading and showing an entry ---------------------------------------------------------------------

void mcToolDatabaseDialog::LoadEntry(const mcTool& entry)
{
    m_panel.LoadEntry(entry);
    m_shape.clear();
    if (auto* form = dynamic_cast<const mcFormTool*>(&entry))
        if (const geSpanProfile* profile = form->GetProfile())
            profile->FlattenToPoints(m_shape, mcJobIsMetric() ? 0.00039370078740000005 : 0.01);
    if (wxWindow* shape = FindWindow(IdShape))
        shape->Refresh();
    m_rateMemory = m_panel.data.GetRateUnits();
    DoDataExchange(false);
    ShowEditorsForKind(m_panel.kind);
    m_panel.modified = false;
    const bool locked = m_model.IsReadOnly() || entry.IsLocked();
    EnableEditors(!locked);
    SetApplyState();
    SetCommandButtons();
}

void mcToolDatabaseDialog::EnableEditors(bool enable)
{
    for (int id : kEditors)
        Enable(id, enable);
    Enable(IdKind, enable && m_geometryEditable);
    if (m_working && !m_geometryEditable)
        for (int id : kGeometryEditors)
            Enable(id, false);
}

void mcToolDatabaseDialog::ShowEditorsForKind(int kind)
{
    const mcToolValuePanel::Rows rows = mcToolValuePanel::RowsForKind(kind, m_stepdownShown);
    auto showRow = [this](const std::vector<int>& ids, bool show) {
        for (int id : ids)
            Show(id, show);
    };
    showRow(kNameRow, rows.name);
    showRow(kKindRow, rows.kind && !m_working);
    if (m_working)
        showRow(kKindRow, true);
    showRow(kDiameterRow, rows.diameter);
    showRow(kAngleRow, rows.angle);
    showRow(kSecondRow, rows.secondValue);
    showRow(kToolNumberRow, rows.toolNumber);
    showRow(kStepoverRow, rows.stepover);
    showRow(kClearRow, rows.clearance);
    showRow(kStepdownRow, rows.stepdown);
    showRow(kSpindleRow, rows.spindle);
    showRow(kFeedRow, rows.feed);
    showRow(kPlungeRow, rows.plunge);
    Show(1171, rows.stepover || rows.stepdown);
    Show(IdRateUnits, rows.feed || rows.plunge);
    Show(IdShape, rows.shapeButton);
    Show(IdApply, rows.apply && !m_working);
    auto label = [this](int id, unsigned textId) {
        if (textId)
            if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id)))
                t->SetLabel(wxString(utGetString(textId)));
    };
    label(IdAngleLabel, rows.angleLabel);
    label(IdSecondLabel, rows.secondLabel);
    label(IdStepoverLabel, rows.stepoverLabel);
    label(IdStepdownLabel, rows.stepdownLabel);
    Layout();
}

void mcToolDatabaseDialog::ShowUnitLabels()
{
    const wxString unit(utGetString(m_panel.data.IsInMM() ? 125u : 126u));
    for (int id : {IdStepoverUnit, IdClearUnit, IdStepdownUnit, IdSecondUnit})
        if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id)))
            t->SetLabel(unit);
}

void mcToolDatabaseDialog::ShowPercentages()
{
    m_updating = true;
    auto percent = [this](int id, double value) {
        if (wxTextCtrl* e = Edit(id)) {
            if (value > 0)
                utSetEditDouble(e, value, true, 1);
            else
                e->ChangeValue(wxEmptyString);
        }
    };
    percent(IdStepoverPercent, m_panel.StepoverPercent());
    percent(IdClearPercent, m_panel.ClearancePercent());
    m_updating = false;
}

void mcToolDatabaseDialog::DoDataExchange(bool save)
{
    mcToolData& d = m_panel.data;
    const bool metric = d.IsInMM();
    if (!save) {
        m_updating = true;
        auto put = [this](int id, double value, bool inMM, int decimals) {
            if (wxTextCtrl* e = Edit(id))
                utSetEditDouble(e, value, inMM, decimals);
        };
        put(IdAngle, m_panel.angle, true, 3);
        put(IdSecond, m_panel.secondValue, metric, -1);
        put(IdDiameter, d.GetToolDia(), metric, -1);
        put(IdStepover, d.GetStepover(), metric, -1);
        put(IdClearStepover, d.GetClearStepover(), metric, -1);
        put(IdStepdown, m_panel.kind == mcToolDiamondDrag ? m_panel.lineWidth : d.GetStepdown(), metric, -1);
        put(IdFeed, d.GetFeedRate(), true, 2);
        put(IdPlunge, d.GetPlungeRate(), true, 2);
        if (wxTextCtrl* e = Edit(IdSpindle))
            utSetEditInt(e, d.GetSpindleSpeed());
        if (wxTextCtrl* e = Edit(IdToolNumber))
            utSetEditInt(e, d.GetToolNumber());
        if (wxComboBox* c = Combo(IdKind)) {
            c->SetSelection(wxNOT_FOUND);
            for (unsigned i = 0; i < c->GetCount(); ++i)
                if (reinterpret_cast<intptr_t>(c->GetClientData(i)) == m_panel.kind)
                    c->SetSelection(static_cast<int>(i));
        }
        if (wxComboBox* c = Combo(IdRateUnits))
            c->SetSelection(std::clamp(d.GetRateUnits(), 0, 5));
        if (wxComboBox* c = Combo(IdUnits))
            c->SetSelection(metric ? 0 : 1);
        if (wxTextCtrl* e = Edit(IdName))
            e->ChangeValue(wxString(m_panel.name));
        if (wxTextCtrl* e = Edit(IdNotes))
            e->ChangeValue(wxString(d.GetNotes()));
        m_updating = false;
        ShowPercentages();
        ShowUnitLabels();
        Show(IdNameLabel, true);
        Show(IdName, true);
        return;
    }
    auto get = [this](int id) { return Edit(id) ? utGetEditDouble(Edit(id)) : 0.0; };
    m_panel.angle = get(IdAngle);
    m_panel.secondValue = get(IdSecond);
    m_panel.lineWidth = get(IdStepdown);
    if (m_panel.kind == mcToolForm && Edit(IdDiameter))
        utSetEditDouble(Edit(IdDiameter), d.GetToolDia(), metric, -1);
    d.SetToolDia(get(IdDiameter));
    if (m_panel.kind != mcToolDiamondDrag)
        d.SetStepdown(get(IdStepdown));
    d.SetStepover(get(IdStepover));
    d.SetClearStepover(get(IdClearStepover));
    d.SetFeedRate(get(IdFeed));
    d.SetPlungeRate(get(IdPlunge));
    if (Edit(IdSpindle))
        d.SetSpindleSpeed(utGetEditInt(Edit(IdSpindle)));
    if (Edit(IdToolNumber))
        d.SetToolNumber(utGetEditInt(Edit(IdToolNumber)));
    if (wxComboBox* c = Combo(IdRateUnits); c && c->GetSelection() >= 0) {
        d.SetRateUnits(c->GetSelection());
        m_rateMemory = c->GetSelection();
    }
    if (wxComboBox* c = Combo(IdUnits))
        d.SetInMM(c->GetSelection() == 0);
    if (wxTextCtrl* e = Edit(IdName))
        m_panel.name = e->GetValue().ToStdWstring();
    m_panel.kind = GetEditedKind();
    if (wxTextCtrl* e = Edit(IdNotes))
        d.SetNotes(e->GetValue().ToStdWstring());
}

int mcToolDatabaseDialog::GetEditedKind() const
{
    if (m_working)
        return m_working->GetKind();
    wxComboBox* box = Combo(IdKind);
    if (!box || !box->IsShown()) {
        const mcTool* entry = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
        if (entry && IsStart(entry))
            return mcToolGroupStart;
        return entry ? entry->GetKind() : -1;
    }
    const int selection = box->GetSelection();
    return selection == wxNOT_FOUND ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(box->GetClientData(selection)));
}

void mcToolDatabaseDialog::OnKindChanged()
{
    const int kind = GetEditedKind();
    ShowEditorsForKind(kind);
    m_shape.clear();
    m_panel.ChangeKind(kind);
    m_updating = true;
    DoDataExchange(false);
    m_updating = false;
    m_panel.modified = true;
    SetApplyState();
}

// Commands --------------------------------------------------------------------------------------

void mcToolDatabaseDialog::SetApplyState()
{
    const bool kindChosen = Combo(IdKind) && Combo(IdKind)->GetSelection() != wxNOT_FOUND;
    Enable(IdApply, m_panel.modified && (m_current >= 0 || kindChosen) && !m_model.IsReadOnly());
}

void mcToolDatabaseDialog::SetCommandButtons()
{
    if (m_working)
        return;
    const bool selected = m_tree && m_tree->GetSelection().IsOk() && EntryOf(m_tree->GetSelection());
    for (int id : {IdCopy, IdOK, IdExport})
        Enable(id, selected);
    const mcTool* loaded = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    Enable(IdDelete, selected && !(loaded && loaded->IsLocked()) && !m_model.IsReadOnly());
}

void mcToolDatabaseDialog::OnNewTool()
{
    m_panel.NewTool(mcJobIsMetric());
    ShowEditorsForKind(-1);
    if (wxComboBox* c = Combo(IdKind))
        c->SetSelection(wxNOT_FOUND);
    if (wxComboBox* c = Combo(IdUnits))
        c->SetSelection(mcJobIsMetric() ? 0 : 1);
    if (wxTextCtrl* e = Edit(IdName))
        e->ChangeValue(wxEmptyString);
    ShowUnitLabels();
    SetApplyState();
}

void mcToolDatabaseDialog::OnDelete()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry || m_model.IsReadOnly() || entry->IsLocked())
        return;
    if (IsStart(entry) && utMessageBoxId(kDeleteGroupId, MB_OKCANCEL | 0x80) == IDCANCEL)
        return;
    const int index = m_model.IndexOf(entry);
    mcToolList removed = m_model.Remove(static_cast<size_t>(index));
    if (removed.empty())
        return;
    m_current = -1;
    BuildTree();  // before the removed entries go: the old items point at them
    removed.clear();
    if (m_model.Size() > 0)
        SelectEntry(std::min<size_t>(static_cast<size_t>(index), m_model.Size() - 1));
    SetCommandButtons();
}

void mcToolDatabaseDialog::OnCopy()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry)
        return;
    const int first = m_model.Copy(static_cast<size_t>(m_model.IndexOf(entry)));
    BuildTree();
    if (first >= 0)
        SelectEntry(static_cast<size_t>(first));
    SetCommandButtons();
}

void mcToolDatabaseDialog::OnNewGroup()
{
    const mcTool* selected = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    const int first = m_model.NewGroup(selected, utGetString(kNewGroupNameId));
    BuildTree();
    if (first < 0)
        return;
    SelectEntry(static_cast<size_t>(first));
    m_tree->SetFocus();
    if (IsShownOnScreen())
        m_tree->EditLabel(m_tree->GetSelection());
}

void mcToolDatabaseDialog::OnImport()
{
    const std::wstring path = Chooser()(this, false);
    if (path.empty())
        return;
    mcToolList read;
    mcToolDatabaseFile::ReadToolFile(read, path, utHandleOf(this));
    if (read.empty())
        return;
    if (!IsStart(read.front().get()))
        OnNewGroup();
    const mcTool* reference = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    for (auto& entry : read) {
        entry->NewUuid();
        entry->SetLocked(false);
    }
    const int first = m_model.Insert(std::move(read), reference, reference != nullptr);
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    if (first >= 0)
        SelectEntry(static_cast<size_t>(first));
    SetCommandButtons();
}

void mcToolDatabaseDialog::OnExport()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry)
        return;
    const std::wstring path = Chooser()(this, true);
    if (path.empty())
        return;
    const auto [from, to] = m_model.GroupSpan(static_cast<size_t>(m_model.IndexOf(entry)));
    std::vector<const mcTool*> tools;
    for (size_t i = from; i <= to && i < m_model.Size(); ++i)
        tools.push_back(m_model.At(i));
    if (!tools.empty())
        mcToolDatabaseFile::WriteToolFile(tools, path, utHandleOf(this));
}

void mcToolDatabaseDialog::OnMoveSpin(int step)
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry)
        return;
    const mcTool* current = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    if (m_model.MoveBy(static_cast<size_t>(m_model.IndexOf(entry)), step) >= 0 && current)
        m_current = m_model.IndexOf(current);
}

bool mcToolDatabaseDialog::ApplyEdits(bool checkAllowed)
{
    DoDataExchange(true);
    const bool allowed = !checkAllowed || m_allowed.empty() || IsAllowed(m_panel.kind);
    const mcTool* original = m_working ? m_working.get()
                             : m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    std::unique_ptr<mcTool> tool =
        m_panel.BuildTool(original, !m_working || m_stepdownShown, Keys()(), allowed, m_disallowedText);
    if (!tool)
        return false;
    // The kind's defaults are kept when the dialog is closed with OK, not by a session that is
    // cancelled afterwards.
    m_keptDefaults.push_back(m_panel);
    if (m_working) {
        m_working = std::move(tool);
        m_panel.modified = false;
        return true;
    }
    int select = -1;
    std::unique_ptr<mcTool> replaced;
    if (m_panel.newTool) {
        const mcTool* reference = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
        mcToolList one;
        one.push_back(std::move(tool));
        select = m_model.Insert(std::move(one), reference, reference != nullptr);
        if (select < 0)
            return false;
    } else {
        if (m_current < 0)
            return false;
        mcTool* entry = m_model.At(static_cast<size_t>(m_current));
        if (IsStart(entry)) {
            std::wstring name = m_panel.name;
            name.erase(0, name.find_first_not_of(L" \t"));
            name.erase(name.find_last_not_of(L" \t") + 1);
            entry->SetName(name);
            entry->SetNotes(m_panel.data.GetNotes());
        } else {
            tool->GetToolData().SetGroupPath(entry->GetToolData().GetGroupPath());
            // The replaced entry lives until the tree has been rebuilt without it.
            replaced = std::move(m_model.Entries()[static_cast<size_t>(m_current)]);
            m_model.Entries()[static_cast<size_t>(m_current)] = std::move(tool);
        }
        select = m_current;
    }
    m_panel.modified = false;
    m_panel.newTool = false;
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    m_current = select;
    SelectEntry(static_cast<size_t>(select));
    SetApplyState();
    return true;
}

bool mcToolDatabaseDialog::OnApply() { return ApplyEdits(false); }

bool mcToolDatabaseDialog::OnOKCommand()
{
    if ((m_panel.modified || m_working) && !ApplyEdits(true))
        return false;
    if (!m_working && m_current >= 0) {
        // OK on an entry the caller cannot use.
        const mcTool* entry = m_model.At(static_cast<size_t>(m_current));
        if (entry && !m_allowed.empty() && !IsAllowed(entry->GetKind())) {
            utMessageBox(utGetString(mcToolValuePanel::kHeadingId) + L"\n" + m_disallowedText, MB_USERICON);
            return false;
        }
    }
    if (!m_working && !m_model.IsReadOnly() && !m_model.Save(m_path, utHandleOf(this)))
        return false;
    for (const mcToolValuePanel& kept : m_keptDefaults)
        kept.SaveKindDefaults();
    m_keptDefaults.clear();
    if (m_shell && m_shell->IsModal())
        m_shell->EndModal(IdOK);
    return true;
}

std::unique_ptr<mcTool> mcToolDatabaseDialog::GetSelectedTool() const
{
    if (const mcTool* entry = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr)
        return entry->Clone(entry->IsMetric());
    if (m_working)
        return m_working->Clone(m_working->IsMetric());
    return nullptr;
}

bool mcToolDatabaseDialog::RenameItem(const wxTreeItemId& item, const wxString& text)
{
    if (text.IsEmpty())
        return false;
    mcTool* entry = EntryOf(item);
    if (!entry)
        return false;
    entry->SetName(text.ToStdWstring());
    if (static_cast<int>(m_model.IndexOf(entry)) == m_current)
        if (wxTextCtrl* e = Edit(IdName))
            e->ChangeValue(text);
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    return true;
}

bool mcToolDatabaseDialog::DropItem(const wxTreeItemId& dragged, const wxTreeItemId& target, bool above)
{
    mcTool* p = EntryOf(dragged);
    mcTool* q = EntryOf(target);
    if (!p || !q || p == q)
        return false;
    const mcTool* current = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    if (!m_model.Drop(static_cast<size_t>(m_model.IndexOf(p)), static_cast<size_t>(m_model.IndexOf(q)), above))
        return false;
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    m_current = current ? m_model.IndexOf(current) : -1;
    SelectEntry(static_cast<size_t>(m_model.IndexOf(p)));
    return true;
}

// Events ------------------------------------------------------------------------------------------

void mcToolDatabaseDialog::BindEvents()
{
    auto button = [this](int id, std::function<void()> run) {
        Bind(wxEVT_BUTTON, [run](wxCommandEvent&) { run(); }, id);
    };
    button(IdNewTool, [this] { OnNewTool(); });
    button(IdDelete, [this] { OnDelete(); });
    button(IdCopy, [this] { OnCopy(); });
    button(IdApply, [this] { OnApply(); });
    button(IdNewGroup, [this] { OnNewGroup(); });
    button(IdImport, [this] { OnImport(); });
    button(IdExport, [this] { OnExport(); });
    button(IdOK, [this] { OnOKCommand(); });
    button(IdCancel, [this] {
        if (m_shell && m_shell->IsModal())
            m_shell->EndModal(IdCancel);
    });
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        e.Veto();
        switch (e.GetId()) {
        case IdMoveSpin: OnMoveSpin(-1); break;
        case IdAngleSpin: DoDataExchange(true); m_panel.SpinAngle(0); DoDataExchange(false); m_panel.modified = true; break;
        case IdStepoverPercentSpin: DoDataExchange(true); m_panel.SpinStepoverPercent(0); DoDataExchange(false); m_panel.modified = true; break;
        case IdClearPercentSpin: DoDataExchange(true); m_panel.SpinClearancePercent(0); DoDataExchange(false); m_panel.modified = true; break;
        case IdToolNumberSpin: DoDataExchange(true); m_panel.SpinToolNumber(0); DoDataExchange(false); m_panel.modified = true; break;
        default: break;
        }
        SetApplyState();
    });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) {
        e.Veto();
        switch (e.GetId()) {
        case IdMoveSpin: OnMoveSpin(1); break;
        case IdAngleSpin: DoDataExchange(true); m_panel.SpinAngle(1); DoDataExchange(false); m_panel.modified = true; break;
        case IdStepoverPercentSpin: DoDataExchange(true); m_panel.SpinStepoverPercent(1); DoDataExchange(false); m_panel.modified = true; break;
        case IdClearPercentSpin: DoDataExchange(true); m_panel.SpinClearancePercent(1); DoDataExchange(false); m_panel.modified = true; break;
        case IdToolNumberSpin: DoDataExchange(true); m_panel.SpinToolNumber(1); DoDataExchange(false); m_panel.modified = true; break;
        default: break;
        }
        SetApplyState();
    });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        if (m_updating)
            return;
        if (e.GetId() == IdKind) {
            OnKindChanged();
        } else if (e.GetId() == IdUnits) {
            DoDataExchange(true);
            ShowUnitLabels();
            m_panel.UpdateAutomaticName();
            if (wxTextCtrl* name = Edit(IdName))
                name->ChangeValue(wxString(m_panel.name));
            m_panel.modified = true;
        } else if (e.GetId() == IdRateUnits) {
            const int code = Combo(IdRateUnits)->GetSelection();
            const int previous = m_rateMemory;
            DoDataExchange(true);
            m_panel.data.SetRateUnits(previous);
            m_panel.SetRateUnits(code, utGetProfileBool(L"Options", L"RecalcFeedratesWhenChangeUnits", true));
            m_rateMemory = code;
            DoDataExchange(false);
            m_panel.modified = true;
        }
        SetApplyState();
    });
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        if (m_updating)
            return;
        const int id = e.GetId();
        auto value = [this, id] { return utGetEditDouble(Edit(id)); };
        m_updating = true;
        switch (id) {
        case IdStepover: m_panel.SetStepover(value()); break;
        case IdClearStepover: m_panel.SetClearStepover(value()); break;
        case IdDiameter: m_panel.SetDiameter(value()); break;
        case IdSecond: m_panel.SetSecondValue(value()); break;
        case IdAngle: m_panel.SetAngle(value()); break;
        case IdStepoverPercent: m_panel.SetStepoverPercent(value()); break;
        case IdClearPercent: m_panel.SetClearancePercent(value()); break;
        case IdName: m_panel.SetName(Edit(IdName)->GetValue().ToStdWstring()); break;
        default: break;
        }
        m_updating = false;
        if (id == IdStepoverPercent || id == IdClearPercent) {
            m_updating = true;
            utSetEditDouble(Edit(IdStepover), m_panel.data.GetStepover(), m_panel.data.IsInMM(), -1);
            utSetEditDouble(Edit(IdClearStepover), m_panel.data.GetClearStepover(), m_panel.data.IsInMM(), -1);
            m_updating = false;
        } else if (id == IdStepover || id == IdClearStepover || id == IdDiameter || id == IdSecond) {
            ShowPercentages();
        }
        if (id == IdDiameter || id == IdSecond || id == IdAngle || id == IdStepdown) {
            if (id == IdStepdown && m_panel.kind == mcToolDiamondDrag)
                m_panel.lineWidth = value();
            else if (id == IdStepdown)
                m_panel.data.SetStepdown(value());
            m_panel.UpdateAutomaticName();
            m_updating = true;
            if (wxTextCtrl* name = Edit(IdName))
                name->ChangeValue(wxString(m_panel.name));
            m_updating = false;
        }
        m_panel.modified = true;
        SetApplyState();
    });
    if (wxWindow* shape = FindWindow(IdShape)) {
        shape->SetBackgroundStyle(wxBG_STYLE_PAINT);
        shape->Bind(wxEVT_PAINT, [this, shape](wxPaintEvent&) {
            wxPaintDC dc(shape);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            PaintShape(dc);
        });
    }
    if (!m_tree)
        return;
    m_tree->Bind(wxEVT_TREE_SEL_CHANGING, [this](wxTreeEvent& e) {
        if (m_updating)
            return;
        const mcTool* entry = EntryOf(e.GetItem());
        if (entry && !mcToolListModel::IsSelectable(*entry, m_allowed))
            e.Veto();
    });
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
        if (m_updating)
            return;
        if (const mcTool* entry = EntryOf(e.GetItem()); entry && m_model.IndexOf(entry) >= 0) {
            m_current = m_model.IndexOf(entry);
            LoadEntry(*entry);
        }
        SetCommandButtons();
    });
    m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
        if (e.IsEditCancelled() || !RenameItem(e.GetItem(), e.GetLabel()))
            e.Veto();
    });
    auto expanded = [this](wxTreeEvent& e, bool open) {
        if (m_updating)
            return;
        if (auto* marker = dynamic_cast<mcToolGroupMarker*>(EntryOf(e.GetItem())))
            marker->SetExpanded(open);
    };
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDED, [expanded](wxTreeEvent& e) { expanded(e, true); });
    m_tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, [expanded](wxTreeEvent& e) { expanded(e, false); });
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OnOKCommand(); });
    m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, &mcToolDatabaseDialog::OnTreeBeginDrag, this);
    Bind(wxEVT_TIMER, &mcToolDatabaseDialog::OnDragTimer, this, 1);
}

void mcToolDatabaseDialog::OnTreeBeginDrag(wxTreeEvent& event)
{
    if (!EntryOf(event.GetItem()))
        return;
    m_dragItem = event.GetItem();
    m_tree->SelectItem(m_dragItem);
    m_dragging = true;
    m_tree->Bind(wxEVT_MOTION, &mcToolDatabaseDialog::OnDragMotion, this);
    m_tree->Bind(wxEVT_LEFT_UP, &mcToolDatabaseDialog::OnDragEnd, this);
    m_tree->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { EndDrag(); });
    m_tree->CaptureMouse();
}

void mcToolDatabaseDialog::OnDragMotion(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    int flags = 0;
    const wxTreeItemId target = m_tree->HitTest(event.GetPosition(), flags);
    if (m_dropItem.IsOk() && m_dropItem != target)
        m_tree->SetItemDropHighlight(m_dropItem, false);
    m_dropItem = target;
    if (m_dropItem.IsOk())
        m_tree->SetItemDropHighlight(m_dropItem, true);
    const int y = event.GetPosition().y;
    const int height = m_tree->GetClientSize().y;
    if (y >= 0 && (y <= 20 || y >= height - 20)) {
        if (!m_scrollTimer.IsRunning())
            m_scrollTimer.StartOnce(500);
    } else {
        m_scrollTimer.Stop();
    }
}

void mcToolDatabaseDialog::OnDragTimer(wxTimerEvent&)
{
    if (!m_dragging)
        return;
    m_scrollTimer.Start(100);
    const wxPoint at = m_tree->ScreenToClient(wxGetMousePosition());
    const int height = m_tree->GetClientSize().y;
    const wxTreeItemId firstBefore = m_tree->GetFirstVisibleItem();
    if (at.y <= 20)
        m_tree->ScrollLines(-1);
    else if (at.y >= height - 20)
        m_tree->ScrollLines(1);
    else
        return;
    if (m_tree->GetFirstVisibleItem() == firstBefore)
        m_scrollTimer.Stop();
}

void mcToolDatabaseDialog::EndDrag()
{
    m_scrollTimer.Stop();
    m_dragging = false;
    m_tree->Unbind(wxEVT_MOTION, &mcToolDatabaseDialog::OnDragMotion, this);
    m_tree->Unbind(wxEVT_LEFT_UP, &mcToolDatabaseDialog::OnDragEnd, this);
    if (m_tree->HasCapture())
        m_tree->ReleaseMouse();
    if (m_dropItem.IsOk())
        m_tree->SetItemDropHighlight(m_dropItem, false);
}

void mcToolDatabaseDialog::OnDragEnd(wxMouseEvent& event)
{
    if (!m_dragging)
        return;
    const wxTreeItemId dragged = m_dragItem;
    const wxTreeItemId target = m_dropItem;
    EndDrag();
    m_dropItem = wxTreeItemId();
    if (!target.IsOk() || target == dragged)
        return;
    wxRect rect;
    m_tree->GetBoundingRect(target, rect);
    const bool above = event.GetPosition().y < rect.y + rect.height / 2;
    DropItem(dragged, target, above);
}

void mcToolDatabaseDialog::PaintShape(wxDC& dc)
{
    if (m_shape.size() < 2)
        return;
    const wxSize size = dc.GetSize();
    const double wd = size.x - 2, hd = size.y - 2;
    geBox2 box;
    for (const gePoint2& p : m_shape)
        box.AddPoint(p);
    const double w = 2 * box.GetWidth(), h = box.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const double s = std::min(hd / h, wd / w);
    const int x0 = 1 + static_cast<int>(wd / 2);
    const int y0 = static_cast<int>((hd - h * s) / 2);
    dc.SetPen(wxPen(wxColour(0x14, 0x14, 0x14)));
    for (int mirror : {1, -1}) {
        std::vector<wxPoint> points;
        for (const gePoint2& p : m_shape)
            points.emplace_back(static_cast<int>(x0 + mirror * s * p.x + 0.5),
                                static_cast<int>(1 + hd - (y0 + s * (p.y - box.minY) + 0.5) - 1));
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
}

/*
 * Shows tools in a dialog with a tree of entries and a column of editors, and hands the chosen one
 * back as a copy. The constructor settles the mode: given a tool, it edits a clone in m_working
 * with the tree hidden; otherwise it loads m_model from a file and m_current is the index of the
 * entry being edited. List commands change the model first, then rebuild the tree and select
 * again. Field events pass through m_panel, with m_updating holding off events that the code
 * itself causes. OK applies the edits, checks the entry and saves the model before closing.
 */
#include "tools/windows/mcToolDatabaseDialog.h"

#include "geometry/geBox2.h"
#include "tools/mcFormTool.h"
#include "tools/mcMachineList.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolType.h"
#include "geometry/mcParameterUnits.h"
#include "util/controls/CCalcEdit.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

#include <wx/button.h>
#include <wx/choice.h>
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

// Where the dialog's last place is kept.
constexpr const wchar_t* kPlaceSection = L"ToolDbDialog";

// Kind box texts, by kind.
unsigned KindTextId(int kind)
{
    // A kind without a text answers 0, which FillKindBox takes as a sign to leave it out.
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

// Holds the one chooser that import and export share, created on first use. Its flag is true for
// saving, and an empty path means that the user cancelled.
mcToolDatabaseDialog::FileChooser& Chooser()
{
    static mcToolDatabaseDialog::FileChooser chooser = [](wxWindow* parent, bool save) {
        // Titled, so that a person (and a window list) tells which chooser is up.
        wxFileDialog dialog(parent, wxString(utGetString(save ? mcToolDatabaseDialog::kExportTitleId
                                                             : mcToolDatabaseDialog::kImportTitleId)),
                            wxEmptyString, wxEmptyString,
                            "Tool Definition Files (*.tool;*.tool_db)|*.tool;*.tool_db",
                            save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return std::wstring();
        std::wstring path = dialog.GetPath().ToStdWstring();
        // Only the part after the last slash is searched, so a dot in a folder name does not
        // count: "/jobs.old/bits" becomes "/jobs.old/bits.tool", while "bits.v2" stays as typed.
        // Without a slash, npos + 1 wraps to 0 and the whole text is searched.
        if (save && path.find(L'.', path.find_last_of(L'/') + 1) == std::wstring::npos)
            path += L".tool";
        return path;
    };
    return chooser;
}

}  // namespace

// Takes effect for every dialog of the process, open ones included, because the chooser is looked
// up at each import or export.
void mcToolDatabaseDialog::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

mcToolDatabaseDialog::mcToolDatabaseDialog(const mcTool* tool, std::vector<int> allowedKinds, const mcTool* preselect,
                                           const wchar_t* disallowedText, bool geometryEditable, bool stepdownShown,
                                           std::wstring databasePath)
    : utTaskPanelDlg(nullptr, kTemplateId), m_panel(mcJobIsMetric()), m_preselect(preselect),
      m_geometryEditable(geometryEditable), m_stepdownShown(stepdownShown), m_scrollTimer(this, 1)
{
    // An entry of -1 is dropped. If nothing remains, OK accepts an entry of any kind, and the kind
    // box stays empty.
    for (int kind : allowedKinds)
        if (kind != -1)
            m_allowed.push_back(kind);
    m_disallowedText = disallowedText && *disallowedText ? disallowedText : utGetString(kDisallowedKindId);
    if (tool) {
        // Edits go to the clone, so the caller must fetch the result with GetSelectedTool.
        // Returning here leaves the model empty and m_path unset, which is why the later steps
        // test m_working before they touch either.
        m_working = tool->Clone(tool->IsMetric());
        return;
    }
    m_path = databasePath.empty() ? GetMachineList().GetToolDatabasePath() : std::move(databasePath);
    m_model.Load(m_path, GetMachineList().CanEditToolDatabase());
}

mcToolDatabaseDialog::~mcToolDatabaseDialog()
{
    // Withdraws a reason only if this dialog has one showing; the callback itself may be unset.
    if (m_numberReasonShown && Reasons())
        Reasons()({}, false);
}

wxDialog* mcToolDatabaseDialog::CreateShell(wxWindow* parent)
{
    wxString caption = m_working ? wxString(utGetString(kSingleToolCaptionId)) : wxString("Tool Database");
    const mcMachineList& machines = GetMachineList();
    // The machine is added from mode 1 up and the material in mode 2 only, giving a caption such
    // as "Tool Database - machine - material".
    if (!m_working && machines.GetMode() >= 1 && machines.GetSelectedMachineName()) {
        caption += " - " + wxString(*machines.GetSelectedMachineName());
        if (machines.GetMode() == 2 && machines.GetSelectedMaterialName())
            caption += " - " + wxString(*machines.GetSelectedMaterialName());
    }
    m_shell = new wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // On failure the shell goes at once and m_shell is cleared, so that later tests of m_shell do
    // not reach a dead window; DoModal then answers IdCancel.
    if (!CreateFromTemplate(m_shell, kTemplateId)) {
        m_shell->Destroy();
        m_shell = nullptr;
        return nullptr;
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(this, 1, wxEXPAND);
    m_shell->SetSizerAndFit(sizer);
    // The close box ends the modal loop but does not destroy the shell: DoModal still has to read
    // its position and take the panel out of it.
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
    // The position is read while the shell still exists, and it is stored after a cancel as well
    // as after OK.
    const wxPoint closedAt = shell->GetPosition();
    utWriteProfileInt(kPlaceSection, L"WindowLeft", closedAt.x);
    utWriteProfileInt(kPlaceSection, L"WindowTop", closedAt.y);
    // The order matters. The sizer must let go of the panel and the panel must leave the shell
    // before Destroy, which deletes the shell's children along with it. The caller can then still
    // ask this object for the selected tool.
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
    // The parent's screen decides, not the one on which the saved place lies, so a place
    // remembered from another screen is pulled over to the parent's. A window found on no screen
    // falls back to the first display.
    const int display = wxDisplay::GetFromWindow(shell.GetParent() ? shell.GetParent() : &shell);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // The desktop puts its title bar above the window only as it shows it: room is kept for one.
    constexpr int titleBar = 40;
    wxRect at = shell.GetRect();
    // GetRight is the last column inside the area, hence the + 1. On an area from 0 to 1919, a
    // window 400 wide that was saved at 1800 moves to 1520. The max comes last so that the top
    // left corner wins when the window does not fit.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - at.width));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - at.height - titleBar));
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
            // The size is measured by showing the editors of each allowed kind in turn. That
            // leaves the last kind's editors showing, so it has to happen before an entry is
            // loaded.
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
            DisableGeometryEditors();
    } else if (m_model.Size() > 0) {
        // A negative answer means no suitable entry and falls back to the first one. m_current is
        // set before the selection is tried; if SelectEntry fails, the entry is loaded directly,
        // so the editors and m_current still agree.
        const int first = std::max(0, m_model.InitialSelection(m_preselect, m_allowed, mcJobIsMetric(), m_preferredKind));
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
    wxChoice* box = Choice(IdKind);
    if (!box)
        return;
    box->Clear();
    // The kind travels as the item's client data, because its position in the box depends on which
    // kinds are allowed and have a text. Code that reads the box must use that data, not the
    // index.
    for (int kind : m_allowed)
        if (unsigned id = KindTextId(kind))
            box->Append(wxString(utGetString(id)), reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
}

// Gives null when the control is absent or of another class.
wxTextCtrl* mcToolDatabaseDialog::Edit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }
wxChoice* mcToolDatabaseDialog::Choice(int id) const { return dynamic_cast<wxChoice*>(FindWindow(id)); }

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


// Has nothing to do for a single tool, whose tree and list commands are hidden. Call it after each
// change to the list or the selection. The lock is read from the entry in m_current, while
// OnDelete tests the selected entry again for itself.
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


void mcToolDatabaseDialog::OnDelete()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry || m_model.IsReadOnly() || entry->IsLocked())
        return;
    if (IsGroupStart(entry) && utMessageBoxId(kDeleteGroupId, MB_OKCANCEL | 0x80) == IDCANCEL)
        return;
    const int index = m_model.IndexOf(entry);
    mcToolList removed = m_model.Remove(static_cast<size_t>(index));
    if (removed.empty())
        return;
    // The old index may now name another entry or none, so it is cleared before the tree is
    // rebuilt and events can use it.
    m_current = -1;
    BuildTree();  // before the removed entries go: the old items point at them
    removed.clear();
    // The entry that moved into the gap is selected, or the last one: deleting index 4 of 5
    // entries selects index 3. With an empty list m_current stays at -1.
    if (m_model.Size() > 0)
        SelectEntry(std::min<size_t>(static_cast<size_t>(index), m_model.Size() - 1));
    SetCommandButtons();
}

void mcToolDatabaseDialog::OnCopy()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry)
        return;
    // Copy answers the index of the first new entry, or a negative number when nothing was copied.
    // The tree is rebuilt before the selection because SelectEntry needs an item for the new
    // entry.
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
    // The label is opened for renaming only when the dialog is really on screen, since OnNewGroup
    // may also run while it is hidden.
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
    // Tested before a group is made, so that a cancelled or failed read leaves no empty group
    // behind.
    if (read.empty())
        return;
    // Tools that come without a group get a new one. OnNewGroup selects it, so the reference taken
    // next is the new group; a file that starts with a group uses whatever was selected before.
    if (!IsGroupStart(read.front().get()))
        OnNewGroup();
    const mcTool* reference = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    // New ids keep an imported tool distinct from an entry already in the list, even when a file
    // exported from this list is read back. The lock is removed so that the import can be deleted
    // again.
    for (auto& entry : read) {
        entry->NewUuid();
        entry->SetLocked(false);
    }
    // One tool, one name and one number: a job names its tool by name, and the G-code calls it by
    // its number.
    const std::vector<mcToolListModel::Renamed> renamed = m_model.GiveFreeNamesAndNumbers(read);
    // The entries are moved out of read here, so names, numbers, ids and locks all have to be
    // settled before this point.
    const int first = m_model.Insert(std::move(read), reference, reference != nullptr);
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    if (first >= 0)
        SelectEntry(static_cast<size_t>(first));
    SetCommandButtons();
    // Shown last, when the tree already lists the tools under their new names, and only if they
    // were really inserted.
    if (first >= 0 && !renamed.empty())
        utMessageBox(ImportRenamedText(renamed), MB_ICONINFORMATION);
}

std::wstring mcToolDatabaseDialog::ImportRenamedText(const std::vector<mcToolListModel::Renamed>& renamed)
{
    std::wstring text = utGetString(kImportRenamedId);
    for (const mcToolListModel::Renamed& tool : renamed)
        text += L"\n" + mcTool::FormatText(kImportRenamedLineId, {tool.oldName, std::to_wstring(tool.oldNumber),
                                                                   tool.newName, std::to_wstring(tool.newNumber)});
    return text;
}

void mcToolDatabaseDialog::OnExport()
{
    mcTool* entry = m_tree ? EntryOf(m_tree->GetSelection()) : nullptr;
    if (!entry)
        return;
    const std::wstring path = Chooser()(this, true);
    if (path.empty())
        return;
    // Export takes the whole group of the selected entry, not the entry alone. Both ends of the
    // span are included: a span from 3 to 6 writes four entries. The pointers are borrowed from
    // the model and serve only for the write that follows.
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
    // The edited entry is remembered by pointer because a move shifts indexes: if it goes from 4
    // to 3, m_current has to follow. A negative result means that nothing moved.
    const mcTool* current = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    if (m_model.MoveBy(static_cast<size_t>(m_model.IndexOf(entry)), step) >= 0 && current)
        m_current = m_model.IndexOf(current);
}


bool mcToolDatabaseDialog::OnOKCommand()
{
    // A single tool is applied even when nothing was changed, while a database entry is applied
    // only when modified. If the edits are refused, the dialog stays open.
    if ((m_panel.modified || m_working) && !ApplyEdits(true))
        return false;
    if (!m_working && m_current >= 0) {
        // OK on an entry the caller cannot use.
        const mcTool* entry = m_model.At(static_cast<size_t>(m_current));
        // An empty list of allowed kinds sets no limit, and then this check and the next are both
        // skipped.
        if (entry && !m_allowed.empty() && !IsAllowed(entry->GetKind())) {
            utMessageBox(utGetString(mcToolValuePanel::kHeadingId) + L"\n" + m_disallowedText, MB_USERICON);
            return false;
        }
        // A tool the program cannot model (a database written before Apply refused it) would
        // reach the caller as no tool at all.
        if (entry && !m_allowed.empty() && !entry->CanBeModelled()) {
            utMessageBox(entry->TooLargeToModelText(), MB_USERICON);
            return false;
        }
    }
    // Saving comes before the dialog closes, so after a failed write the user is still in it with
    // the list intact.
    if (!m_working && !m_model.IsReadOnly() && !m_model.Save(m_path, utHandleOf(this)))
        return false;
    if (m_shell && m_shell->IsModal())
        m_shell->EndModal(IdOK);
    return true;
}

void mcToolDatabaseDialog::OnCancel()
{
    // Escape while a tree label is edited ends the editing only, its old name kept.
    if (m_tree && m_tree->GetEditControl()) {
        // The second argument discards the typed text. Without the return, the same key press
        // would close the whole dialog.
        m_tree->EndEditLabel(m_tree->GetFocusedItem(), true);
        return;
    }
    if (m_shell && m_shell->IsModal())
        m_shell->EndModal(IdCancel);
    else if (m_shell)
        m_shell->Hide();
}

std::unique_ptr<mcTool> mcToolDatabaseDialog::GetSelectedTool() const
{
    // The caller owns the copy, made in the entry's own units. The result of DoModal has to be
    // checked first, since the current entry is returned after a cancel too.
    if (const mcTool* entry = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr)
        return entry->Clone(entry->IsMetric());
    if (m_working)
        return m_working->Clone(m_working->IsMetric());
    return nullptr;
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
    button(IdCancel, [this] { OnCancel(); });
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        // The veto keeps the spin button's own value where it is, so it never runs into a limit;
        // each click counts as one step up or down.
        e.Veto();
        switch (e.GetId()) {
        case IdMoveSpin: OnMoveSpin(-1); break;
        // The fields are read first so that text just typed is not lost and the step starts from
        // it; the second exchange then shows the new value. The argument 0 means up and 1 means
        // down, whereas the list counts the other way, with -1 towards the top.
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
    Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (m_updating)
            return;
        if (e.GetId() == IdKind) {
            OnKindChanged();
        } else if (e.GetId() == IdUnits) {
            // No exchange back to the fields follows, so the numbers stay as typed and take on the
            // new unit. ChangeValue sets the name without raising a text event, which SetValue
            // would do.
            DoDataExchange(true);
            ShowUnitLabels();
            m_panel.UpdateAutomaticName();
            if (wxTextCtrl* name = Edit(IdName))
                name->ChangeValue(wxString(m_panel.name));
            m_panel.modified = true;
        } else if (e.GetId() == IdRateUnits) {
            const int code = Choice(IdRateUnits)->GetSelection();
            const int previous = m_rateMemory;
            DoDataExchange(true);
            // The box already shows the new unit while the rates were still typed in the old one.
            // The old code from m_rateMemory is therefore put back before the panel changes units;
            // otherwise the panel would see no change of unit and have nothing to recalculate.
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
        auto value = [this, id] { return utReadNumberField(this, id).value; };
        // A number the field cannot take goes nowhere: the fields that follow it stay as they are.
        if (dynamic_cast<CCalcEdit*>(e.GetEventObject()) && !utReadNumberField(this, id).IsTaken()) {
            m_panel.modified = true;
            SetApplyState();
            return;
        }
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
        // The stepovers follow their percentages, and a new width keeps the percentages: the
        // fields show the stepovers the panel now holds, which Apply reads back.
        if (id == IdStepoverPercent || id == IdClearPercent || id == IdDiameter || id == IdSecond) {
            // Writing to the fields can raise text events, and each would come back here as if
            // typed, letting a rounded stepover overwrite the percentage just entered. The flag
            // makes those events return at the top.
            m_updating = true;
            utSetEditDouble(Edit(IdStepover), m_panel.data.GetStepover(), m_panel.data.IsInMM(), -1);
            utSetEditDouble(Edit(IdClearStepover), m_panel.data.GetClearStepover(), m_panel.data.IsInMM(), -1);
            // The pass depth follows a new diameter too.
            if ((id == IdDiameter || id == IdSecond) && m_panel.kind != mcToolDiamondDrag)
                utSetEditDouble(Edit(IdStepdown), m_panel.data.GetStepdown(), m_panel.data.IsInMM(), -1);
            m_updating = false;
        }
        // The percentage fields are left out of this test, so a percentage is not rewritten while
        // it is being typed.
        if (id == IdStepover || id == IdClearStepover || id == IdDiameter || id == IdSecond)
            ShowPercentages();
        if (id == IdDiameter || id == IdSecond || id == IdAngle || id == IdStepdown) {
            // For a diamond drag tool the stepdown field holds the line width instead, which is
            // also why a new diameter above does not write a pass depth into it.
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
        // With this style the system does not erase the background first, so the handler has to
        // clear the whole area itself. It must also create the wxPaintDC on each paint event, even
        // if there is nothing to draw.
        shape->SetBackgroundStyle(wxBG_STYLE_PAINT);
        shape->Bind(wxEVT_PAINT, [this, shape](wxPaintEvent&) {
            wxPaintDC dc(shape);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            PaintShape(dc);
        });
    }
    BindTreeEvents();
}
